#pragma once
// A window's menu bar: its top-level items are the menus. The application
// keeps one (empty in the updater) and each new standalone window receives
// a copy of its structure.
#include "uia/window/HMenu.h"

namespace Lumo::UIA {

class HMenuBar : public HMenu {
public:
    // A deep copy of the bar: items, states and submenus.
    std::unique_ptr<HMenuBar> clone() const;
};

} // namespace Lumo::UIA
