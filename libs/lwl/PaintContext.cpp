/*
 * Draws a widget into the canvas's target picture, confined to the damaged region. The constructor
 * splits the region into rectangles. beginWidget must run before a widget's draw calls: it moves
 * the canvas origin to the widget and intersects each damaged rectangle with the widget's clip.
 * Each draw call converts its rectangle with toTarget and repeats the drawing once for each of
 * those clips. TargetClip restores the target's clip and origin after each pass.
 */
#include "lwl/PaintContext.h"

#include "lwl/BackgroundDrawingCanvas.h"
#include "lwl/Widget.h"
#include "uia/font/Font.h"
#include "uia/picture/Picture.h"
#include "uia/picture/PictureCombiner.h"

namespace Lumo::Lwl {
namespace {

UIA::Picture::tRect toPicture(const GP::Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The target's clip and origin while one clip rectangle is drawn into.
class TargetClip {
public:
    // Saves the target's clipping flag, clip and origin. The origin is zeroed because the
    // rectangles passed in are already in target coordinates.
    TargetClip(UIA::Picture& target, const GP::Rect& clip)
        : m_target(target), m_wasClipping(target.isClipping()), m_clip(target.clipRect()),
          m_origin(target.origin()) {
        target.setOrigin({});
        target.setClipRect(toPicture(clip));
    }
    ~TargetClip() {
        m_target.setClipRect(m_clip);
        m_target.setClipping(m_wasClipping);
        m_target.setOrigin(m_origin);
    }
    TargetClip(const TargetClip&) = delete;
    TargetClip& operator=(const TargetClip&) = delete;

private:
    UIA::Picture& m_target;
    bool m_wasClipping;
    UIA::Picture::tRect m_clip;
    UIA::Picture::tPoint m_origin;
};

} // namespace

PaintContext::PaintContext(BackgroundDrawingCanvas& canvas, const GP::Region& region)
    : m_canvas(canvas), m_region(region) {
    // A simple region is used as its single bounding rectangle.
    if (region.isSimple())
        m_regionRects.push_back(region.bounds());
    else
        m_regionRects.assign(region.begin(), region.end());
}

float PaintContext::scale() const {
    return m_canvas.scale();
}

bool PaintContext::meets(const GP::Rect& paneRect) const {
    const GP::Rect r = m_canvas.paneToTarget(paneRect);
    // The region's bounds are a quick test before the rectangles are checked one by one.
    if (r.isEmpty() || !r.overlaps(m_region.bounds()))
        return false;
    for (const GP::Rect& damaged : m_regionRects)
        if (damaged.overlaps(r))
            return true;
    return false;
}

bool PaintContext::beginWidget(const Widget& widget, eMode mode) {
    m_mode = mode;
    const GP::Rect clip = m_canvas.paneToTarget(widget.clipRect());
    // The canvas origin becomes the widget's absolute position before the draw calls below convert
    // their rectangles with toTarget.
    m_canvas.setOrigin(widget.absolutePosition());
    m_clips.clear();
    for (const GP::Rect& damaged : m_regionRects) {
        const GP::Rect part = damaged.intersection(clip);
        if (!part.isEmpty())
            m_clips.push_back(part);
    }
    // False when no damaged part touches the widget; the clips are then empty, so every draw call
    // for it does nothing.
    return !m_clips.empty();
}

template <typename Draw> void PaintContext::forEachClip(Draw&& draw) {
    UIA::Picture& target = m_canvas.target();
    for (const GP::Rect& clip : m_clips) {
        const TargetClip scope(target, clip);
        draw(target);
    }
}

void PaintContext::fillRect(const GP::Rect& rect, std::uint32_t colour) {
    // A colour whose top byte (alpha) is 0 is fully transparent, so nothing is drawn: 0x00FF0000
    // is skipped.
    if ((colour >> 24) == 0)
        return;
    const auto r = toPicture(m_canvas.toTarget(rect));
    forEachClip([&](UIA::Picture& target) { target.fillRect(r, colour); });
}

void PaintContext::frameRect(const GP::Rect& rect, std::uint32_t colour) {
    if ((colour >> 24) == 0)
        return;
    const auto r = toPicture(m_canvas.toTarget(rect));
    forEachClip([&](UIA::Picture& target) { target.drawRect(r, colour); });
}

void PaintContext::drawPicture(const UIA::Picture& picture, std::int32_t frame,
                               const GP::Rect& rect) {
    const auto r = toPicture(m_canvas.toTarget(rect));
    forEachClip([&](UIA::Picture& target) {
        UIA::PictureCombiner<UIA::PictureCombinerFunctors::CopySource>(target).drawPictureInRect(
            r, picture, frame);
    });
}

void PaintContext::dyePicture(const UIA::Picture& mask, std::int32_t frame, const GP::Rect& rect,
                              std::uint32_t dye) {
    if ((dye >> 24) == 0)
        return;
    const auto r = toPicture(m_canvas.toTarget(rect));
    forEachClip([&](UIA::Picture& target) {
        UIA::PictureCombiner<UIA::PictureCombinerFunctors::DyeUsingAlphaMask>(target, dye)
            .drawPictureInRect(r, mask, frame);
    });
}

void PaintContext::drawText(UIA::Font& font, const GP::Rect& rect, std::string_view text,
                            std::uint32_t colour, std::uint32_t alignment,
                            std::int32_t lineSpacing) {
    if ((colour >> 24) == 0 || text.empty())
        return;
    // The font is set to the canvas scale before the text is drawn.
    font.setScale(m_canvas.scale());
    const auto r = toPicture(m_canvas.toTarget(rect));
    forEachClip([&](UIA::Picture& target) {
        font.drawText(target, r, text, colour, alignment, lineSpacing);
    });
}

} // namespace Lumo::Lwl
