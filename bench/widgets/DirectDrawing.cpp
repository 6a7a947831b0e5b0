/*
 * Turns a laid-out widget tree into a flat list of drawing operations once and replays that list
 * on demand. The constructor walks the tree through `record`, which appends each painting widget's
 * fill, outline, picture and text operations to `m_ops` in paint order before visiting its
 * children by z-index. `draw` then replays `m_ops` in that order, setting each operation's clip
 * before it draws. Afterwards it switches clipping off.
 */
#include "DirectDrawing.h"

#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/LazyPicture.h"
#include "lwl/MultilineLabel.h"
#include "lwl/TextPainter.h"
#include "lwl/style/ResolvedStyle.h"
#include "uia/font/Font.h"
#include "uia/picture/PictureCombiner.h"

#include <algorithm>

namespace Lumo::Bench {
namespace {

using namespace Lwl;
using Rect = UIA::Picture::tRect;

// Same four edges, copied field by field, with no conversion of units or origin.
Rect toPicture(const GP::Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Picture, font, text and flags keep their defaults here; picture operations rely on colour
// staying 0.
DirectDrawing::tOp op(DirectDrawing::tOp::eKind kind, const Rect& clip, const Rect& rect,
                      std::uint32_t colour = 0) {
    DirectDrawing::tOp made;
    made.kind = kind;
    made.clip = clip;
    made.rect = rect;
    made.colour = colour;
    return made;
}

// Shifts widget-relative edges to absolute ones: a widget at (10, 20) with at(w, 0, 0, 30, 5)
// gives {10, 20, 40, 25}.
Rect at(const Widget& widget, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    const GP::Point p = widget.absolutePosition();
    return {p.x + l, p.y + t, p.x + r, p.y + b};
}

} // namespace

DirectDrawing::DirectDrawing(const Widget& root) {
    record(root);
}

void DirectDrawing::record(const Widget& widget) {
    // Any of these conditions drops the widget and its whole subtree, since the return comes
    // before the children are visited.
    if (widget.clipRect().isEmpty() || !widget.isEffectivelyShown() ||
        !widget.hasFlags(Widget::kPaints))
        return;
    const Rect clip = toPicture(widget.clipRect());
    // Only widgets flagged to paint before their children record their own operations, and those
    // land ahead of every child operation.
    if (widget.hasFlags(Widget::kPaintBeforeChildren)) {
        recordBackground(widget, clip);
        recordText(widget, clip);
    }
    std::vector<const Widget*> order;
    for (const auto& child : widget.children())
        order.push_back(child.get());
    // A stable sort keeps the children's order for equal z-index, and lower z-index children are
    // recorded, and so drawn, first.
    std::stable_sort(order.begin(), order.end(),
                     [](const Widget* a, const Widget* b) { return a->zIndex() < b->zIndex(); });
    for (const Widget* child : order)
        if (!child->isFloating())
            record(*child);
}

void DirectDrawing::recordBackground(const Widget& widget, const Rect& clip) {
    const ResolvedStyle* style = widget.resolvedStyle();
    if (!style)
        return;
    const std::uint32_t states = widget.styleStates();
    const Rect whole = at(widget, 0, 0, widget.width(), widget.height());
    // The top byte is alpha: 0x00FFFFFF records nothing, while 0x80FFFFFF records a fill.
    if (const auto c = style->color(widget, ResolvedStyle::eBackgroundColor, 0); c >> 24)
        m_ops.push_back(op(tOp::eFill, clip, whole, c));
    if (const auto c = style->color(widget, ResolvedStyle::eBackgroundBorderColor, 0); c >> 24)
        m_ops.push_back(op(tOp::eOutline, clip, whole, c));
    Rect area = whole;
    // The picture covers the area inside the margins unless the style says it includes them.
    if (!style->boolValue(ResolvedStyle::ePictureIncludesMargin, states).value_or(false)) {
        const auto& m = widget.margins();
        area = at(widget, m.left, m.top, widget.width() - m.right, widget.height() - m.bottom);
    }
    // The style must hold a lazy picture that is also non-null, and a failed get at scale 1
    // records nothing.
    if (auto lazy = style->pictureValue(ResolvedStyle::ePicture, states); lazy && *lazy) {
        if (auto picture = (*lazy)->get(1.0f)) {
            const GP::Point shift = style->pointValue(ResolvedStyle::ePictureDisplacement, states)
                                        .value_or(GP::Point{});
            tOp draw = op(tOp::ePicture, clip, area.offset(shift.x, shift.y));
            draw.picture = picture;
            draw.frame = style->intValue(ResolvedStyle::eAnimationIndex, states).value_or(0);
            m_ops.push_back(draw);
        }
    }
}

void DirectDrawing::recordText(const Widget& widget, const Rect& clip) {
    const ResolvedStyle* style = widget.resolvedStyle();
    if (!style)
        return;
    const std::uint32_t colour = style->color(widget, ResolvedStyle::eForegroundColor, 0);
    UIA::Font* font = TextPainter::fontOf(widget, 1.0f);
    // Only a colour of exactly 0 is treated as no text, unlike the alpha test used for
    // backgrounds.
    if (colour == 0 || !font)
        return;
    const GP::Point shift =
        style->pointValue(ResolvedStyle::eTextDisplacement, widget.styleStates())
            .value_or(GP::Point{});
    auto text = [&](const Rect& rect, const std::string& t, std::uint32_t flags) {
        tOp draw = op(tOp::eText, clip, rect.offset(shift.x, shift.y), colour);
        draw.font = font;
        draw.text = t;
        draw.flags = flags;
        // Empty strings record no operation, so labels with "" text add nothing.
        if (!t.empty())
            m_ops.push_back(draw);
    };
    const auto& m = widget.margins();
    const Rect inner =
        at(widget, m.left, m.top, widget.width() - m.right, widget.height() - m.bottom);
    // Only these three widget types record text, tried in this order; any other widget records
    // none.
    if (const auto* label = dynamic_cast<const Label*>(&widget))
        text(inner, label->text(), TextPainter::alignmentOf(widget));
    else if (const auto* button = dynamic_cast<const Button*>(&widget))
        text(inner, button->text(), TextPainter::alignmentOf(widget));
    else if (const auto* multiline = dynamic_cast<const MultilineLabel*>(&widget))
        for (const auto& line : multiline->paintedLines(1.0f))
            text(at(widget, line.band.left, line.band.top, line.band.right, line.band.bottom),
                 line.text, multiline->horizontalAlignment() | UIA::Font::kAlignTop);
}

void DirectDrawing::draw(UIA::Picture& target) const {
    UIA::PictureCombiner<UIA::PictureCombinerFunctors::CopySource> copy(target);
    for (const tOp& op : m_ops) {
        // Every operation carries its own widget's clip, so the clip is set again before each one.
        target.setClipRect(op.clip);
        switch (op.kind) {
        case tOp::eFill:
            target.fillRect(op.rect, op.colour);
            break;
        case tOp::eOutline:
            target.drawRect(op.rect, op.colour);
            break;
        case tOp::ePicture:
            copy.drawPictureInRect(op.rect, *op.picture, op.frame);
            break;
        case tOp::eText:
            op.font->drawText(target, op.rect, op.text, op.colour, op.flags, 0);
            break;
        }
    }
    // Turning clipping off keeps later drawing into the target from being cut to the last
    // operation's clip.
    target.setClipping(false);
}

} // namespace Lumo::Bench
