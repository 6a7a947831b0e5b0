/*
 * Builds a menu as a vector of items that own their submenus, and finds an item by its command id
 * by searching the submenus depth-first.
 */
#include "uia/window/HMenu.h"

namespace Lumo::UIA {

HMenu::~HMenu() = default;

void HMenu::appendItem(std::string text, std::uint32_t command) {
    tItem item;
    item.text = std::move(text);
    item.command = command;
    m_items.push_back(std::move(item));
}

void HMenu::appendSeparator() {
    // A default item, with empty text and no submenu, is a separator.
    m_items.emplace_back();
}

void HMenu::appendSubmenu(std::string text, std::unique_ptr<HMenu> submenu) {
    tItem item;
    item.text = std::move(text);
    item.submenu = std::move(submenu);
    m_items.push_back(std::move(item));
}

HMenu::tItem* HMenu::findCommand(std::uint32_t command) {
    for (tItem& item : m_items) {
        // An item with a submenu is never matched itself; the first match in item order wins, and
        // nested items are searched in place.
        if (item.submenu) {
            if (tItem* found = item.submenu->findCommand(command))
                return found;
        } else if (!item.isSeparator() && item.command == command) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace Lumo::UIA
