#pragma once
// What a widget paints with: the canvas, the region being repainted, the
// mode (normal, or foreground after the children) and the palette colour
// index. The pane points the context at each widget in turn; the widget
// then draws in its own coordinates, and every drawing operation is cut to
// the widget's clip rectangle and done once per rectangle of the region, so
// nothing outside the damage is touched.
#include "gp/Rect.h"
#include "gp/region/Region.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Lumo::UIA {
class Font;
class Picture;
} // namespace Lumo::UIA

namespace Lumo::Lwl {

class BackgroundDrawingCanvas;
class Widget;

class PaintContext {
public:
    enum eMode { eNormal, eForeground };

    // The region is in the canvas's pixels.
    PaintContext(BackgroundDrawingCanvas& canvas, const GP::Region& region);

    BackgroundDrawingCanvas& canvas() const { return m_canvas; }
    const GP::Region& region() const { return m_region; }
    float scale() const;
    eMode mode() const { return m_mode; }
    std::int32_t colourIndex() const { return m_colourIndex; }
    void setColourIndex(std::int32_t index) { m_colourIndex = index; }

    // Whether a rectangle in pane coordinates meets the region.
    bool meets(const GP::Rect& paneRect) const;
    // Moves the origin to the widget's corner and cuts drawing to its clip
    // rectangle and the region; false when nothing of it is to be painted.
    bool beginWidget(const Widget& widget, eMode mode);
    // The parts of the target the current widget may draw into.
    const std::vector<GP::Rect>& clipRects() const { return m_clips; }

    // Drawing in the current widget's coordinates. Colours are 0xAARRGGBB;
    // a colour with alpha 0 draws nothing.
    void fillRect(const GP::Rect& rect, std::uint32_t colour);
    // The four one-pixel edges inside the rectangle.
    void frameRect(const GP::Rect& rect, std::uint32_t colour);
    // A frame of the picture over the rectangle, with its nine-slice borders.
    void drawPicture(const UIA::Picture& picture, std::int32_t frame, const GP::Rect& rect);
    // The mask's alpha painted in the dye colour over the rectangle.
    void dyePicture(const UIA::Picture& mask, std::int32_t frame, const GP::Rect& rect,
                    std::uint32_t dye);
    // Text in the rectangle with the font set to the canvas's scale (Font
    // alignment flags).
    void drawText(UIA::Font& font, const GP::Rect& rect, std::string_view text,
                  std::uint32_t colour, std::uint32_t alignment, std::int32_t lineSpacing = 0);

private:
    template <typename Draw> void forEachClip(Draw&& draw);

    BackgroundDrawingCanvas& m_canvas;
    const GP::Region& m_region;
    std::vector<GP::Rect> m_regionRects;
    std::vector<GP::Rect> m_clips;
    eMode m_mode = eNormal;
    std::int32_t m_colourIndex = 0;
};

} // namespace Lumo::Lwl
