#pragma once
// A text broken into lines that fit the widget's width (inside its margins),
// the base of MultilineLabel. Control characters other than the line feed
// are dropped when the text is set. Lines are computed while the widget is
// attached to a pane: on its style update and whenever its text or its
// available width changes, not at each paint.
#include "lwl/TextPainter.h"
#include "lwl/WidgetTemplate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo::Lwl::DETAIL {

class MultilineText : public WidgetTemplate<MultilineText> {
public:
    void layoutChildren() override;
    void updateStyle() override;
    // Nothing for the same text; otherwise the text without its control
    // characters (line feeds kept), broken into lines again.
    virtual void setText(const std::string& text);
    // Recomputes the line starts (nothing while not attached).
    virtual void wrap();

    const std::string& text() const { return m_text; }
    std::size_t lineCount() const { return m_lineStarts.empty() ? 0 : m_lineStarts.size() - 1; }
    // Line i with its line feed, if it has one.
    std::string_view line(std::size_t i) const;
    std::int32_t lineSpacing() const { return m_lineSpacing; }
    std::int32_t wrapWidth() const { return m_wrapWidth; }
    TextPainter& textPainter() { return m_painter; }
    const TextPainter& textPainter() const { return m_painter; }

protected:
    void setLineSpacing(std::int32_t spacing) { m_lineSpacing = spacing; }
    std::int32_t availableWidth() const { return width() - margins().left - margins().right; }

private:
    TextPainter m_painter;
    std::int32_t m_lineSpacing = 0;
    std::string m_text;
    std::vector<std::size_t> m_lineStarts;
    std::int32_t m_wrapWidth = 0;
};

} // namespace Lumo::Lwl::DETAIL
