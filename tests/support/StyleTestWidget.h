#pragma once
// A widget for the style tests: a node of a small tree that answers the rule set's questions from
// plain fields (type, id, class, own attributes, states, orientation, pane).
#include "lwl/style/IStyledWidget.h"
#include "lwl/style/StyleNames.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo::Lwl::Testing {

class StyleTestWidget : public IStyledWidget {
public:
    StyleTestWidget(const std::string& type, const std::string& id,
                    const std::string& styleClass = {});

    // Adds a child and returns it.
    StyleTestWidget& add(const std::string& type, const std::string& id,
                         const std::string& styleClass = {});

    void setAttribute(const std::string& name, const std::string& value);
    void setState(StyleNames::eState state, bool on);
    void setStates(std::uint32_t states) { m_states = states; }
    void setHorizontal(std::optional<bool> horizontal) { m_horizontal = horizontal; }
    void setInPane(bool inPane) { m_inPane = inPane; }
    void setPaneStyleSheet(StyleSheet* sheet) { m_paneSheet = sheet; }

    // The first widget of the subtree (this one included) with that id.
    StyleTestWidget* find(const std::string& id);
    // Every widget of the subtree, this one first.
    void collect(std::vector<StyleTestWidget*>& out);
    const std::vector<std::unique_ptr<StyleTestWidget>>& children() const { return m_children; }

    InternedName typeName() const override { return m_type; }
    InternedName id() const override { return m_id; }
    InternedName styleClass() const override { return m_class; }
    const IStyledWidget* styleParent() const override { return m_parent; }
    const std::string* ownAttribute(InternedName name) const override;
    std::optional<bool> isHorizontal() const override { return m_horizontal; }
    std::uint32_t styleStates() const override { return m_states; }
    bool isInPane() const override { return m_inPane; }
    StyleSheet* paneStyleSheet() const override { return m_paneSheet; }

private:
    InternedName m_type, m_id, m_class;
    StyleTestWidget* m_parent = nullptr;
    std::vector<std::unique_ptr<StyleTestWidget>> m_children;
    std::map<InternedName, std::string> m_attributes;
    // Enabled, like a new widget.
    std::uint32_t m_states = 1u << StyleNames::eEnabled;
    std::optional<bool> m_horizontal;
    bool m_inPane = true;
    StyleSheet* m_paneSheet = nullptr;
};

} // namespace Lumo::Lwl::Testing
