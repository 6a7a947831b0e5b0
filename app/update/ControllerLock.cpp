#include "update/ControllerLock.h"

#include "update/SafeFileName.h"

#include "gp/UserRuntimeDirectory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace Lumo {

namespace {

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

} // namespace

std::string ControllerLock::fileName(const std::string& key) {
    return "vq4-controller-" + SafeFileName::of(key) + ".lock";
}

ControllerLock::tAttempt ControllerLock::take(const std::string& key) {
    tAttempt attempt;
    auto folder = GP::UserRuntimeDirectory::path();
    if (!folder) {
        attempt.why = "there is no private runtime directory";
        return attempt;
    }
    const std::string file = *folder + "/" + fileName(key);
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        attempt.why = file + ": " + std::strerror(errno);
        return attempt;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            attempt.outcome = eHeld;
            attempt.holder = readHolder(fd);
        } else {
            attempt.why = file + ": " + std::strerror(error);
        }
        ::close(fd);
        return attempt;
    }
    writeHolder(fd);
    attempt.outcome = eTaken;
    attempt.lock.reset(new ControllerLock(fd, key));
    return attempt;
}

ControllerLock::~ControllerLock() {
    // The file stays: removing it could let two updaters lock two different
    // files of the same name.
    ::close(m_fd);
}

} // namespace Lumo
