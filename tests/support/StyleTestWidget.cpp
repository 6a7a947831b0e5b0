/*
 * Builds a small tree of test widgets that answer IStyledWidget queries from plain fields. add
 * creates a child owned by the adding node and points the child's parent back at it, so
 * styleParent can walk up the tree. setAttribute and setState fill what ownAttribute and
 * styleStates report. find and collect walk the subtree depth-first, each parent before its
 * children.
 */
#include "support/StyleTestWidget.h"

namespace Lumo::Lwl::Testing {

StyleTestWidget::StyleTestWidget(const std::string& type, const std::string& id,
                                 const std::string& styleClass)
    : m_type(type), m_id(id), m_class(styleClass) {
    // Bars answer the orientation accessor; a new bar runs top to bottom.
    if (type == "Bar")
        m_horizontal = false;
}

StyleTestWidget& StyleTestWidget::add(const std::string& type, const std::string& id,
                                      const std::string& styleClass) {
    // Children are held by unique_ptr, so the returned reference stays valid when later children
    // are added, even if the vector reallocates.
    m_children.push_back(std::make_unique<StyleTestWidget>(type, id, styleClass));
    m_children.back()->m_parent = this;
    return *m_children.back();
}

void StyleTestWidget::setAttribute(const std::string& name, const std::string& value) {
    m_attributes[InternedName(name)] = value;
}

void StyleTestWidget::setState(StyleNames::eState state, bool on) {
    // Each state is one bit at its enum's position: state 2 set on sets 0b100, and set off clears
    // only that bit.
    const std::uint32_t bit = 1u << state;
    m_states = on ? (m_states | bit) : (m_states & ~bit);
}

const std::string* StyleTestWidget::ownAttribute(InternedName name) const {
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? nullptr : &it->second;
}

StyleTestWidget* StyleTestWidget::find(const std::string& id) {
    if (m_id.str() == id)
        return this;
    for (auto& child : m_children)
        if (StyleTestWidget* found = child->find(id))
            return found;
    return nullptr;
}

void StyleTestWidget::collect(std::vector<StyleTestWidget*>& out) {
    out.push_back(this);
    for (auto& child : m_children)
        child->collect(out);
}

} // namespace Lumo::Lwl::Testing
