#pragma once
// The user's private runtime directory, for the sockets and lock files that
// only the user's own processes may reach: $XDG_RUNTIME_DIR when it is an
// absolute path naming a directory (not a symbolic link) that belongs to the
// user and has mode 0700. Without such a directory the program makes one of
// its own, /tmp/lumo-runtime-<uid>, with mode 0700, and uses it only when it
// passes the same check: a name taken by another user gives nothing, since
// nothing private can be made there.
#include <optional>
#include <string>
#include <sys/types.h>

namespace Lumo::GP {

class UserRuntimeDirectory {
public:
    // The directory for the process's real user; nothing when neither the
    // runtime directory nor the program's own passes.
    static std::optional<std::string> path();
    // The choice for a runtime directory (null when unset), the parent of
    // the program's own directory and a user.
    static std::optional<std::string> choose(const char* runtimeDirectory,
                                             const std::string& ownParent, uid_t user);
    // True for a directory, not a symbolic link, of the user with mode 0700
    // (special bits aside).
    static bool isPrivate(const std::string& directory, uid_t user);
};

} // namespace Lumo::GP
