#pragma once
// Something the program drags inside one of its windows (a widget, an entry
// of a list): any object derived from DragItem, with a type number the drop
// handlers are keyed by. Type numbers come from type names: each new name
// gets the next number of a process-wide counter, from 1.
#include <cstdint>
#include <string>

namespace Lumo::UIA {

class DragItem {
public:
    explicit DragItem(std::uint32_t type) : m_type(type) {}
    virtual ~DragItem();

    std::uint32_t type() const { return m_type; }

    // The number of a type name (any thread).
    static std::uint32_t typeNumber(const std::string& name);

private:
    std::uint32_t m_type;
};

} // namespace Lumo::UIA
