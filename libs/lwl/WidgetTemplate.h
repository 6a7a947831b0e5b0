#pragma once
// The layer between Widget and a concrete widget class T: two optional
// hooks, a paint hook that paint() calls with the widget (read-only) and
// the paint context, and a layout hook that onLayout() calls at the end of
// each update pass that reaches the widget.
#include "lwl/Widget.h"

#include <functional>
#include <utility>

namespace Lumo::Lwl {

class PaintContext;

template <typename T> class WidgetTemplate : public Widget {
public:
    using tPaintHook = std::function<void(const T&, PaintContext&)>;
    using tLayoutHook = std::function<void(T&)>;

    void setPaintHook(tPaintHook hook) {
        m_paintHook = std::move(hook);
        repaint();
    }
    void setLayoutHook(tLayoutHook hook) {
        m_layoutHook = std::move(hook);
        requestUpdate();
    }
    bool hasPaintHook() const { return bool(m_paintHook); }
    bool hasLayoutHook() const { return bool(m_layoutHook); }

    void paint(PaintContext& context) override {
        if (m_paintHook)
            m_paintHook(static_cast<const T&>(*this), context);
    }
    void onLayout() override {
        if (m_layoutHook)
            m_layoutHook(static_cast<T&>(*this));
    }

private:
    tPaintHook m_paintHook;
    tLayoutHook m_layoutHook;
};

} // namespace Lumo::Lwl
