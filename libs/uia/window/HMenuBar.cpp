/*
 * Deep-copies a menu bar. Items own their submenus through unique_ptr and cannot be copied as a
 * whole, so copyItems copies each field and rebuilds every submenu recursively.
 */
#include "uia/window/HMenuBar.h"

namespace Lumo::UIA {
namespace {

void copyItems(const HMenu& from, HMenu& to) {
    for (const HMenu::tItem& item : from.items()) {
        HMenu::tItem copy;
        copy.text = item.text;
        copy.command = item.command;
        copy.enabled = item.enabled;
        copy.checked = item.checked;
        if (item.submenu) {
            // Nested menus are rebuilt as plain HMenu objects, not as bars.
            copy.submenu = std::make_unique<HMenu>();
            copyItems(*item.submenu, *copy.submenu);
        }
        to.items().push_back(std::move(copy));
    }
}

} // namespace

std::unique_ptr<HMenuBar> HMenuBar::clone() const {
    auto bar = std::make_unique<HMenuBar>();
    copyItems(*this, *bar);
    return bar;
}

} // namespace Lumo::UIA
