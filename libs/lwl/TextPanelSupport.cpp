/*
 * Paints a text panel and sizes it to its text. The text goes inside the widget's margins with the
 * style's alignment. The size is the margins plus the text's extent, converted from canvas pixels
 * back to widget units by the pane's scale.
 */
#include "lwl/TextPanelSupport.h"

#include "lwl/Pane.h"
#include "lwl/TextPainter.h"
#include "lwl/Widget.h"
#include "uia/font/Font.h"

#include <algorithm>
#include <cmath>

namespace Lumo::Lwl::DETAIL {
namespace {

std::int32_t rounded(double value) {
    return static_cast<std::int32_t>(std::lround(value));
}

std::int32_t limited(std::int32_t value, std::int32_t maximum) {
    // A maximum of 0 means no limit.
    return maximum != 0 && maximum < value ? maximum : value;
}

} // namespace

void paintTextPanel(const Widget& widget, const TextPainter& painter, const std::string& text,
                    PaintContext& context) {
    painter.paintBackground(widget, context);
    const Widget::tMargins& m = widget.margins();
    painter.paintText(widget, context,
                      {m.left, m.top, widget.width() - m.right, widget.height() - m.bottom}, text,
                      TextPainter::alignmentOf(widget));
}

void sizeToText(Widget& widget, const std::string& text) {
    // Sizing needs the pane's scale and an attached widget, otherwise the widget is left as it is.
    if (!widget.pane() || !widget.hasFlags(Widget::kAttached))
        return;
    const float scale = widget.pane()->scale();
    UIA::Font* font = TextPainter::fontOf(widget, scale);
    const double textWidth = font ? font->textWidth(text) : 0;
    const double lineHeight = font ? font->lineHeight() : UIA::Font::kLineHeightWithoutFace;
    // Every newline adds a line, and empty text still counts as one line.
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    const Widget::tMargins& m = widget.margins();
    // For example, margins 2 + 2 and a text 150 canvas pixels wide at scale 1.5 give 4 + 100 =
    // 104, or 80 when the maximum width is 80.
    const std::int32_t width =
        limited(m.left + m.right + rounded(textWidth / scale), widget.maximumSize().x);
    widget.setSize(width, widget.height());
    const std::int32_t height = limited(
        m.top + m.bottom + rounded(lineHeight * double(lines) / scale), widget.maximumSize().y);
    // The height is set in a second call that keeps the width as it now stands.
    widget.setSize(widget.width(), height);
}

} // namespace Lumo::Lwl::DETAIL
