/*
 * Maps a whole file with mmap and hands all reading, writing and seeking to a fixed-size
 * MemoryStorage over the view. After each call the inner storage's state is copied back, so
 * state() matches it. Because the mapping is shared, writes reach the file.
 */
#include "gp/MemoryMappedStorage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumo::GP {

MemoryMappedStorage::~MemoryMappedStorage() {
    close();
}

bool MemoryMappedStorage::open(const std::string& path, std::int32_t openMode) {
    close();
    if (openMode != eRead && openMode != eReadWrite)
        return false;
    int fd = ::open(path.c_str(), (openMode == eRead ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        m_state = eError;
        return false;
    }
    struct stat st {};
    void* view = MAP_FAILED;
    // Only a regular file with at least one byte is mapped; anything else leaves MAP_FAILED and
    // ends in the error state.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        int prot = PROT_READ | (openMode == eReadWrite ? PROT_WRITE : 0);
        view = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), prot, MAP_SHARED, fd, 0);
    }
    ::close(fd); // the mapping keeps the file
    if (view == MAP_FAILED) {
        m_state = eError;
        return false;
    }
    m_view = view;
    m_length = static_cast<std::size_t>(st.st_size);
    // The inner view has a fixed size, so a write past the end stops short with an error instead
    // of growing.
    m_inner.attachWritable(m_view, m_length, openMode);
    m_openMode = openMode;
    syncState();
    return true;
}

void MemoryMappedStorage::close() {
    // The inner storage is closed before the unmap, so it never points at an unmapped view.
    m_inner.close();
    if (m_view)
        ::munmap(m_view, m_length);
    m_view = nullptr;
    m_length = 0;
    m_openMode = eNoAccess;
    syncState();
}

std::size_t MemoryMappedStorage::read(void* destination, std::size_t count) {
    std::size_t n = m_inner.read(destination, count);
    syncState();
    return n;
}

std::size_t MemoryMappedStorage::write(const void* source, std::size_t count) {
    // The mode is checked here because the inner write does not check it, and storing into a
    // read-only mapping would fault.
    if (!(m_openMode & eWrite)) {
        m_state = eError;
        return 0;
    }
    std::size_t n = m_inner.write(source, count);
    syncState();
    return n;
}

std::int64_t MemoryMappedStorage::position64() {
    return m_inner.position64();
}

void MemoryMappedStorage::seek64(std::int64_t offset, int origin) {
    m_inner.seek64(offset, origin);
    syncState();
}

} // namespace Lumo::GP
