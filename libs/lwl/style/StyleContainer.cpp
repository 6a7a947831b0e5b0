/*
 * Owns the single style sheet entry, created with an empty name, and the per-widget resolved
 * records; a changed name reloads the sheet and empties every record.
 */
#include "lwl/style/StyleContainer.h"

namespace Lumo::Lwl {

StyleContainer::StyleContainer(ManagerContainer& manager) : m_manager(manager) {
    m_sheets.push_back({std::string(), std::make_unique<StyleSheet>(&manager)});
}

void StyleContainer::setStylesheetName(const std::string& name) {
    tEntry& entry = m_sheets.front();
    if (entry.name == name)
        return;
    entry.name = name;
    entry.sheet->load(name);
    m_resolved.clear();
}

void StyleContainer::forgetWidget(const IStyledWidget& widget) {
    m_resolved.erase(&widget);
    defaultStyleSheet().forgetWidget(widget);
}

} // namespace Lumo::Lwl
