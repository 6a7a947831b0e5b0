#include "gp/RuntimeDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumo::GP {

bool RuntimeDirectory::isPrivate(const std::string& dir, std::string& why) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        why = dir + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = dir + " is not a directory";
        return false;
    }
    if (st.st_uid != getuid()) {
        why = dir + " belongs to another user";
        return false;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        why = dir + " is open to other users";
        return false;
    }
    return true;
}

std::optional<std::string> RuntimeDirectory::subdirectory(const std::string& parent,
                                                          const std::string& name,
                                                          std::string& why) {
    const std::string dir = parent + "/" + name;
    // A directory made by someone else in between fails the check below.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = dir + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!isPrivate(dir, why))
        return std::nullopt;
    return dir;
}

std::optional<std::string> RuntimeDirectory::path(const std::string& name, std::string& why) {
    std::string refused;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        if (isPrivate(runtime, refused))
            return std::string(runtime);
    }
    // Without a session's runtime directory (a service, su, an SSH login
    // without a session manager): one of our own, private all the same.
    auto own = subdirectory("/tmp", name + "-" + std::to_string(getuid()), why);
    if (!own && !refused.empty())
        why = refused + "; " + why;
    return own;
}

} // namespace Lumo::GP
