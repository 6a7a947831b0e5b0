#pragma once
// The home of a widget tree: one root widget (and overlays above it) bound
// to one drawing surface. The pane runs the update pass that attaches
// widgets, applies their styles, lays them out and collects the damage;
// paints the damaged region; routes mouse and keyboard events to the
// widgets; and counts the widgets' timers down on each tick.
//
// Widgets ask for work through the update-request word; the window calls
// update() on its 40 ms tick (and before painting). Damage found by the
// update pass goes to repaint(), which a windowing pane turns into the
// window's invalidation; the window then hands the region back to paint().
//
// Drags: a drag moving over the window (kDragOver) is offered to the widget
// under the pointer and then to its ancestors until one takes it; the drop
// and the leave go from the window layer straight to the widget that took
// it. Each mouse event reaches a widget's drag detection (DragDropSource)
// before onMouseEvent; a move that starts a drag goes no further, and the
// press ends when the drag has taken the release (kCaptureLost).
#include "gp/Point.h"
#include "gp/region/Region.h"
#include "uia/loop/MouseEventData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::UIA {
class WindowBase;
struct tDragOverEvent;
} // namespace Lumo::UIA

namespace Lumo::Lwl {

class BackgroundDrawingCanvas;
class StyleSheet;
class Widget;

class Pane {
public:
    // Bits of the update-request word.
    static constexpr std::uint32_t kRepaintNeeded = 0x1;
    static constexpr std::uint32_t kLayoutNeeded = 0x2;
    // An update pass repeats while widgets ask again, at most this often.
    static constexpr int kMaxUpdateRuns = 5;
    // Auto-repeat timing of held buttons, in ticks.
    static constexpr std::int32_t kFirstRepeatDelay = 5;
    static constexpr std::int32_t kRepeatInterval = 1;
    // Wheel delta of one notch.
    static constexpr std::int32_t kWheelNotch = 120;

    using tHoverHook = std::function<void(Widget* previous, Widget* current)>;

    Pane();
    virtual ~Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    // Replaces the root (the previous one leaves the pane) and gives it the
    // id and the pane's size.
    void setRootWidget(std::shared_ptr<Widget> root, const std::string& id);
    Widget* rootWidget() const { return m_root.get(); }
    // An overlay is painted above the root and hit first; adding one that is
    // there already moves it to the top. The id, when given, becomes the
    // overlay's id.
    void addOverlay(std::shared_ptr<Widget> overlay, const std::string* id = nullptr);
    void removeOverlay(Widget& overlay);
    const std::vector<std::shared_ptr<Widget>>& overlays() const { return m_overlays; }

    void setSize(GP::Point size);
    GP::Point size() const { return m_size; }
    // The scale from pane coordinates to the canvas (the window's
    // back-buffer scale).
    void setScale(float scale);
    float scale() const { return m_scale; }
    // The pane's own style sheet; null uses the toolkit's default one.
    void setStyleSheet(StyleSheet* sheet);
    StyleSheet* styleSheet() const { return m_styleSheet; }

    // The update pass; the damage it finds goes to repaint().
    void update();
    bool isUpdateRequested() const { return m_request.load(std::memory_order_acquire) != 0; }
    // Paints the root and the overlays into the canvas, limited to the
    // region (canvas pixels).
    void paint(BackgroundDrawingCanvas& canvas, const GP::Region& region);
    // Routes a window event (mouse 1000 to 1006, keys 1100 to 1199, a drag
    // moving over the window 1300, the end of the mouse capture 1000007);
    // true when a widget handled it.
    bool dispatch(std::uint32_t type, void* data);
    // The widget that takes a window event at the point (pane coordinates):
    // overlays from the topmost, then the root; code and data are the
    // event's, for the widgets' interceptsMouse. Null over no widget.
    Widget* widgetAt(GP::Point point, std::uint32_t code = 0, const void* data = nullptr);
    // One pane tick: counts the widget timers down.
    void tick();

    Widget* hoverWidget() const { return m_hover; }
    Widget* pressedWidget() const { return m_pressed; }
    bool isButtonHeld() const { return !m_pressedButtons.empty(); }
    Widget* focusWidget() const { return m_focus; }
    Widget* inputWidget() const { return m_input; }
    void setFocusWidget(Widget* widget);
    void setInputWidget(Widget* widget);
    // Whether the window is active (keys reach the focus widget only then).
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    std::int32_t firstRepeatDelay() const { return kFirstRepeatDelay; }
    std::int32_t repeatInterval() const { return kRepeatInterval; }
    int addHoverHook(tHoverHook hook);
    void removeHoverHook(int token);

