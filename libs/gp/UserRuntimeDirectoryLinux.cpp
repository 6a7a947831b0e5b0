#include "gp/UserRuntimeDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Lumo::GP {
namespace {

constexpr mode_t kPrivateMode = 0700;

// The directory opened without following a symbolic link in its last
// component; -1 when it is no directory or cannot be opened.
int openDirectory(const std::string& directory) {
    return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isPrivateDirectory(int fd, uid_t user) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
           (info.st_mode & 0777) == kPrivateMode;
}

} // namespace

std::optional<std::string> UserRuntimeDirectory::path() {
    return choose(std::getenv("XDG_RUNTIME_DIR"), "/tmp", ::getuid());
}

std::optional<std::string> UserRuntimeDirectory::choose(const char* runtimeDirectory,
                                                        const std::string& ownParent, uid_t user) {
    if (runtimeDirectory && runtimeDirectory[0] == '/' && isPrivate(runtimeDirectory, user))
        return std::string(runtimeDirectory);
    const std::string own = ownParent + "/lumo-runtime-" + std::to_string(user);
    const bool made = ::mkdir(own.c_str(), kPrivateMode) == 0;
    if (!made && errno != EEXIST)
        return std::nullopt;
    const int fd = openDirectory(own);
    if (fd < 0)
        return std::nullopt;
    // A directory just made may have lost bits to the umask; one found is
    // taken only as it is.
    if (made)
        ::fchmod(fd, kPrivateMode);
    const bool ok = isPrivateDirectory(fd, user);
    ::close(fd);
    return ok ? std::optional<std::string>(own) : std::nullopt;
}

bool UserRuntimeDirectory::isPrivate(const std::string& directory, uid_t user) {
    const int fd = openDirectory(directory);
    if (fd < 0)
        return false;
    const bool ok = isPrivateDirectory(fd, user);
    ::close(fd);
    return ok;
}

} // namespace Lumo::GP
