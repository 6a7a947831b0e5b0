#pragma once
// The user's private directory for files that live as long as the session:
// locks, sockets. Other users must not be able to create, replace or read
// anything in it, so it must belong to the user and be closed to group and
// others (mode 0700 or stricter), and it must be a real directory, not a
// symbolic link.
#include <optional>
#include <string>

namespace Lumo::GP {

class RuntimeDirectory {
public:
    // $XDG_RUNTIME_DIR when it passes the checks; else a directory of the
    // program's own in /tmp ("/tmp/<name>-<uid>"), made with mode 0700 when
    // missing, if that one passes them. Nothing, and the reason in why,
    // when neither does.
    static std::optional<std::string> path(const std::string& name, std::string& why);
    // Whether dir is a directory (not a link) of this user, closed to group
    // and others; else the reason in why.
    static bool isPrivate(const std::string& dir, std::string& why);
    // A subdirectory of a private directory, made with mode 0700 when it is
    // missing and checked the same way.
    static std::optional<std::string> subdirectory(const std::string& parent,
                                                   const std::string& name, std::string& why);
};

} // namespace Lumo::GP
