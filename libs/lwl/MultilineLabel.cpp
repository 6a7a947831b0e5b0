/*
 * Draws a wrapped text line by line. A style update reads the two alignments before the base class
 * rewraps. wrap() lets the base break the text and then, with automatic height, resizes the label
 * to its lines. paintedLines works out each line's band, its vertical offset and where the ".."
 * cut falls, and paint draws those lines.
 */
#include "lwl/MultilineLabel.h"

#include "lwl/PaintContext.h"
#include "lwl/Pane.h"
#include "lwl/style/StyleNames.h"
#include "lwl/style/StyleValue.h"
#include "uia/font/Font.h"

#include <cmath>

namespace Lumo::Lwl {

InternedName MultilineLabel::typeName() const {
    static const InternedName name("MultilineLabel");
    return name;
}

void MultilineLabel::setAutoHeight(bool on) {
    // Rewraps only when the setting changes, since wrap() may resize the label.
    if (on == m_autoHeight)
        return;
    m_autoHeight = on;
    wrap();
}

void MultilineLabel::updateStyle() {
    const StyleNames& n = StyleNames::get();
    // The alignments are set before the base update rewraps; a style without a usable value gives
    // left and top.
    m_horizontalAlignment = StyleValue::toHorizontalAlignment(styleValue(n.horizontalAlignment))
                                .value_or(StyleValue::kAlignLeft);
    m_verticalAlignment = StyleValue::toVerticalAlignment(styleValue(n.verticalAlignment))
                              .value_or(StyleValue::kAlignTop);
    MultilineText::updateStyle();
}

std::int32_t MultilineLabel::lineStep(float scale) const {
    const UIA::Font* font = TextPainter::fontOf(*this, scale);
    // The font's line height is in canvas pixels: 30 at scale 2 rounds to 15 pane pixels, and a
    // spacing of 2 makes a step of 17.
    const double height = font ? font->lineHeight() : UIA::Font::kLineHeightWithoutFace;
    return static_cast<std::int32_t>(std::lround(height / scale)) + lineSpacing();
}

void MultilineLabel::wrap() {
    MultilineText::wrap();
    // The height is fitted only while attached to a pane, the same condition the base wrap needs.
    if (!m_autoHeight || !pane() || !hasFlags(kAttached))
        return;
    std::int32_t height = lineStep(pane()->scale()) * std::int32_t(lineCount());
    const std::int32_t maximum = maximumSize().y;
    // A maximum of 0 means no cap: 3 lines with a step of 17 give 51, and a maximum of 40 cuts
    // that to 40.
    if (maximum != 0 && maximum < height)
        height = maximum;
    setSize(width(), height);
}

std::vector<MultilineLabel::tPaintedLine> MultilineLabel::paintedLines(float scale) const {
    std::vector<tPaintedLine> out;
    const std::int32_t step = lineStep(scale);
    const auto count = std::int32_t(lineCount());
    const tMargins& m = margins();
    const std::int32_t innerHeight = height() - m.top - m.bottom;
    std::int32_t offset = 0;
    // With automatic height the lines always start at the top margin. Centring 3 lines of 17 in an
    // inner height of 100 gives (100 - 51) / 2 = 24; the offset goes negative when the lines
    // overflow.
    if (!m_autoHeight) {
        if (m_verticalAlignment == StyleValue::kAlignCenter)
            offset = (innerHeight - step * count) / 2;
        else if (m_verticalAlignment == StyleValue::kAlignBottom)
            offset = innerHeight - step * count;
    }
    const GP::Rect inner{m.left, m.top, width() - m.right, height() - m.bottom};
    if (inner.isEmpty() || step <= 0)
        return out;
    // An automatic height holds every line unless the maximum cut it.
    const bool mayBeCut = !m_autoHeight || height() < step * count;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t top = offset + m.top + i * step;
        const GP::Rect band{inner.left, top, inner.right, top + step};
        // Skips bands wholly outside the inner rectangle, such as those pushed above it by a
        // negative offset.
        if (!band.overlaps(inner))
            continue;
        std::string text(line(std::size_t(i)));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // The next line would not end inside the label (a line that ends
        // exactly at its bottom edge still fits).
        if (mayBeCut && i != count - 1 && top + 2 * step > height()) {
            out.push_back({text + "..", band});
            break;
        }
        out.push_back({std::move(text), band});
    }
    return out;
}

void MultilineLabel::paint(PaintContext& context) {
    textPainter().paintBackground(*this, context);
    // Each band holds exactly one line, so the text is always top-aligned inside it; the vertical
    // alignment is already in the band offsets.
    const std::uint32_t alignment = m_horizontalAlignment | StyleValue::kAlignTop;
    for (const tPaintedLine& line : paintedLines(context.scale()))
        textPainter().paintText(*this, context, line.band, line.text, alignment);
}

} // namespace Lumo::Lwl
