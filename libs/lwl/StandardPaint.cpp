/*
 * Paints a widget's standard look from its resolved style and its current states, in this order:
 * the background fill, the border frame, the background picture and the dye mask. The fill and the
 * frame are painted in every paint mode; both pictures are painted only in the normal mode. A
 * picture that is absent, or that yields nothing at the context's scale, is skipped without
 * affecting the rest.
 */
#include "lwl/StandardPaint.h"

#include "lwl/LazyPicture.h"
#include "lwl/PaintContext.h"
#include "lwl/Widget.h"
#include "lwl/style/ResolvedStyle.h"

namespace Lumo::Lwl {

void StandardPaint::paintBackground(const Widget& widget, PaintContext& context,
                                    const tFrameHook& frameHook) {
    const ResolvedStyle* style = widget.resolvedStyle();
    // A widget without a resolved style gets no paint at all, not even the fill.
    if (!style)
        return;
    const std::uint32_t states = widget.styleStates();
    const std::int32_t index = context.colourIndex();
    const GP::Rect whole{0, 0, widget.width(), widget.height()};
    context.fillRect(whole, style->color(widget, ResolvedStyle::eBackgroundColor, index));
    context.frameRect(whole, style->color(widget, ResolvedStyle::eBackgroundBorderColor, index));
    if (context.mode() != PaintContext::eNormal)
        return;

    GP::Rect area = whole;
    // The picture area is the widget's rectangle inset by its margins. For example, margins 2, 3,
    // 4, 5 on a 100×50 widget give the area {2, 3, 96, 45}.
    if (!style->boolValue(ResolvedStyle::ePictureIncludesMargin, states).value_or(false)) {
        const Widget::tMargins& m = widget.margins();
        area = {m.left, m.top, widget.width() - m.right, widget.height() - m.bottom};
    }
    const float scale = context.scale();
    if (auto lazy = style->pictureValue(ResolvedStyle::ePicture, states); lazy && *lazy) {
        if (const auto picture = (*lazy)->get(scale)) {
            // The hook may change this frame, which is why it is not const, unlike the dye mask's
            // frame below.
            std::int32_t frame =
                style->intValue(ResolvedStyle::eAnimationIndex, states).value_or(0);
            if (frameHook)
                frameHook(widget, frame);
            const GP::Point shift = style->pointValue(ResolvedStyle::ePictureDisplacement, states)
                                        .value_or(GP::Point{});
            context.drawPicture(*picture, frame,
                                {area.left + shift.x, area.top + shift.y, area.right + shift.x,
                                 area.bottom + shift.y});
        }
    }
    if (auto lazy = style->pictureValue(ResolvedStyle::eDyeMaskPicture, states); lazy && *lazy) {
        if (const auto mask = (*lazy)->get(scale)) {
            const std::int32_t frame =
                style->intValue(ResolvedStyle::eDyeMaskAnimationIndex, states).value_or(0);
            // The mask is drawn over the area without picture-displacement, so a displaced picture
            // and its mask can separate.
            context.dyePicture(*mask, frame, area,
                               style->color(widget, ResolvedStyle::eDyeColor, index));
        }
    }
}

} // namespace Lumo::Lwl
