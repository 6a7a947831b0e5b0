#include "lwl/style/CompiledSelector.h"

#include <algorithm>
#include <string_view>

namespace Lumo::Lwl {

void CompiledSelector::tStateRequirements::require(int index, bool required) {
    states[std::size_t(index)] = required ? kTrue : kFalse;
    const std::uint32_t bit = 1u << index;
    mask |= bit;
    value = required ? (value | bit) : (value & ~bit);
}

CompiledSelector::CompiledSelector(const StyleParser::tSelector& selector)
    : m_source(selector), m_subject(compileElement(selector.subject)),
      m_specificity(selector.specificity()) {
    const StyleNames& names = StyleNames::get();
    // A state the table does not know is left out, as if it were not written.
    for (const auto& state : selector.states) {
        const int index = names.stateIndex(state.state);
        if (index >= 0)
            m_states.require(index, state.required);
    }
    for (const auto& ancestor : selector.ancestors) {
        m_ancestors.push_back({compileElement(ancestor.element), ancestor.child});
        m_ancestorsHaveAttributes |= !m_ancestors.back().element.attributes.empty();
    }
    m_hasAttributes = m_ancestorsHaveAttributes || !m_subject.attributes.empty();
}

CompiledSelector::tElement CompiledSelector::compileElement(const StyleParser::tElement& element) {
    tElement out{element.type, element.styleClass, element.id, {}};
    for (const auto& attribute : element.attributes) {
        auto it =
            std::find_if(out.attributes.begin(), out.attributes.end(),
                         [&](const tAttributeRequirement& r) { return r.name == attribute.name; });
        if (it == out.attributes.end()) {
            out.attributes.push_back({attribute.name, {}});
            it = out.attributes.end() - 1;
        }
        it->rules[attribute.rule] = attribute.text;
    }
    return out;
}

bool CompiledSelector::matchesAttributes(const IStyledWidget& widget) const {
    if (!attributesHold(m_subject, widget))
        return false;
    // The static match skipped the ancestors' attributes; where there are
    // any, the climb is repeated with them.
    return !m_ancestorsHaveAttributes || ancestorsMatch(widget, true);
}

// A selector type "tree" also matches the widget type "tree<Bar>"; the
// selector type "tree<Bar>" matches only that type.
bool CompiledSelector::templateTypeMatches(InternedName selectorType, InternedName widgetType) {
    const std::string& type = widgetType.str();
    const std::size_t angle = type.find('<');
    return angle != std::string::npos &&
           std::string_view(type).substr(0, angle) == selectorType.str();
}

bool CompiledSelector::elementMatches(const tElement& element, const IStyledWidget& widget,
                                      bool withAttributes) {
    if (!namesMatch(element, identityOf(widget)))
        return false;
    return !withAttributes || attributesHold(element, widget);
}

bool CompiledSelector::attributesHold(const tElement& element, const IStyledWidget& widget) {
    for (const auto& requirement : element.attributes) {
        const AttributeSelector::tAnswer answer = attributeOf(widget, requirement.name);
        if (const auto* text = std::get_if<std::string>(&answer)) {
            for (const auto& [rule, expected] : requirement.rules)
                if (!AttributeSelector::holds(*text, rule, expected))
                    return false;
        } else if (const auto* flag = std::get_if<bool>(&answer)) {
            for (const auto& [rule, expected] : requirement.rules)
                if (!AttributeSelector::holds(*flag, expected))
                    return false;
        } else {
            return false;
        }
    }
    return true;
}

AttributeSelector::tAnswer CompiledSelector::attributeOf(const IStyledWidget& widget,
                                                         InternedName name) {
    if (const std::string* own = widget.ownAttribute(name))
        return *own;
    const StyleNames& names = StyleNames::get();
    if (name == names.getClass)
        return widget.typeName().str();
    if (name == names.getStyle)
        return widget.styleClass().str();
    if (name == names.getId)
        return widget.id().str();
    if (name == names.isHorizontal) {
        if (std::optional<bool> horizontal = widget.isHorizontal())
            return *horizontal;
    }
    return AttributeSelector::tDoesntExist{};
}

// The ancestor entries are taken nearest first while climbing the parent
// chain. An entry with the child flag must match the very next parent. When
// that fails, the search for the first entry (unless it is itself a child
// entry) starts again above the parent it matched, until the parents run out.
bool CompiledSelector::ancestorsMatch(const IStyledWidget& widget, bool withAttributes) const {
    if (m_ancestors.empty())
        return true;
    const IStyledWidget* searchStart = widget.styleParent();
    while (searchStart) {
        const IStyledWidget* parent = searchStart;
        const IStyledWidget* firstMatch = nullptr;
        bool failedOnChild = false;
        for (std::size_t i = 0; i < m_ancestors.size(); ++i) {
            const tAncestor& entry = m_ancestors[i];
            if (entry.child) {
                if (parent && !elementMatches(entry.element, *parent, withAttributes))
                    failedOnChild = true;
            } else {
                while (parent && !elementMatches(entry.element, *parent, withAttributes))
                    parent = parent->styleParent();
            }
            if (!parent || failedOnChild)
                break;
            if (i == 0)
                firstMatch = parent;
            parent = parent->styleParent();
            if (i + 1 == m_ancestors.size())
                return true;
        }
        if (!failedOnChild || m_ancestors.front().child || !firstMatch)
            return false;
        searchStart = firstMatch->styleParent();
    }
    return false;
}

} // namespace Lumo::Lwl
