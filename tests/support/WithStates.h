#pragma once
// A widget as the rule set sees it, but in the states given (pointer over,
// pressed, focus, ...) instead of the ones it has: for the state rules of a
// real widget tree, whose states only a pointer and a keyboard would bring
// about. Everything else (type, id, class, attributes, parent, pane) is the
// widget's own.
#include "lwl/style/IStyledWidget.h"
#include "lwl/style/StyleNames.h"

#include <cstdint>

namespace Lumo::Lwl::Testing {

class WithStates : public IStyledWidget {
public:
    explicit WithStates(const IStyledWidget& widget,
                        std::uint32_t states = 1u << StyleNames::eEnabled);
    // The caches keyed by its address forget it.
    ~WithStates() override;
    WithStates(const WithStates&) = delete;
    WithStates& operator=(const WithStates&) = delete;

    void setStates(std::uint32_t states) { m_states = states; }

    InternedName typeName() const override { return m_widget.typeName(); }
    InternedName id() const override { return m_widget.id(); }
    InternedName styleClass() const override { return m_widget.styleClass(); }
    const IStyledWidget* styleParent() const override { return m_widget.styleParent(); }
    const std::string* ownAttribute(InternedName name) const override {
        return m_widget.ownAttribute(name);
    }
    std::optional<bool> isHorizontal() const override { return m_widget.isHorizontal(); }
    std::uint32_t styleStates() const override { return m_states; }
    bool isInPane() const override { return m_widget.isInPane(); }
    StyleSheet* paneStyleSheet() const override { return m_widget.paneStyleSheet(); }

private:
    const IStyledWidget& m_widget;
    std::uint32_t m_states;
};

} // namespace Lumo::Lwl::Testing
