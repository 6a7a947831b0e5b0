// Widget: the tree, flags and requests.
#include "lwl/Widget.h"

#include "lwl/ManagerContainer.h"
#include "lwl/Pane.h"
#include "lwl/style/StyleNames.h"
#include "lwl/style/StyleSheet.h"

#include <algorithm>

namespace Lumo::Lwl {

Widget::Widget() = default;

Widget::~Widget() {
    // Only a child that still names this widget as its parent is reset, so a child kept alive by
    // another owner holds no pointer to a freed parent.
    for (const auto& child : m_children)
        if (child->m_parent == this)
            child->m_parent = nullptr;
    // The pane drops its timers and its pointers to this widget before the memory goes.
    if (m_pane)
        m_pane->forgetWidget(*this);
    forgetStyles();
}

const std::string* Widget::ownAttribute(InternedName name) const {
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? nullptr : &it->second;
}

// Builds a mask with one bit per StyleNames state index. For example, an enabled widget under the
// pointer gives (1 << eEnabled) | (1 << eOver). The pane-dependent states (down, over, focus,
// input) exist only inside a pane, and down also needs the button still held.
std::uint32_t Widget::styleStates() const {
    std::uint32_t states = 0;
    if (isEffectivelyEnabled())
        states |= 1u << StyleNames::eEnabled;
    if (m_flags & kSelected)
        states |= 1u << StyleNames::eSelected;
    if (m_pane) {
        if (m_pane->pressedWidget() == this && m_pane->isButtonHeld())
            states |= 1u << StyleNames::eDown;
        if (m_pane->hoverWidget() == this)
            states |= 1u << StyleNames::eOver;
        if (m_pane->focusWidget() == this)
            states |= 1u << StyleNames::eFocus;
        if (m_pane->inputWidget() == this)
            states |= 1u << StyleNames::eInput;
    }
    if (isDormant())
        states |= 1u << StyleNames::eDormant;
    return states;
}

StyleSheet* Widget::paneStyleSheet() const {
    return m_pane ? m_pane->styleSheet() : nullptr;
}

void Widget::onWheel(const UIA::MouseEventData& data, int axis) {
    if (m_parent)
        m_parent->onWheel(data, axis);
}

bool Widget::hitRegion(GP::Region& out) const {
    // The region is cleared first, so a false result always leaves it empty.
    out.clear();
    if (!isEffectivelyShown() || m_clip.isEmpty())
        return false;
    out.setRect(m_clip);
    return true;
}

// --- Tree ---------------------------------------------------------------------

void Widget::addChild(std::shared_ptr<Widget> child, const std::string& id) {
    // A null child or the widget itself is ignored without notice.
    if (!child || child.get() == this)
        return;
    // Walks from this widget up to the root; adding any of those would make a cycle of shared
    // owners.
    for (const Widget* above = this; above; above = above->m_parent)
        if (above == child.get())
            return; // a widget cannot hold its own ancestor
    child->m_id = InternedName(id);
    // The local shared owner keeps the child alive while the old parent erases it and takes it out
    // of the old pane.
    if (Widget* previous = child->m_parent)
        previous->removeChild(*child);
    child->m_parent = this;
    // The new place changes which selectors match, so every widget of the subtree drops its cached
    // styles and waits for a style update.
    child->forEachInSubtree([](Widget& w) {
        w.forgetStyles();
        w.m_flags |= kStyleOutOfDate;
    });
    // The subtree's attachment itself happens in the pane's next update pass.
    child->setPaneRecursive(m_pane);
    child->m_geometryChanged = true;
    m_children.push_back(std::move(child));
    // The paint order is rebuilt lazily by the next paint or hit test.
    m_paintOrderValid = false;
    requestLayout();
    repaint();
}

void Widget::removeChild(Widget& child) {
    // A widget that is not a child here is left untouched.
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const auto& owned) { return owned.get() == &child; });
    if (it == m_children.end())
        return;
    // Kept alive until it has left the pane.
    std::shared_ptr<Widget> keep = *it;
    // The area the child covered at the last pass is damaged before it leaves, since afterwards it
    // has no pane to report to.
    if (child.isEffectivelyShown())
        addDamage(child.m_clip);
    m_children.erase(it);
    // The paint order holds plain pointers, so the entry goes with the owner.
    std::erase(m_paintOrder, &child);
    // The child leaves the pane while it still has its parent, then is cut loose.
    child.setPaneRecursive(nullptr);
    child.m_parent = nullptr;
    requestLayout();
    repaint();
}

