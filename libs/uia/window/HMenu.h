#pragma once
// A menu: the items a window offers as commands. The desktop's windows
// here have no native menus, so a menu is kept as data: the owner is asked
// about each item before a menu opens (events 1202 and 1201, see
// WindowBase::prepareMenu) and the commands reach the owner as event 1200,
// through the accelerator table or postCommand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::UIA {

class HMenu {
public:
    struct tItem {
        // UTF-8; '&' marks the mnemonic letter. Empty for a separator.
        std::string text;
        std::uint32_t command = 0;
        bool enabled = true;
        bool checked = false;
        std::unique_ptr<HMenu> submenu;
        bool isSeparator() const { return text.empty() && !submenu; }
    };

    HMenu() = default;
    virtual ~HMenu();
    HMenu(const HMenu&) = delete;
    HMenu& operator=(const HMenu&) = delete;

    void appendItem(std::string text, std::uint32_t command);
    void appendSeparator();
    void appendSubmenu(std::string text, std::unique_ptr<HMenu> submenu);
    void clear() { m_items.clear(); }

    bool isEmpty() const { return m_items.empty(); }
    std::vector<tItem>& items() { return m_items; }
    const std::vector<tItem>& items() const { return m_items; }
    // The item with the command, searched through the submenus; null when none.
    tItem* findCommand(std::uint32_t command);

private:
    std::vector<tItem> m_items;
};

} // namespace Lumo::UIA
