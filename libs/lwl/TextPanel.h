#pragma once
// A widget that shows one text on its styled background: the common part of
// Button and Label. Setting the same text again does nothing; a new text is
// stored and repainted. With automatic size the widget takes the size of its
// text plus its margins.
#include "lwl/TextPainter.h"
#include "lwl/TextPanelSupport.h"
#include "lwl/WidgetTemplate.h"

#include <string>

namespace Lumo::Lwl {

template <typename T> class TextPanel : public WidgetTemplate<T> {
public:
    void setText(const std::string& text) {
        if (text != m_text) {
            m_text = text;
            this->requestUpdate();
        }
        applyAutoSize();
    }
    const std::string& text() const { return m_text; }
    void setAutoSize(bool on) {
        m_autoSize = on;
        applyAutoSize();
    }
    bool autoSize() const { return m_autoSize; }
    TextPainter& textPainter() { return m_painter; }
    const TextPainter& textPainter() const { return m_painter; }

    void updateStyle() override {
        Widget::updateStyle();
        applyAutoSize();
    }

protected:
    void installTextPaintHook() {
        this->setPaintHook([](const T& widget, PaintContext& context) {
            DETAIL::paintTextPanel(widget, widget.textPainter(), widget.text(), context);
        });
    }

private:
    void applyAutoSize() {
        if (m_autoSize)
            DETAIL::sizeToText(*this, m_text);
    }

    std::string m_text;
    bool m_autoSize = false;
    TextPainter m_painter;
};

} // namespace Lumo::Lwl
