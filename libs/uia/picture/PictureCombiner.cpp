/*
 * Draws a source picture into the target through a bound row function. drawPicture and
 * drawPictureInRect build destination rectangles offset by both pictures' origins. areaFor cuts
 * them to what may be drawn, and tile fills each rectangle by repeating a source rectangle. Rows
 * of a source without transparency are copied with memmove when the operator allows; otherwise
 * they are blended.
 */
#include "uia/picture/PictureCombiner.h"

#include <algorithm>
#include <cstring>

namespace Lumo::UIA {

using tRect = Picture::tRect;
using tPoint = Picture::tPoint;

tPoint PictureCombinerBase::offsetFor(const Picture& source) const {
    return {m_target.origin().x + source.origin().x, m_target.origin().y + source.origin().y};
}

tRect PictureCombinerBase::areaFor(const tRect* clip) const {
    tRect area = m_target.drawableArea();
    // The clip is in drawing coordinates, so only the target's origin moves it, not the source's.
    if (clip)
        area =
            area.intersection(clip->normalised().offset(m_target.origin().x, m_target.origin().y));
    return area;
}

void PictureCombinerBase::tile(const tRect& part, const Picture& source, const tRect& sourcePart,
                               const tRect& area) const {
    const tRect r = part.intersection(area);
    const std::int32_t sw = sourcePart.width(), sh = sourcePart.height();
    // A source part with no pixels would make the modulo below divide by zero.
    if (r.isEmpty() || sw <= 0 || sh <= 0)
        return;
    const bool copy = m_copiesOpaqueSource && !source.hasTransparency();
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* sourceRow =
            source.row(sourcePart.top + (y - part.top) % sh) + sourcePart.left;
        std::uint32_t* targetRow = m_target.row(y);
        for (std::int32_t x = r.left; x < r.right;) {
            // Keeps tiles anchored at part.left after clipping. For example, part.left 10, sw 4
            // and r.left 17 give skip 3, a first run of 1 pixel, then runs of 4.
            const std::int32_t skip = (x - part.left) % sw;
            const std::int32_t n = std::min(sw - skip, r.right - x);
            if (copy)
                std::memmove(targetRow + x, sourceRow + skip, std::size_t(n) * 4);
            else
                m_row(targetRow + x, sourceRow + skip, std::size_t(n), m_datum);
            x += n;
        }
    }
}

void PictureCombinerBase::drawPicture(tPoint position, const Picture& source, std::int32_t frame,
                                      const tRect* clip) const {
    if (!source.pixels() || !m_target.pixels())
        return;
    // The frame index is clamped inside frameRect.
    const tRect from = source.frameRect(frame);
    const tPoint offset = offsetFor(source);
    const tRect to = {position.x, position.y, position.x + from.width(),
                      position.y + from.height()};
    tile(to.offset(offset.x, offset.y), source, from, areaFor(clip));
}

void PictureCombinerBase::drawPictureInRect(const tRect& rect, const Picture& source,
                                            std::int32_t frame, const tRect* clip) const {
    if (!source.pixels() || !m_target.pixels())
        return;
    const tRect r = rect.normalised();
    if (!source.marginFlags()) {
        drawPicture({r.left, r.top}, source, frame, clip);
        return;
    }
    tRect parts[9];
    source.frameParts(parts);
    // The centre of the frame must hold at least one pixel.
    if (parts[4].isEmpty())
        return;
    const tRect from = source.frameRect(frame);
    const tPoint offset = offsetFor(source);
    const tRect to = r.offset(offset.x, offset.y);
    const std::int32_t left = parts[0].width(), right = parts[2].width();
    const std::int32_t top = parts[0].height(), bottom = parts[6].height();
    // For example, a 100-wide rectangle with 8-pixel side margins gives xs {0, 8, 92, 100}, so the
    // top and bottom edges and the centre are tiled over 84 pixels.
    const std::int32_t xs[4] = {to.left, to.left + left, to.right - right, to.right};
    const std::int32_t ys[4] = {to.top, to.top + top, to.bottom - bottom, to.bottom};
    const tRect area = areaFor(clip);
    // 0 when the source has no masks, so every part is drawn.
    const std::uint32_t mask = source.partMask(frame);
    for (int p = 0; p < 9; ++p) {
        if (mask & (1u << p))
            continue;
        const int row = p / 3, col = p % 3;
        const tRect part = {xs[col], ys[row], xs[col + 1], ys[row + 1]};
        // Part rectangles are relative to a frame at (0, 0), so they move to the frame's place in
        // the strip.
        tile(part, source, parts[p].offset(from.left, from.top), area);
    }
}

} // namespace Lumo::UIA
