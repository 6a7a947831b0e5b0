/*
 * Keeps the text and the byte offsets where its lines start, plus the text's end, as LineBreaker
 * computes them from the pane's scale and the styled font's advances. line(i) slices the text
 * between two consecutive offsets. Lines are recomputed by wrap() on a style update, on a text
 * change and on a change of available width.
 */
#include "lwl/MultilineText.h"

#include "lwl/LineBreaker.h"
#include "lwl/Pane.h"
#include "lwl/style/StyleNames.h"
#include "uia/font/Font.h"

namespace Lumo::Lwl::DETAIL {

void MultilineText::layoutChildren() {
    const std::int32_t available = availableWidth();
    // Layout rewraps only when the available width differs from the one last wrapped to.
    if (available == m_wrapWidth)
        return;
    m_wrapWidth = available;
    wrap();
}

void MultilineText::updateStyle() {
    m_lineSpacing = styleInt(StyleNames::get().lineSpacing).value_or(0);
    Widget::updateStyle();
    wrap();
    requestUpdate();
}

void MultilineText::setText(const std::string& text) {
    if (text == m_text)
        return;
    m_text.clear();
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 || c == '\n')
            m_text.push_back(c);
    wrap();
}

void MultilineText::wrap() {
    if (!pane() || !hasFlags(kAttached))
        return;
    const float scale = pane()->scale();
    UIA::Font* font = TextPainter::fontOf(*this, scale);
    // Without a font every advance is 0.
    m_lineStarts = LineBreaker::breakLines(
        m_text, availableWidth(), [font](char32_t c) { return font ? font->advance(c) : 0; },
        scale);
    requestUpdate();
}

std::string_view MultilineText::line(std::size_t i) const {
    // An index past the last line gives an empty view.
    if (i + 1 >= m_lineStarts.size())
        return {};
    return std::string_view(m_text).substr(m_lineStarts[i], m_lineStarts[i + 1] - m_lineStarts[i]);
}

} // namespace Lumo::Lwl::DETAIL
