#pragma once
// Draws a text widget's background and text. The background is the
// standard paint (StandardPaint.h) with the painter's palette colour index
// and frame hook; the text is drawn in the widget's foreground colour (colour
// slot 2 for its current states) with its font (the style's "font", or the
// toolkit's default font), moved by "text-displacement" and aligned by
// "horizontal-alignment" and "vertical-alignment". A text colour of 0 draws
// no text.
#include "lwl/StandardPaint.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Lumo::UIA {
class Font;
}

namespace Lumo::GP {
struct Rect;
}

namespace Lumo::Lwl {

class PaintContext;
class Widget;

class TextPainter {
public:
    // Shortens a text to an available length in canvas pixels.
    using tShortener =
        std::function<std::string(const std::string& text, UIA::Font& font, std::int32_t length)>;

    void setShortener(tShortener shortener) { m_shortener = std::move(shortener); }
    void setFrameHook(StandardPaint::tFrameHook hook) { m_frameHook = std::move(hook); }
    void setColourIndex(std::int32_t index) { m_colourIndex = index; }
    std::int32_t colourIndex() const { return m_colourIndex; }

    void paintBackground(const Widget& widget, PaintContext& context) const;
    // The text into the rectangle (widget coordinates) with the alignment
    // flags of Font.
    void paintText(const Widget& widget, PaintContext& context, const GP::Rect& rect,
                   const std::string& text, std::uint32_t alignment) const;

    // The widget's font for its current states set to the scale; null when
    // the style says "no" or no font can be made.
    static UIA::Font* fontOf(const Widget& widget, float scale);
    // The style's horizontal code OR its vertical code; left and vertically
    // centred when not given.
    static std::uint32_t alignmentOf(const Widget& widget);

private:
    tShortener m_shortener;
    StandardPaint::tFrameHook m_frameHook;
    std::int32_t m_colourIndex = 0;
};

} // namespace Lumo::Lwl
