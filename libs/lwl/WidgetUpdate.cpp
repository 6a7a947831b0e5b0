// Widget: its part of the pane's update pass. A shown widget is attached,
// takes its inherited flags, applies its style when it is out of date,
// recomputes its absolute position when it or its parent moved, lays out
// its children when asked, derives its clip rectangle, damages what changed
// and passes the children's clip rectangle on. A hidden widget leaves the
// pane's attention (focus, hover, press) with its whole subtree.
#include "lwl/Pane.h"
#include "lwl/Widget.h"

#include <algorithm>
#include <utility>

namespace Lumo::Lwl {

GP::Rect Widget::absoluteRect() const {
    return {m_absolute.x, m_absolute.y, m_absolute.x + m_size.x, m_absolute.y + m_size.y};
}

void Widget::updateTree(const GP::Rect& parentClip, bool parentRecomputed) {
    if (!(m_flags & kShown)) {
        if (m_flags & kAttached)
            detachFromPane();
        rebuildChildRegion();
        return;
    }
    if (!(m_flags & kAttached))
        attachTo(*m_pane);
    deriveParentFlags();
    if (m_flags & kStyleOutOfDate)
        updateStyle();
    if (!m_paintOrderValid)
        rebuildPaintOrder();

    const bool geometry = std::exchange(m_geometryChanged, false);
    const bool recompute = geometry || parentRecomputed;
    if (recompute) {
        m_absolute = m_position;
        if (m_parent)
            m_absolute = {m_parent->m_absolute.x + m_parent->m_margins.left + m_position.x,
                          m_parent->m_absolute.y + m_parent->m_margins.top + m_position.y};
        m_flags |= kPositionRecomputed;
    }
    applyTimerToPane();
    if (std::exchange(m_layoutRequested, false) || geometry) {
        // Children are laid out with their styles known (sizes, fixed
        // positions), not with what they had before.
        for (const auto& child : m_children) {
            if (!(child->m_flags & kShown))
                continue;
            if (!(child->m_flags & kAttached))
                child->attachTo(*m_pane);
            child->deriveParentFlags();
            if (child->m_flags & kStyleOutOfDate)
                child->updateStyle();
        }
        layoutChildren();
    }

    // What the widget shows moved or changed: the old and the new visible
    // area are repainted.
    const GP::Rect clip = parentClip.intersection(absoluteRect());
    if (m_flags & kPaints) {
        if (geometry || !(clip == m_clip)) {
            addDamage(m_clip);
            addDamage(clip);
        }
    }
    m_clip = clip.isEmpty() ? GP::Rect{} : clip;

    const GP::Rect content{m_absolute.x + m_margins.left, m_absolute.y + m_margins.top,
                           m_absolute.x + m_size.x - m_margins.right,
                           m_absolute.y + m_size.y - m_margins.bottom};
    const GP::Rect childClip = m_clip.intersection(content);
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // A child's handler may change the list; hold the child meanwhile.
        std::shared_ptr<Widget> child = m_children[i];
        child->updateTree(childClip, recompute);
    }
    onLayout();
    m_flags &= ~kPositionRecomputed;
    rebuildChildRegion();
}

void Widget::attachTo(Pane& pane) {
    m_pane = &pane;
    deriveParentFlags();
    m_flags |= kAttached;
    m_geometryChanged = true;
    onPaneChanged(true);
    onAttachedChanged(true);
}

void Widget::detachFromPane() {
    if (m_pane) {
        if (m_pane->holdsFocus(*this))
            m_pane->setFocusWidget(nullptr);
        m_pane->releasePointers(*this);
    }
    m_flags &= ~kAttached;
    m_clip = {};
    onPaneChanged(false);
    onAttachedChanged(false);
    for (const auto& child : m_children) {
        // Hidden with this widget: its timers wait, like this one's.
        child->m_flags &= ~kParentShown;
        if (child->m_flags & kAttached)
            child->detachFromPane();
    }
}

void Widget::rebuildPaintOrder() {
    m_paintOrder.clear();
    for (const auto& child : m_children)
        m_paintOrder.push_back(child.get());
    std::stable_sort(m_paintOrder.begin(), m_paintOrder.end(),
                     [](const Widget* a, const Widget* b) { return a->m_zIndex < b->m_zIndex; });
    m_paintOrderValid = true;
}

void Widget::rebuildChildRegion() {
    m_childRegion.clear();
    GP::Region area;
    for (const auto& child : m_children)
        if (child->hitRegion(area))
            m_childRegion.unite(m_childRegion, area);
}

} // namespace Lumo::Lwl
