/*
 * Paints a text widget's background and text through the painter's settings: the colour index, the
 * frame hook and the shortener. It also resolves a widget's font and alignment from its style, and
 * fontOf falls back to the manager's default font.
 */
#include "lwl/TextPainter.h"

#include "lwl/ManagerContainer.h"
#include "lwl/PaintContext.h"
#include "lwl/Widget.h"
#include "lwl/style/ResolvedStyle.h"
#include "lwl/style/StyleValue.h"
#include "uia/font/Font.h"

#include <cmath>

namespace Lumo::Lwl {

void TextPainter::paintBackground(const Widget& widget, PaintContext& context) const {
    // The index is set on the context itself and stays set after this call, so the background
    // colours use the painter's palette slot.
    context.setColourIndex(m_colourIndex);
    StandardPaint::paintBackground(widget, context, m_frameHook);
}

UIA::Font* TextPainter::fontOf(const Widget& widget, float scale) {
    ManagerContainer* manager = ManagerContainer::instance();
    if (!manager)
        return nullptr;
    UIA::Font* font = nullptr;
    const ResolvedStyle* style = widget.resolvedStyle();
    // A style may give an entry that holds no font. That font is then null, the default is not
    // used, and null is returned.
    const auto given = style ? style->font(widget.styleStates(), manager) : std::nullopt;
    if (given)
        font = *given;
    else
        font = manager->getFont(ManagerContainer::defaultFontDescription()).get();
    // The scale is set on the font object that is returned, which the manager or style shares, not
    // on a copy.
    if (font)
        font->setScale(scale);
    return font;
}

std::uint32_t TextPainter::alignmentOf(const Widget& widget) {
    const ResolvedStyle* style = widget.resolvedStyle();
    if (!style)
        return StyleValue::kAlignLeft;
    const std::uint32_t states = widget.styleStates();
    return style->horizontalAlignment(states).value_or(StyleValue::kAlignLeft) |
           style->verticalAlignment(states).value_or(StyleValue::kAlignCenter);
}

void TextPainter::paintText(const Widget& widget, PaintContext& context, const GP::Rect& rect,
                            const std::string& text, std::uint32_t alignment) const {
    const ResolvedStyle* style = widget.resolvedStyle();
    if (!style || text.empty())
        return;
    const std::uint32_t colour =
        style->color(widget, ResolvedStyle::eForegroundColor, m_colourIndex);
    // A foreground colour of 0 means that no text is drawn.
    if (colour == 0)
        return;
    const float scale = context.scale();
    UIA::Font* font = fontOf(widget, scale);
    if (!font)
        return;
    const GP::Point shift =
        style->pointValue(ResolvedStyle::eTextDisplacement, widget.styleStates())
            .value_or(GP::Point{});
    // The shift moves both edges, but the width available for shortening shrinks by shift.x. For
    // example, left 10, right 110 and shift.x 4 give 96, which at scale 1.5 becomes lround(144.0)
    // = 144 canvas pixels.
    const std::int32_t available = rect.right - rect.left - shift.x;
    const GP::Rect moved{rect.left + shift.x, rect.top + shift.y, rect.right + shift.x,
                         rect.bottom + shift.y};
    if (m_shortener) {
        const auto length = static_cast<std::int32_t>(std::lround(double(available) * scale));
        context.drawText(*font, moved, m_shortener(text, *font, length), colour, alignment);
    } else {
        context.drawText(*font, moved, text, colour, alignment);
    }
}

} // namespace Lumo::Lwl
