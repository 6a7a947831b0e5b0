/*
 * Translates between the drag protocol's action atoms and the program's DropEffect bits, using the
 * atoms interned on the connection. effectOf maps one atom, effectsOf ORs the effects of many,
 * actionOf picks one atom for a set of bits and actionsOf lists atoms in copy, move, link order.
 * Ask has no bit, so neither actionOf nor actionsOf gives it back.
 */
#include "uia/clipboard/x11/XdndActions.h"

#include "uia/clipboard/DragDropEvents.h"
#include "uia/clipboard/x11/X11Atoms.h"

namespace Lumo::UIA::DETAIL {

std::uint32_t XdndActions::effectOf(const X11Atoms& x, unsigned long action) {
    if (action == 0)
        return DropEffect::kNone;
    if (action == x.xdndActionCopy || action == x.xdndActionPrivate)
        return DropEffect::kCopy;
    if (action == x.xdndActionMove)
        return DropEffect::kMove;
    if (action == x.xdndActionLink)
        return DropEffect::kLink;
    return DropEffect::kNone;
}

std::uint32_t XdndActions::effectsOf(const X11Atoms& x, const std::vector<unsigned long>& actions) {
    std::uint32_t effects = 0;
    for (unsigned long action : actions)
        effects |= effectOf(x, action);
    return effects;
}

unsigned long XdndActions::actionOf(const X11Atoms& x, std::uint32_t effects,
                                    unsigned long preferred) {
    // A preferred Private with the copy bit set comes back as Private, since it counts as a copy.
    if (preferred != 0 && (effectOf(x, preferred) & effects))
        return preferred;
    // Copy goes before move and move before link: effects 6 (move and link) give XdndActionMove.
    if (effects & DropEffect::kCopy)
        return x.xdndActionCopy;
    if (effects & DropEffect::kMove)
        return x.xdndActionMove;
    if (effects & DropEffect::kLink)
        return x.xdndActionLink;
    return 0;
}

std::vector<unsigned long> XdndActions::actionsOf(const X11Atoms& x, std::uint32_t effects) {
    std::vector<unsigned long> actions;
    if (effects & DropEffect::kCopy)
        actions.push_back(x.xdndActionCopy);
    if (effects & DropEffect::kMove)
        actions.push_back(x.xdndActionMove);
    if (effects & DropEffect::kLink)
        actions.push_back(x.xdndActionLink);
    return actions;
}

} // namespace Lumo::UIA::DETAIL
