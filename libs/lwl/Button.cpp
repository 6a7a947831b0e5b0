/*
 * Turns a button's mouse, key and timer events into its signals. One timer serves both the hover
 * delay and auto-repeat. Entering arms it with the hover delay, and a left press or double-click
 * press re-arms it with the first repeat delay. Release, click or leaving sets it to 0. onTimer
 * fires a pending hover first; otherwise it emits autoRepeat and re-arms with the repeat interval.
 * A double click is remembered, so the click that follows it reports a double click.
 */
#include "lwl/Button.h"

#include "lwl/Pane.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

namespace Lumo::Lwl {
namespace {

constexpr std::uint32_t kLeft = UIA::tMouseButtonEvent::eLeft;
constexpr std::uint32_t kRight = UIA::tMouseButtonEvent::eRight;
// Return, once the modifier bits and the numeric-pad bit are dropped.
constexpr std::uint32_t kReturnKey = 5;
constexpr std::uint32_t kKeyCodeBits = 0x1FFFF;
constexpr std::uint32_t kModifierBits = 0xFF000000;

} // namespace

void Button::initialise(const std::string& text, const std::optional<std::string>& styleClass) {
    setFlag(kRepaintOnHover, true);
    installTextPaintHook();
    requestUpdate();
    Widget::initialise(styleClass);
    setText(text);
}

InternedName Button::typeName() const {
    static const InternedName name("Button");
    return name;
}

std::int32_t Button::firstRepeatDelay() const {
    // Without a pane, the pane's default delays apply.
    return pane() ? pane()->firstRepeatDelay() : Pane::kFirstRepeatDelay;
}

std::int32_t Button::repeatInterval() const {
    return pane() ? pane()->repeatInterval() : Pane::kRepeatInterval;
}

void Button::fireHoverHold() {
    // Clearing the flag first makes hoverHold fire at most once per hover, so onTimer cannot fire
    // it again.
    if (!m_hoverPending)
        return;
    m_hoverPending = false;
    hoverHold();
}

bool Button::onMouseEvent(std::uint32_t code, const UIA::MouseEventData& data) {
    // A connected function may drop the last owner of the button.
    const std::shared_ptr<Widget> keep = weak_from_this().lock();
    // Codes are an event kind plus a button, so each case matches one kind for one button; any
    // other code returns false, leaving the event unhandled.
    switch (code) {
    case kMouseEntered:
        entered();
        // A delay of 0 or less never arms the hover timer.
        if (m_hoverDelay > 0) {
            m_hoverPending = true;
            setTimer(m_hoverDelay);
        }
        return true;
    case kMouseLeft:
        exited();
        m_doubleClickSeen = false;
        if (m_hoverPending) {
            m_hoverPending = false;
            setTimer(0);
        }
        return true;
    case kMousePress + kLeft: {
        m_doubleClickSeen = false;
        fireHoverHold();
        setTimer(firstRepeatDelay());
        const tSignalData signal{data.modifiers, true, false};
        pressed(&signal, data.point);
        return true;
    }
    case kMouseRelease + kLeft:
        fireHoverHold();
        setTimer(0);
        m_doubleClickSeen = false;
        released();
        return true;
    case kMouseClick + kLeft: {
        fireHoverHold();
        setTimer(0);
        // m_doubleClickSeen is set by the preceding double-click press and cleared right after, so
        // only that one click carries it.
        const tSignalData signal{data.modifiers, true, m_doubleClickSeen};
        clicked(&signal);
        m_doubleClickSeen = false;
        return true;
    }
    case kMouseClick + kRight:
        rightClicked(&data);
        return true;
    case kMouseDoubleClick + kLeft: {
        m_doubleClickSeen = true;
        fireHoverHold();
        setTimer(firstRepeatDelay());
        const tSignalData signal{data.modifiers, true, true};
        pressed(&signal, data.point);
        if (m_doubleClickSignal)
            doubleClicked(&signal);
        else
            clicked(&signal);
        return true;
    }
    default:
        return false;
    }
}

bool Button::onKey(std::uint32_t code, const void* data) {
    if (code != UIA::Events::kKeyDown || !data)
        return false;
    const auto& key = *static_cast<const UIA::tKeyEvent*>(data);
    // The modifier bits are masked off first, so Return held with modifiers still matches.
    if ((key.keyCode & kKeyCodeBits) != kReturnKey)
        return false;
    const tSignalData signal{key.keyCode & kModifierBits, key.firstPress != 0, false};
    const std::shared_ptr<Widget> keep = weak_from_this().lock();
    // In key mode 0, Return is still consumed but emits nothing.
    if (m_keyMode == eKeyClicks)
        clicked(&signal);
    else if (m_keyMode == eKeyDoubleClicks)
        doubleClicked(&signal);
    return true;
}

void Button::onTimer() {
    const std::shared_ptr<Widget> keep = weak_from_this().lock();
    // While a hover is pending, the tick belongs to it: it fires hoverHold and the timer is not
    // re-armed here.
    if (m_hoverPending) {
        m_hoverPending = false;
        hoverHold();
        return;
    }
    autoRepeat();
    // The timer is re-armed on each tick, so repeats go on at the interval until a release or
    // click sets it to 0.
    setTimer(repeatInterval());
}

} // namespace Lumo::Lwl
