// Pane: the tree it holds, the update pass, painting and timers.
#include "lwl/Pane.h"

#include "lwl/BackgroundDrawingCanvas.h"
#include "lwl/ManagerContainer.h"
#include "lwl/PaintContext.h"
#include "lwl/TextClipboard.h"
#include "lwl/Widget.h"
#include "lwl/style/StyleSheet.h"

#include <algorithm>

namespace Lumo::Lwl {

Pane::Pane() = default;

// Detaches the root's subtree and each overlay's subtree from the pane before the pane's members
// are destroyed.
Pane::~Pane() {
    if (m_root)
        m_root->setPaneRecursive(nullptr);
    for (const auto& overlay : m_overlays)
        overlay->setPaneRecursive(nullptr);
}

// Takes the widget out of its old parent and binds its whole subtree to this pane. Every widget in
// the subtree drops its styles and is flagged out of date, so the next update pass reads them
// again from this pane's style sheet. The geometry flag and the layout request make that pass lay
// the widget out.
void Pane::takeIntoPane(Widget& widget, const std::string* id) {
    if (Widget* parent = widget.parent())
        parent->removeChild(widget);
    if (id)
        widget.m_id = InternedName(*id);
    widget.forEachInSubtree([](Widget& w) {
        w.forgetStyles();
        w.m_flags |= Widget::kStyleOutOfDate;
    });
    widget.setPaneRecursive(this);
    widget.m_geometryChanged = true;
    requestUpdate(kLayoutNeeded);
}

// The whole pane is damaged before the swap, so the old root's area is repainted even when the new
// root is null. With a null root the pane is left empty.
void Pane::setRootWidget(std::shared_ptr<Widget> root, const std::string& id) {
    addDamage({0, 0, m_size.x, m_size.y});
    if (m_root)
        m_root->setPaneRecursive(nullptr);
    m_root = std::move(root);
    if (!m_root)
        return;
    takeIntoPane(*m_root, &id);
    m_root->setSize(m_size.x, m_size.y);
}

// The last overlay in the vector is painted last and hit-tested first, so erasing an existing
// entry and pushing it back raises it to the top. Its repaint shows it above the others. Only a
// new overlay goes through takeIntoPane. Null, or the root itself, is ignored.
void Pane::addOverlay(std::shared_ptr<Widget> overlay, const std::string* id) {
    if (!overlay || overlay == m_root)
        return;
    auto it = std::find(m_overlays.begin(), m_overlays.end(), overlay);
    if (it != m_overlays.end()) {
        m_overlays.erase(it);
        if (id)
            overlay->m_id = InternedName(*id);
        overlay->repaint();
    } else {
        takeIntoPane(*overlay, id);
    }
    m_overlays.push_back(std::move(overlay));
}

// keep holds a reference so the widget outlives the erase until it has been detached. It is
// repainted first, while it is still in the pane, so its area is damaged.
void Pane::removeOverlay(Widget& overlay) {
    auto it = std::find_if(m_overlays.begin(), m_overlays.end(),
                           [&](const auto& owned) { return owned.get() == &overlay; });
    if (it == m_overlays.end())
        return;
    std::shared_ptr<Widget> keep = *it;
    overlay.repaint();
    m_overlays.erase(it);
    overlay.setPaneRecursive(nullptr);
}

// An unchanged size does nothing. Otherwise the root takes the new size, the whole pane is damaged
// and a layout pass is requested.
void Pane::setSize(GP::Point size) {
    if (size == m_size)
        return;
    m_size = size;
    if (m_root)
        m_root->setSize(size.x, size.y);
    addDamage({0, 0, size.x, size.y});
    requestUpdate(kLayoutNeeded);
}

// A scale of zero or below is ignored and the old scale stays.
void Pane::setScale(float scale) {
    if (scale > 0.0f)
        m_scale = scale;
}

// Only the root's subtree forgets its styles here. Resetting the stored generation makes the next
// followStyleSheet compare it against the new sheet's generation.
void Pane::setStyleSheet(StyleSheet* sheet) {
    if (sheet == m_styleSheet)
        return;
    auto forget = [](Widget& w) {
        w.forgetStyles();
        w.m_flags |= Widget::kStyleOutOfDate;
    };
    if (m_root)
        m_root->forEachInSubtree(forget);
    m_styleSheet = sheet;
    m_styleGeneration = 0;
    requestUpdate(kLayoutNeeded);
}

// --- Requests from widgets ------------------------------------------------------

void Pane::requestUpdate(std::uint32_t bits) {
    // fetch_or accumulates the bits of any number of requests, and update() takes them all at once
    // with exchange.
    m_request.fetch_or(bits, std::memory_order_acq_rel);
}

// The rectangle is cut to the pane's bounds. A rectangle wholly outside them adds nothing and
// requests no repaint.
void Pane::addDamage(const GP::Rect& rect) {
    const GP::Rect r = rect.intersection({0, 0, m_size.x, m_size.y});
    if (r.isEmpty())
        return;
    m_damage.addRect(r);
    requestUpdate(kRepaintNeeded);
}

// Both the widget losing focus and the widget gaining it repaint, so each can redraw its focus
// look.
void Pane::setFocusWidget(Widget* widget) {
    if (widget == m_focus)
        return;
    if (m_focus)
        m_focus->repaint();
    m_focus = widget;
    if (m_focus)
        m_focus->repaint();
}

void Pane::setInputWidget(Widget* widget) {
    if (widget == m_input)
        return;
    if (m_input)
        m_input->repaint();
    m_input = widget;
    if (m_input)
        m_input->repaint();
}

// Walks from the focus widget up through its parents, so an ancestor of the focus counts as
// holding it.
bool Pane::holdsFocus(const Widget& widget) const {
    for (const Widget* w = m_focus; w; w = w->parent())
        if (w == &widget)
            return true;
    return false;
}

// Clearing the pressed widget also drops its held buttons and the double-click flag, so a later
// release is not delivered on its behalf.
void Pane::releasePointers(Widget& widget) {
    if (m_hover == &widget)
        m_hover = nullptr;
    if (m_pressed == &widget) {
        m_pressed = nullptr;
        m_pressedButtons.clear();
        m_doubleClick = false;
    }
    if (m_focus == &widget)
        m_focus = nullptr;
    if (m_input == &widget)
        m_input = nullptr;
}

// Also drops the widget's timer and any entry still waiting in m_due, so tick() does not call
// onTimer on it.
void Pane::forgetWidget(Widget& widget) {
    releasePointers(widget);
    m_timers.erase(&widget);
    std::erase(m_due, &widget);
}

void Pane::setClipboardText(const std::string& text) {
    TextClipboard::setText(text);
}

std::string Pane::clipboardText() {
    return TextClipboard::text();
}

// Tokens start at 1 and only grow, so within one pane a token names a single hook.
int Pane::addHoverHook(tHoverHook hook) {
    const int token = m_nextHoverToken++;
    m_hoverHooks.emplace_back(token, std::move(hook));
    return token;
}

// An unknown token removes nothing.
void Pane::removeHoverHook(int token) {
    std::erase_if(m_hoverHooks, [token](const auto& entry) { return entry.first == token; });
}

// --- Update pass ----------------------------------------------------------------

void Pane::followStyleSheet() {
    // With no sheet of its own the pane follows the manager's default sheet. When there is no
    // sheet at all, or the generation is unchanged, nothing happens. Otherwise every widget of the
    // root and of the overlays is marked out of date and layout is requested.
    StyleSheet* sheet = m_styleSheet;
    if (!sheet)
        if (ManagerContainer* manager = ManagerContainer::instance())
            sheet = &manager->defaultStyleSheet();
    if (!sheet || sheet->generation() == m_styleGeneration)
        return;
    // A new rule set: every widget reads its style again.
    m_styleGeneration = sheet->generation();
    auto outOfDate = [](Widget& w) { w.m_flags |= Widget::kStyleOutOfDate; };
    if (m_root)
        m_root->forEachInSubtree(outOfDate);
    for (const auto& overlay : m_overlays)
        overlay->forEachInSubtree(outOfDate);
    requestUpdate(kLayoutNeeded);
}

// Each top-level widget is updated against the whole pane rectangle.
void Pane::updateWidget(Widget& widget) {
    widget.updateTree({0, 0, m_size.x, m_size.y}, false);
}

void Pane::update() {
    followStyleSheet();
    // exchange takes the request word and clears it. Requests made during a run set bits that the
    // exchange at the end of that run picks up. The loop goes on only while the layout bit is set,
    // for at most kMaxUpdateRuns runs. A repaint bit alone starts no run.
    std::uint32_t word = m_request.exchange(0, std::memory_order_acq_rel);
    for (int run = 0; run < kMaxUpdateRuns && (word & kLayoutNeeded); ++run) {
        // Held here: a widget's hook may replace the root or the overlays.
        std::shared_ptr<Widget> root = m_root;
        if (root)
            updateWidget(*root);
        // The overlay vector is copied so that overlays added or removed by a widget's hook do not
        // disturb this loop.
        std::vector<std::shared_ptr<Widget>> overlays = m_overlays;
        for (const auto& overlay : overlays)
            updateWidget(*overlay);
        word = m_request.exchange(0, std::memory_order_acq_rel);
    }
    if (!m_damage.isEmpty()) {
        GP::Region damage;
        // The swap empties m_damage before repaint(), so damage reported during that call starts a
        // new region.
        std::swap(damage, m_damage);
        repaint(damage);
    }
}

void Pane::repaint(const GP::Region& region) {
    // By default, damage is united into the pending region until it is painted and cleared.
    m_pendingDamage.unite(m_pendingDamage, region);
}

void Pane::paint(BackgroundDrawingCanvas& canvas, const GP::Region& region) {
    // The canvas takes the pane's scale even when the region is empty.
    canvas.setScale(m_scale);
    if (region.isEmpty())
        return;
    PaintContext context(canvas, region);
    std::shared_ptr<Widget> root = m_root;
    // The root is painted first and the overlays after it, in vector order, so later overlays
    // cover earlier ones. Widgets whose clip rectangle misses the region are skipped.
    if (root && context.meets(root->clipRect()))
        root->paintTree(context);
    std::vector<std::shared_ptr<Widget>> overlays = m_overlays;
    for (const auto& overlay : overlays)
        if (context.meets(overlay->clipRect()))
            overlay->paintTree(context);
}

// --- Timers ---------------------------------------------------------------------

void Pane::setTimer(Widget& widget, std::int32_t ticks) {
    // A count of zero or less cancels the widget's timer.
    if (ticks > 0)
        m_timers[&widget] = ticks;
    else
        m_timers.erase(&widget);
}

std::int32_t Pane::timerCount(const Widget& widget) const {
    // The map's key is a non-const pointer, hence the const_cast. A widget with no timer reports
    // 0.
    auto it = m_timers.find(const_cast<Widget*>(&widget));
    return it == m_timers.end() ? 0 : it->second;
}

// Counts go down only for widgets that are effectively shown, so a hidden widget's timer waits. A
// timer is one-shot. For example, with setTimer(w, 2) the first tick leaves 1; the second tick
// reaches 0, erases the entry and calls w->onTimer(), which may set the timer again.
void Pane::tick() {
    m_due.clear();
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        std::int32_t& count = it->second;
        if (count > 0 && it->first->isEffectivelyShown() && --count == 0)
            m_due.push_back(it->first);
        if (count <= 0)
            it = m_timers.erase(it);
        else
            ++it;
    }
    // A timer handler may destroy other widgets: forgetWidget takes them
    // off this list.
    while (!m_due.empty()) {
        // The entry is removed before the call. A handler that destroys a later widget removes
        // that widget from m_due through forgetWidget. A timer set inside a handler goes to
        // m_timers, not to this list.
        Widget* widget = m_due.front();
        m_due.erase(m_due.begin());
        widget->onTimer();
    }
}

} // namespace Lumo::Lwl
