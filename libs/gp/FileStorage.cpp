/*
 * Opens a file through the C library in a mode chosen by whether the file exists, then takes a
 * whole-file open-file-description lock. Only after that lock is held does it truncate a file
 * opened for writing. The storage state follows each transfer: a short read or failed write gives
 * error, a read ending at or past the tracked size gives end, and a successful seek clears error.
 * m_size starts at the size on disk and grows as writes go past it. The C library's rule about
 * switching between reading and writing is met by switchDirection.
 */
#include "gp/FileStorage.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumo::GP {

FileStorage::~FileStorage() {
    close();
}

// The file is checked with stat first. Any stat failure other than a missing file fails the open,
// and the "e" in each mode string makes the descriptor close-on-exec.
bool FileStorage::openFile(const std::string& path, std::int32_t openMode) {
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return false;
    const char* how = nullptr;
    switch (openMode) {
    case eRead:
        if (exists && S_ISDIR(st.st_mode))
            return false;
        how = "rbe";
        break;
    case eWrite:
        // Truncated only once the lock is held (see open), so a file locked
        // by someone else never loses its content to a failed open.
        how = exists ? "r+be" : "w+be";
        break;
    case eReadWrite:
        // Mode 3 keeps an existing file's content ("r+"); only a missing file is created.
        how = exists ? "r+be" : "w+be";
        break;
    default:
        return false;
    }
    m_file = std::fopen(path.c_str(), how);
    return m_file != nullptr;
}

bool FileStorage::lock(int lockKind) {
    if (lockKind == eNoLock)
        return true;
    struct flock fl {};
    // Mode 3 includes the write bit, so reading and writing takes the exclusive lock, just as
    // writing alone does.
    fl.l_type = (m_openMode & eWrite) ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET; // start 0, length 0: the whole file, however it grows
    // Any lock kind other than 0 or 1 waits for the lock. Only the waiting form is retried after
    // an interruption.
    int cmd = lockKind == eLockOrFail ? F_OFD_SETLK : F_OFD_SETLKW;
    int rc;
    do
        rc = ::fcntl(fileno(m_file), cmd, &fl);
    while (rc != 0 && errno == EINTR && cmd == F_OFD_SETLKW);
    return rc == 0;
}

bool FileStorage::open(const std::string& path, std::int32_t openMode, int lockKind) {
    if (isOpen())
        close();
    m_openMode = openMode;
    // m_openMode is set before this call because lock reads it.
    if (!openFile(path, openMode) || !lock(lockKind)) {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        m_openMode = eNoAccess;
        m_state = eError;
        return false;
    }
    // Truncation happens only here, once the lock is held; a failed truncate closes the file again
    // and reports an error.
    if (openMode == eWrite && ::ftruncate(fileno(m_file), 0) != 0) {
        close();
        m_state = eError;
        return false;
    }
    struct stat st {};
    ::fstat(fileno(m_file), &st);
    // Both sizes start at the size on disk just after any truncation, so a file opened in mode 2
    // starts at 0.
    m_sizeAtOpen = m_size = static_cast<std::uint64_t>(st.st_size);
    m_locked = lockKind != eNoLock;
    m_path = path;
    m_lastWasWrite = false;
    m_state = eGood;
    return true;
}

void FileStorage::close() {
    if (m_file) {
        if (m_locked) {
            // Buffered data is flushed while the lock is still held, so it reaches the file before
            // another holder can take the lock.
            std::fflush(m_file);
            struct flock fl {};
            fl.l_type = F_UNLCK;
            fl.l_whence = SEEK_SET;
            ::fcntl(fileno(m_file), F_OFD_SETLK, &fl);
        }
        std::fclose(m_file);
    }
    m_file = nullptr;
    m_openMode = eNoAccess;
    m_state = eNotOpen;
    m_path.clear();
    m_sizeAtOpen = m_size = 0;
    m_locked = false;
}

// The C library needs a positioning call between a read and a write.
void FileStorage::switchDirection(bool writing) {
    // The last direction starts as reading on each open, so a first read seeks nothing and a first
    // write makes one harmless positioning call.
    if (m_lastWasWrite != writing)
        std::fseek(m_file, 0, SEEK_CUR);
    m_lastWasWrite = writing;
}

std::size_t FileStorage::read(void* destination, std::size_t count) {
    if (!canTransfer() || !m_file)
        return 0;
    switchDirection(false);
    std::size_t got = std::fread(destination, 1, count, m_file);
    // A short read, including one that runs into the end of the file, sets error and returns the
    // bytes it got.
    if (got != count) {
        m_state = eError;
        return got;
    }
    off_t at = ::ftello(m_file);
    // For example, with a 10-byte file, reading 4 bytes from offset 0 leaves the state good, while
    // reading all 10 sets end.
    m_state = at >= 0 && static_cast<std::uint64_t>(at) >= m_size ? eEnd : eGood;
    return got;
}

std::size_t FileStorage::write(const void* source, std::size_t count) {
    if (!canTransfer() || !m_file)
        return 0;
    switchDirection(true);
    if (std::fwrite(source, 1, count, m_file) != count) {
        m_state = eError;
        return 0;
    }
    off_t at = ::ftello(m_file);
    // For example, writing 5 bytes at offset 8 of a 10-byte file leaves the position at 13, so
    // m_size becomes 13.
    if (at >= 0)
        m_size = std::max(m_size, static_cast<std::uint64_t>(at));
    m_state = eGood;
    return count;
}

std::int64_t FileStorage::position64() {
    if (!m_file)
        return -1;
    off_t at = ::ftello(m_file);
    if (at < 0) {
        m_state = eError;
        return -1;
    }
    return at;
}

void FileStorage::seek64(std::int64_t offset, int origin) {
    if (!m_file || origin < eFromStart || origin > eFromEnd)
        return;
    // A relative seek is ignored while the state is error or not open; seeks from the start or the
    // end still proceed and clear the error.
    if (origin == eFromCurrent && (m_state == eError || m_state == eNotOpen))
        return;
    // The table is indexed by origin, so the origins map in order to start, current and end.
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (::fseeko(m_file, static_cast<off_t>(offset), whence[origin]) != 0) {
        m_state = eError;
        return;
    }
    m_lastWasWrite = false;
    // An end state is left as it is after a seek; only error or not open becomes good.
    if (m_state == eNotOpen || m_state == eError)
        m_state = eGood;
}

} // namespace Lumo::GP
