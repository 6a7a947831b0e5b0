#include "update/ControllerLock.h"

#include "update/SafeFileName.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumo {

namespace {

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Every user may open a lock file and write the process id of its holder.
constexpr mode_t kFileMode = 0666;
// Attempts while the file changes under the taker (another updater removed
// or made it in between); a second one is needed only in such a race.
constexpr int kAttempts = 16;

long readHolder(int fd) {
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

void writeHolder(int fd) {
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds without the note; a second updater then names no
        // process.
    }
}

std::string failed(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// O_NOFOLLOW refuses a symbolic link at the file's name with ELOOP.
std::string fileFailed(const std::string& path, int error) {
    if (error == ELOOP)
        return path + " is a symbolic link, not a lock file";
    return failed(path, error);
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// The folder, opened; or -1 and why it cannot hold locks that exclude every
// other updater: it must be a folder of root or of this user, and one that
// others may write to must be sticky, so that nobody else can remove or
// replace the lock files in it.
int openFolder(const std::string& folder, std::string& why) {
    if (folder.empty() || folder[0] != '/') {
        why = std::string(ControllerLock::kFolderVariable) + " is not an absolute path (" + folder +
              ")";
        return -1;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        why = failed(folder, errno);
        return -1;
    }
    struct stat st;
    if (fstat(dir, &st) != 0) {
        why = failed(folder, errno);
    } else if (st.st_uid != 0 && st.st_uid != geteuid()) {
        why = folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
        why = folder + " may be written by other users but is not sticky (mode " +
              octal(st.st_mode) + ")";
    } else {
        return dir;
    }
    ::close(dir);
    return -1;
}

// Opens the lock file, making it when there is none. An existing file is
// opened without O_CREAT: the kernel's protected_regular setting refuses
// O_CREAT on another user's file in a sticky folder. A file that may not be
// written is opened for reading (flock() needs no more). -1 with errno
// EAGAIN when the file came or went meanwhile.
int openFile(int dir, const std::string& name) {
    int fd = ::openat(dir, name.c_str(), O_RDWR | kOpenFlags);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(dir, name.c_str(), O_RDONLY | kOpenFlags);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, kFileMode);
    if (fd < 0) {
        if (errno == EEXIST)
            errno = EAGAIN;
        return -1;
    }
    // The umask took bits away.
    if (fchmod(fd, kFileMode) != 0) {
        // Other users can still lock it (when they may read it); they only
        // cannot write their process id.
    }
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::string ControllerLock::folder() {
    const char* moved = std::getenv(kFolderVariable);
    return moved && *moved ? std::string(moved) : std::string(kFolder);
}

std::string ControllerLock::fileName(const std::string& key) {
    std::string prefix = SafeFileName::of(key);
    if (prefix.size() > kNamePrefixLength) {
        prefix.resize(kNamePrefixLength);
        // No escape cut in half.
        const std::size_t percent = prefix.find('%', kNamePrefixLength - 2);
        if (percent != std::string::npos)
            prefix.resize(percent);
    }
    // libsodium wants to be set up before its first use (BLAKE2b itself
    // needs nothing that could fail).
    [[maybe_unused]] static const bool ready = sodium_init() >= 0;
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(key.data()),
                       key.size(), nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return "vq4-controller-" + prefix + "-" + hex + ".lock";
}

ControllerLock::tAttempt ControllerLock::take(const std::string& key) {
    tAttempt attempt;
    const std::string where = folder();
    const int dir = openFolder(where, attempt.why);
    if (dir < 0)
        return attempt;
    const std::string name = fileName(key);
    const std::string path = where + "/" + name;
    for (int i = 0; i < kAttempts; ++i) {
        const int fd = openFile(dir, name);
        if (fd < 0 && errno == EAGAIN)
            continue;
        if (fd < 0) {
            attempt.why = fileFailed(path, errno);
            break;
        }
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            attempt.why = path + " is not a regular file";
            ::close(fd);
            break;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                attempt.outcome = eHeld;
                attempt.holder = readHolder(fd);
            } else {
                attempt.why = failed(path, error);
            }
            ::close(fd);
            break;
        }
        // The last holder may have removed the file between our open and
        // our lock: then the name leads to another file, or to none.
        struct stat named;
        if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !sameFile(opened, named)) {
            ::close(fd);
            continue;
        }
        ::close(dir);
        writeHolder(fd);
        attempt.outcome = eTaken;
        attempt.lock.reset(new ControllerLock(fd, key, path));
        return attempt;
    }
    if (attempt.outcome == eUnavailable && attempt.why.empty())
        attempt.why = path + " kept changing while it was locked";
    ::close(dir);
    return attempt;
}

ControllerLock::~ControllerLock() {
    // Removed while still locked, so that nobody takes it in between; only
    // when the name still leads to this file. In a sticky folder only the
    // file's owner (or root) may remove it: for the others it stays, and the
    // next updater locks it again.
    struct stat held, named;
    if (fstat(m_fd, &held) == 0 && lstat(m_path.c_str(), &named) == 0 && sameFile(held, named))
        ::unlink(m_path.c_str());
    ::close(m_fd);
}

} // namespace Lumo
