#pragma once
// What the rule set needs to know about a widget to match selectors against
// it. The toolkit's Widget implements it; the rule set keys its caches by
// the widget's address, so a widget must call StyleSheet::forgetWidget (and
// ManagerContainer::removeResolvedStyle) when its place in the tree changes
// and before it goes away.
#include "lwl/style/InternedName.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Lumo::Lwl {

class StyleSheet;

class IStyledWidget {
public:
    virtual ~IStyledWidget() = default;

    // "Bar", "Button", "Label", "MultilineLabel", or a templated name such
    // as "tree<Bar>"; matched by a selector's type name.
    virtual InternedName typeName() const = 0;
    // Matched by "#" selectors.
    virtual InternedName id() const = 0;
    // The style class, matched by "." selectors.
    virtual InternedName styleClass() const = 0;
    // The parent in the widget tree; null for the root.
    virtual const IStyledWidget* styleParent() const = 0;
    // The widget's own attribute of that name, or null when it is not set.
    virtual const std::string* ownAttribute(InternedName name) const = 0;
    // The answer of the "isHorizontal" accessor: the orientation of a bar
    // or slider; no answer for any other widget.
    virtual std::optional<bool> isHorizontal() const { return std::nullopt; }
    // The seven states of StyleNames::eState, bit i for state i.
    virtual std::uint32_t styleStates() const = 0;
    // Whether the widget lives in a pane; a widget in no pane has no style.
    virtual bool isInPane() const = 0;
    // The pane's own style sheet; null when the pane uses the toolkit's
    // default style sheet.
    virtual StyleSheet* paneStyleSheet() const = 0;
};

} // namespace Lumo::Lwl
