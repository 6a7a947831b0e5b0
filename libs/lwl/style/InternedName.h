#pragma once
// A handle on an interned name: two handles are equal exactly when their
// texts are equal, and the comparison is one pointer comparison. A default
// handle is the empty name, which is an interned name like any other.
#include "lwl/style/InternedNameTable.h"

#include <functional>
#include <string>
#include <string_view>

namespace Lumo::Lwl {

class InternedName {
public:
    InternedName() : m_text(emptyText()) {}
    explicit InternedName(std::string_view text)
        : m_text(InternedNameTable::instance().intern(text)) {}

    const std::string& str() const { return *m_text; }
    bool empty() const { return m_text->empty(); }
    // The identity of the name, for hashing and ordering.
    const void* id() const { return m_text; }

    friend bool operator==(InternedName a, InternedName b) { return a.m_text == b.m_text; }
    // Orders by identity (not alphabetically), for use as a map key.
    friend bool operator<(InternedName a, InternedName b) {
        return std::less<const std::string*>{}(a.m_text, b.m_text);
    }

private:
    static const std::string* emptyText() {
        static const std::string* empty = InternedNameTable::instance().intern({});
        return empty;
    }

    const std::string* m_text;
};

} // namespace Lumo::Lwl

template <> struct std::hash<Lumo::Lwl::InternedName> {
    std::size_t operator()(Lumo::Lwl::InternedName name) const noexcept {
        return std::hash<const void*>{}(name.id());
    }
};