void Widget::initialise(const std::optional<std::string>& styleClass) {
    if (styleClass)
        m_class = InternedName(*styleClass);
    m_minSize = {kDefaultMinimumSize, kDefaultMinimumSize};
    // Goes through setSize, so a maximum already set still limits it; with no maximum the size
    // becomes 18 × 18.
    setSize(m_minSize.x, m_minSize.y);
    forEachInSubtree([](Widget& w) {
        w.forgetStyles();
        w.m_flags |= kStyleOutOfDate;
    });
    requestUpdate();
}

void Widget::setStyleClass(const std::string& styleClass) {
    m_class = InternedName(styleClass);
    forgetStyles();
    markStyleOutOfDate();
}

void Widget::setAttribute(const std::string& name, const std::string& value) {
    // try_emplace adds only a new name. An existing name with the same value returns early, so
    // styles are marked out of date only on a real change.
    auto [it, inserted] = m_attributes.try_emplace(InternedName(name), value);
    if (!inserted) {
        if (it->second == value)
            return;
        it->second = value;
    }
    markStyleOutOfDate();
}

const std::string* Widget::attribute(const std::string& name) const {
    return ownAttribute(InternedName(name));
}

void Widget::setPaneRecursive(Pane* pane) {
    // An equal pane also ends the recursion, since the subtree below is taken to be there already.
    if (m_pane == pane)
        return;
    if (m_pane) {
        // Detach notifications go out only for a widget that was attached: first onPaneChanged,
        // then onAttachedChanged, both with false.
        if (m_flags & kAttached) {
            m_flags &= ~kAttached;
            onPaneChanged(false);
            onAttachedChanged(false);
        }
        // The old pane's remaining count is saved as pending, so applyTimerToPane can hand it to
        // the next pane. A count already pending is kept as is.
        if (!m_timerPending) {
            m_timerCount = m_pane->timerCount(*this);
            m_timerPending = m_timerCount > 0;
        }
        m_pane->forgetWidget(*this);
    }
    // Runs before m_pane changes, so the old pane's style sheet is the one told to forget.
    forgetStyles();
    m_pane = pane;
    m_flags |= kStyleOutOfDate;
    m_geometryChanged = true;
    // Children follow after this widget, in insertion order.
    for (const auto& child : m_children)
        child->setPaneRecursive(pane);
    if (m_pane)
        m_pane->requestUpdate(Pane::kLayoutNeeded);
}

void Widget::forEachInSubtree(const std::function<void(Widget&)>& visit) {
    // Pre-order: a widget is visited before its children.
    visit(*this);
    for (const auto& child : m_children)
        child->forEachInSubtree(visit);
}

void Widget::forgetStyles() {
    // Both caches are keyed by this widget's address; outside a pane only the manager's is
    // cleared.
    ManagerContainer* manager = ManagerContainer::instance();
    if (manager)
        manager->forgetWidget(*this);
    if (m_pane && m_pane->styleSheet())
        m_pane->styleSheet()->forgetWidget(*this);
}

void Widget::markStyleOutOfDate() {
    m_flags |= kStyleOutOfDate;
    if (m_pane)
        m_pane->requestUpdate(Pane::kLayoutNeeded);
}

// --- Flags --------------------------------------------------------------------

void Widget::setFlag(std::uint32_t bit, bool on) {
    // Works on any mask, so several bits can be set or cleared at once.
    m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
}

