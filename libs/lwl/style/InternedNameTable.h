#pragma once
// The one process-wide table of interned names (property, state, attribute,
// id, class and type names). Interning a text gives the address of the
// table's own copy, so equal texts give the same object and names compare by
// identity. Entries are never removed, so an address stays valid for the life
// of the process. Safe to use from any thread: every look-up takes the lock.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Lumo::Lwl {

class InternedNameTable {
public:
    static InternedNameTable& instance();

    const std::string* intern(std::string_view text);
    std::size_t size() const;

private:
    InternedNameTable() = default;

    struct tHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };

    mutable std::mutex m_lock;
    std::unordered_set<std::string, tHash, std::equal_to<>> m_names;
};

} // namespace Lumo::Lwl
