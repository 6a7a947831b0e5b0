#include "uia/clipboard/x11/XdndActions.h"

#include "uia/clipboard/DragDropEvents.h"
#include "uia/clipboard/x11/X11Connection.h"

namespace Lumo::UIA::DETAIL {

std::uint32_t XdndActions::effectOf(X11Connection& x, unsigned long action) {
    if (action == 0)
        return DropEffect::kNone;
    if (action == x.atom("XdndActionCopy") || action == x.atom("XdndActionPrivate"))
        return DropEffect::kCopy;
    if (action == x.atom("XdndActionMove"))
        return DropEffect::kMove;
    if (action == x.atom("XdndActionLink"))
        return DropEffect::kLink;
    return DropEffect::kNone;
}

std::uint32_t XdndActions::effectsOf(X11Connection& x, const std::vector<unsigned long>& actions) {
    std::uint32_t effects = 0;
    for (unsigned long action : actions)
        effects |= effectOf(x, action);
    return effects;
}

unsigned long XdndActions::actionOf(X11Connection& x, std::uint32_t effects,
                                    unsigned long preferred) {
    if (preferred != 0 && (effectOf(x, preferred) & effects))
        return preferred;
    if (effects & DropEffect::kCopy)
        return x.atom("XdndActionCopy");
    if (effects & DropEffect::kMove)
        return x.atom("XdndActionMove");
    if (effects & DropEffect::kLink)
        return x.atom("XdndActionLink");
    return 0;
}

std::vector<unsigned long> XdndActions::actionsOf(X11Connection& x, std::uint32_t effects) {
    std::vector<unsigned long> actions;
    if (effects & DropEffect::kCopy)
        actions.push_back(x.atom("XdndActionCopy"));
    if (effects & DropEffect::kMove)
        actions.push_back(x.atom("XdndActionMove"));
    if (effects & DropEffect::kLink)
        actions.push_back(x.atom("XdndActionLink"));
    return actions;
}

} // namespace Lumo::UIA::DETAIL