void Widget::deriveParentFlags() {
    // A root has no parent to derive from and keeps whatever parent bits it already has.
    if (!m_parent)
        return;
    setFlag(kParentShown, m_parent->isEffectivelyShown());
    setFlag(kParentEnabled, m_parent->isEffectivelyEnabled());
}

void Widget::setVisible(bool visible) {
    const bool wasShown = isEffectivelyShown();
    // The damage is taken while the old clip still counts as shown; after the flag changes,
    // repaint would skip it.
    if (wasShown && !visible)
        addDamage(m_clip);
    setFlag(kShown, visible);
    if (m_parent)
        setFlag(kParentShown, m_parent->isEffectivelyShown());
    // Layout is asked for only when the effective visibility changed. A root with no parent asks
    // the pane directly.
    if (wasShown != isEffectivelyShown()) {
        m_geometryChanged = true;
        if (m_parent)
            m_parent->requestLayout();
        else if (m_pane)
            m_pane->requestUpdate(Pane::kLayoutNeeded);
    }
}

void Widget::setEnabled(bool enabled) {
    // Returns early when the effective state already equals the request.
    if (enabled == isEffectivelyEnabled())
        return;
    setFlag(kEnabled, enabled);
    if (m_parent)
        setFlag(kParentEnabled, m_parent->isEffectivelyEnabled());
    // The subtree's inherited flag follows in the update pass; its look may
    // change with it, so all of it is repainted.
    requestUpdate();
}

void Widget::setSelected(bool selected) {
    if (selected == isSelected())
        return;
    setFlag(kSelected, selected);
    // Selection is a style state, so the look may change.
    repaint();
}

void Widget::setFloating(bool floating) {
    if (m_floating == floating)
        return;
    m_floating = floating;
    // A floating widget is left out of the parent's layout, so the parent arranges its children
    // again.
    if (m_parent)
        m_parent->requestLayout();
    requestUpdate();
}

void Widget::setFixedPosition(bool fixed) {
    if (fixed == hasFlags(kFixedPosition))
        return;
    setFlag(kFixedPosition, fixed);
    if (m_parent)
        m_parent->requestLayout();
}

// --- Requests -----------------------------------------------------------------

void Widget::requestUpdate() {
    // Unlike requestLayout, this marks the widget's own geometry, not its children's arrangement.
    m_geometryChanged = true;
    if (m_pane)
        m_pane->requestUpdate(Pane::kLayoutNeeded);
}

void Widget::requestLayout() {
    m_layoutRequested = true;
    if (m_pane)
        m_pane->requestUpdate(Pane::kLayoutNeeded);
}

void Widget::repaint() {
    // Only a shown, attached widget that paints can leave damage; the area is its clip from the
    // last pass.
    if (isEffectivelyShown() && hasFlags(kAttached | kPaints))
        addDamage(m_clip);
}

void Widget::addDamage(const GP::Rect& rect) {
    // Damage outside a pane, or of an empty rectangle, is dropped.
    if (m_pane && !rect.isEmpty())
        m_pane->addDamage(rect);
}

// --- Timers -------------------------------------------------------------------

void Widget::setTimer(std::int32_t ticks) {
    // Negative counts become 0, which cancels. Attached, the count goes to the pane at once;
    // otherwise it waits as pending.
    const std::int32_t n = std::max(ticks, 0);
    if (m_pane && (m_flags & kAttached)) {
        m_pane->setTimer(*this, n);
        m_timerPending = false;
    } else {
        m_timerCount = n;
        m_timerPending = true;
    }
}

std::int32_t Widget::timerCount() const {
    // A pending request wins over whatever the pane holds.
    if (m_timerPending)
        return m_timerCount;
    return m_pane ? m_pane->timerCount(*this) : 0;
}

void Widget::applyTimerToPane() {
    // Hands over a count stored while detached, once; the pending mark is cleared so it is not
    // applied again.
    if (m_pane && m_timerPending) {
        m_pane->setTimer(*this, m_timerCount);
        m_timerPending = false;
    }
}

} // namespace Lumo::Lwl