    // Text on the clipboard (TextClipboard.h by default).
    virtual void setClipboardText(const std::string& text);
    virtual std::string clipboardText();
    // The mouse cursor (an index of the window layer's cursor table).
    virtual void setCursor(int /*index*/) {}
    // The platform window the pane is bound to (the source window of its
    // widgets' drags); none for a pane of its own.
    virtual UIA::WindowBase* platformWindow() const { return nullptr; }

    // --- Called by widgets ---------------------------------------------------
    void requestUpdate(std::uint32_t bits);
    void addDamage(const GP::Rect& rect);
    void setTimer(Widget& widget, std::int32_t ticks);
    std::int32_t timerCount(const Widget& widget) const;
    // The widget leaves the pane: its timer, and every pointer of the pane
    // to it, go.
    void forgetWidget(Widget& widget);
    // The pane stops pointing at the widget (hover, press, focus, input);
    // for a widget that is hidden and keeps its timer.
    void releasePointers(Widget& widget);
    // Whether the widget or one of its descendants is the focus widget.
    bool holdsFocus(const Widget& widget) const;

    // Damage handed over by update passes and not painted yet (a pane
    // without a window keeps it here).
    const GP::Region& pendingDamage() const { return m_pendingDamage; }
    void clearPendingDamage() { m_pendingDamage.clear(); }

protected:
    // Where the damage of an update pass goes; by default it is kept in
    // pendingDamage().
    virtual void repaint(const GP::Region& region);

private:
    // Routing (PaneEvents.cpp).
    Widget* hitTest(GP::Point point, std::uint32_t code, const void* data);
    bool onButton(const void* data);
    bool onMove(std::uint32_t type, const void* data);
    bool onWheel(const void* data);
    bool onKey(std::uint32_t type, void* data);
    // Drags (PaneDragDrop.cpp).
    bool onDragOver(UIA::tDragOverEvent& record);
    void onCaptureLost();
    // The press ends without a release from the window: the pressed widget
    // gets the release of each held button (no click).
    void endPress();
    // Offers the window event behind a widget-level code to the widget's
    // drag detection; true when that started a drag (over by now).
    bool handOffToDrag(Widget& widget, std::uint32_t code, GP::Point local, std::uint32_t modifiers,
                       std::uint32_t button, std::uint32_t kind);
    void setHover(Widget* widget, GP::Point point, std::uint32_t modifiers);
    void tellHoverHooks(Widget* previous, Widget* current);
    bool deliver(Widget* widget, std::uint32_t code, GP::Point point, std::uint32_t modifiers,
                 std::uint32_t button = 0, std::uint32_t kind = 0);
    void updateWidget(Widget& widget);
    void followStyleSheet();
    void takeIntoPane(Widget& widget, const std::string* id);

    std::shared_ptr<Widget> m_root;
    std::vector<std::shared_ptr<Widget>> m_overlays;
    GP::Point m_size;
    std::atomic<std::uint32_t> m_request{0};
    Widget* m_hover = nullptr;
    Widget* m_pressed = nullptr;
    std::vector<std::uint32_t> m_pressedButtons;
    bool m_doubleClick = false;
    // The last pointer position of a mouse event.
    GP::Point m_pointer;
    // Drags started from the widgets' drag detection, and how many of them
    // run now; a capture lost while one runs ends the press once it is over.
    std::uint64_t m_dragsStarted = 0;
    int m_dragsRunning = 0;
    bool m_pressEndedInDrag = false;
    Widget* m_focus = nullptr;
    Widget* m_input = nullptr;
    bool m_active = false;
    double m_wheelRemainder[2] = {0.0, 0.0};
    GP::Region m_damage;
    GP::Region m_pendingDamage;
    float m_scale = 1.0f;
    StyleSheet* m_styleSheet = nullptr;
    std::uint64_t m_styleGeneration = 0;
    std::map<Widget*, std::int32_t> m_timers;
    // Widgets whose timer ran out in the current tick, not yet called.
    std::vector<Widget*> m_due;
    std::vector<std::pair<int, tHoverHook>> m_hoverHooks;
    int m_nextHoverToken = 1;
};

} // namespace Lumo::Lwl
