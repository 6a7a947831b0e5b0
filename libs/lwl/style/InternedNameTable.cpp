#include "lwl/style/InternedNameTable.h"

namespace Lumo::Lwl {

InternedNameTable& InternedNameTable::instance() {
    // Never destroyed: names held by other static objects stay valid until
    // the process ends, whatever the order of static destruction.
    static InternedNameTable* table = new InternedNameTable;
    return *table;
}

const std::string* InternedNameTable::intern(std::string_view text) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_names.find(text);
    if (it == m_names.end())
        it = m_names.emplace(text).first;
    return &*it;
}

std::size_t InternedNameTable::size() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_names.size();
}

} // namespace Lumo::Lwl
