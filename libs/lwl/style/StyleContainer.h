#pragma once
// The resource manager's style side: the toolkit's one style sheet entry
// (the name of the stylesheet loaded into it, empty at first, and the
// default style sheet, which starts from the built-in default text) and the
// resolved style record of every widget that has had a style update.
#include "lwl/style/ResolvedStyle.h"
#include "lwl/style/StyleSheet.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Lwl {

class IStyledWidget;
class ManagerContainer;

class StyleContainer {
public:
    explicit StyleContainer(ManagerContainer& manager);
    StyleContainer(const StyleContainer&) = delete;
    StyleContainer& operator=(const StyleContainer&) = delete;

    StyleSheet& defaultStyleSheet() { return *m_sheets.front().sheet; }
    const std::string& stylesheetName() const { return m_sheets.front().name; }
    // Nothing when the name equals the current one byte for byte; otherwise
    // stores it and loads that stylesheet into the default style sheet (a
    // failed load keeps the old rules). The resolved records are cleared in
    // every case, since they may hold values of the old rules.
    void setStylesheetName(const std::string& name);

    // The widget's record, created empty when missing.
    ResolvedStyle& resolvedStyle(const IStyledWidget& widget) { return m_resolved[&widget]; }
    // Drops the widget's record and its static matches in the default sheet.
    void forgetWidget(const IStyledWidget& widget);
    void clearResolvedStyles() { m_resolved.clear(); }
    std::size_t resolvedStyleCount() const { return m_resolved.size(); }

    ManagerContainer& manager() const { return m_manager; }

private:
    struct tEntry {
        std::string name;
        std::unique_ptr<StyleSheet> sheet;
    };

    ManagerContainer& m_manager;
    std::vector<tEntry> m_sheets;
    std::map<const IStyledWidget*, ResolvedStyle> m_resolved;
};

} // namespace Lumo::Lwl
