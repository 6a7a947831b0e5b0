/*
 * Sets up a label: text paint hook, update request and text, then the base widget's initialise
 * with the class.
 */
#include "lwl/Label.h"

namespace Lumo::Lwl {

void Label::initialise(const std::string& text, const std::optional<std::string>& styleClass) {
    installTextPaintHook();
    requestUpdate();
    setText(text);
    Widget::initialise(styleClass);
}

InternedName Label::typeName() const {
    static const InternedName name("Label");
    return name;
}

} // namespace Lumo::Lwl
