// Widget: painting a subtree and finding the widget under a point.
#include "lwl/BackgroundDrawingCanvas.h"
#include "lwl/PaintContext.h"
#include "lwl/Widget.h"

namespace Lumo::Lwl {
namespace {

// Half-open: the right and bottom edges lie outside.
bool contains(const GP::Rect& rect, GP::Point point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

// The canvas state is saved and restored around each paint, so anything beginWidget or paint sets
// does not reach siblings. Nothing is drawn when beginWidget refuses.
void paintIn(Widget& widget, PaintContext& context, PaintContext::eMode mode) {
    BackgroundDrawingCanvas& canvas = context.canvas();
    canvas.save();
    if (context.beginWidget(widget, mode))
        widget.paint(context);
    canvas.restore();
}

} // namespace

void Widget::paintTree(PaintContext& context) {
    // Children of a widget that is hidden, has an empty clip or does not paint are skipped too.
    if (m_clip.isEmpty() || !isEffectivelyShown() || !(m_flags & kPaints))
        return;
    // With both paint flags set, the widget draws twice, once in each mode, around its children.
    if (m_flags & kPaintBeforeChildren)
        paintIn(*this, context, PaintContext::eNormal);
    if (!m_paintOrderValid)
        rebuildPaintOrder();
    for (Widget* child : m_paintOrder)
        if (!child->m_floating && context.meets(child->m_clip))
            child->paintTree(context);
    if (m_flags & kPaintAfterChildren)
        paintIn(*this, context, PaintContext::eForeground);
}

Widget* Widget::hitTest(GP::Point point, std::uint32_t code, const void* data) {
    // A hidden, detached, non-painting or disabled widget hides its whole subtree from the mouse.
    if (!isEffectivelyShown() || !hasFlags(kPaints | kAttached) || !isEffectivelyEnabled())
        return nullptr;
    const bool inside = contains(m_clip, point);
    // Asked even when the point lies outside, so a widget can take events beyond its clip.
    if (interceptsMouse(inside, code, data))
        return this;
    if (!inside)
        return nullptr;
    // The bounds of the children's region are a quick test before the children are tried one by
    // one.
    if (contains(m_childRegion.bounds(), point)) {
        if (!m_paintOrderValid)
            rebuildPaintOrder();
        // Reverse paint order tries the topmost child first. A point on no child lands on this
        // widget.
        for (auto it = m_paintOrder.rbegin(); it != m_paintOrder.rend(); ++it)
            if (!(*it)->m_floating)
                if (Widget* hit = (*it)->hitTest(point, code, data))
                    return hit;
    }
    return this;
}

} // namespace Lumo::Lwl
