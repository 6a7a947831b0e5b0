#pragma once
// A parsed selector in the form the rule set matches: the subject's type,
// class, id, attribute requirements (per attribute name, one text per
// comparison) and seven state requirements, and the ancestors nearest first.
// Matching follows the widget's parent chain through IStyledWidget.
#include "lwl/style/AttributeSelector.h"
#include "lwl/style/IStyledWidget.h"
#include "lwl/style/StyleNames.h"
#include "lwl/style/StyleParser.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lumo::Lwl {

class CompiledSelector {
public:
    // Per state of the state table: 0 must be false, 1 must be true,
    // 2 not constrained.
    struct tStateRequirements {
        static constexpr std::uint8_t kFalse = 0, kTrue = 1, kFree = 2;
        std::array<std::uint8_t, StyleNames::kStateCount> states{kFree, kFree, kFree, kFree,
                                                                 kFree, kFree, kFree};
        std::uint32_t mask = 0;  // bits of the constrained states
        std::uint32_t value = 0; // their required values

        void require(int index, bool value);
        bool holds(std::uint32_t widgetStates) const { return (widgetStates & mask) == value; }
        bool constrained() const { return mask != 0; }
    };

    // All requirements on one attribute name; a second requirement with the
    // same comparison replaces the first.
    struct tAttributeRequirement {
        InternedName name;
        std::map<AttributeSelector::eRule, std::string> rules;
    };

    struct tElement {
        InternedName type; // empty: any type
        InternedName styleClass;
        InternedName id;
        std::vector<tAttributeRequirement> attributes;
    };

    struct tAncestor {
        tElement element;
        bool child = false; // must be the very next parent
    };

    explicit CompiledSelector(const StyleParser::tSelector& selector);

    const StyleParser::tSelector& source() const { return m_source; }
    const tElement& subject() const { return m_subject; }
    const tStateRequirements& states() const { return m_states; }
    const std::vector<tAncestor>& ancestors() const { return m_ancestors; }
    std::uint32_t specificity() const { return m_specificity; }
    bool hasAttributes() const { return m_hasAttributes; }

    // A widget's names, read once for matching it against many selectors.
    struct tIdentity {
        InternedName type;
        InternedName id;
        InternedName styleClass;
    };
    static tIdentity identityOf(const IStyledWidget& widget) {
        return {widget.typeName(), widget.id(), widget.styleClass()};
    }

    // Type, class, id and ancestors, without attributes or states: the part
    // that changes only with the tree or the stylesheet.
    bool matchesStatically(const IStyledWidget& widget) const {
        return matchesStatically(widget, identityOf(widget));
    }
    bool matchesStatically(const IStyledWidget& widget, const tIdentity& identity) const {
        return namesMatch(m_subject, identity) && ancestorsMatch(widget, false);
    }
    // The attribute requirements of the subject and, where they have any,
    // of the ancestors. Meant for widgets that already match statically.
    bool matchesAttributes(const IStyledWidget& widget) const;

    // The widget's value for an attribute name: its own attribute, else an
    // accessor's answer, else nothing.
    static AttributeSelector::tAnswer attributeOf(const IStyledWidget& widget, InternedName name);

private:
    static tElement compileElement(const StyleParser::tElement& element);
    static bool typeMatches(InternedName selectorType, InternedName widgetType) {
        return selectorType.empty() || selectorType == widgetType ||
               templateTypeMatches(selectorType, widgetType);
    }
    static bool templateTypeMatches(InternedName selectorType, InternedName widgetType);
    static bool namesMatch(const tElement& element, const tIdentity& identity) {
        return (element.id.empty() || element.id == identity.id) &&
               (element.styleClass.empty() || element.styleClass == identity.styleClass) &&
               typeMatches(element.type, identity.type);
    }
    static bool elementMatches(const tElement& element, const IStyledWidget& widget,
                               bool withAttributes);
    static bool attributesHold(const tElement& element, const IStyledWidget& widget);
    bool ancestorsMatch(const IStyledWidget& widget, bool withAttributes) const;

    StyleParser::tSelector m_source;
    tElement m_subject;
    tStateRequirements m_states;
    std::vector<tAncestor> m_ancestors;
    std::uint32_t m_specificity;
    bool m_hasAttributes = false;
    bool m_ancestorsHaveAttributes = false;
};

} // namespace Lumo::Lwl
