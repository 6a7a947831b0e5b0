#include "lwl/style/StyleNames.h"

namespace Lumo::Lwl {
namespace {

// Names no code of the updater reads; a stylesheet may still use them, and
// interning them up front keeps the table's content independent of which
// stylesheet was loaded first.
const char* const kFurtherNames[] = {
    // properties
    "animations_for_range", "cursor-width", "menu-offset-x", "menu-offset-y", "move-border",
    "move-border-bottom", "move-border-left", "move-border-right", "move-border-top",
    "submenu-delay", "horizontal-content-alignment", "vertical-content-alignment", "layout",
    "direction", "HasMinimumSize",
    // attributes
    "between_rows", "cancelable", "checkstate", "color", "has_title", "has_value", "HasFocus",
    "isActive", "isChecked", "isInput", "isSeparator", "isSubMenu", "enabled", "state",
    // words
    "auto", "row", "column", "left", "right", "center", "top", "bottom", "no",
    // colour slots nobody paints with in this program
    "foreground-border-color", "selection-background-color", "selection-foreground-color"};

} // namespace

const StyleNames& StyleNames::get() {
    static const StyleNames names;
    return names;
}

StyleNames::StyleNames()
    : states{InternedName("enabled"), InternedName("selected"), InternedName("down"),
             InternedName("over"),    InternedName("focus"),    InternedName("input"),
             InternedName("dormant")},
      colorSlots{InternedName("background-color"),
                 InternedName("selection-background-color"),
                 InternedName("foreground-color"),
                 InternedName("selection-foreground-color"),
                 InternedName("dye-color"),
                 InternedName("background-border-color"),
                 InternedName("foreground-border-color")} {
    for (int slot = 0; slot < kColorSlotCount; ++slot)
        colorPalettes[std::size_t(slot)] =
            InternedName(colorSlots[std::size_t(slot)].str() + "-palette");
    for (const char* name : kFurtherNames)
        InternedName{name};
}

int StyleNames::stateIndex(InternedName name) const {
    for (int i = 0; i < kStateCount; ++i)
        if (states[std::size_t(i)] == name)
            return i;
    return -1;
}

} // namespace Lumo::Lwl
