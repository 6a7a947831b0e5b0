#pragma once
// A clickable text panel. Its look follows its states through the
// stylesheet (":down" while pressed, ":over" under the pointer, ":selected",
// ":focus", ":enabled"); it is repainted when the pointer enters or leaves
// it. What happens to it is reported through signals (Boost.Signals2, each
// guarded by its own mutex), emitted on the thread that handles the event.
//
// While the left button is held on it, autoRepeat comes after the pane's
// first repeat delay (5 ticks) and then at every repeat interval (1 tick),
// until the release or the click.
#include "gp/Point.h"
#include "lwl/ButtonImpl.h"
#include "lwl/TextPanel.h"
#include "uia/loop/MouseEventData.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Lumo::Lwl {

class Button : public TextPanel<Button> {
public:
    using tSignalData = ButtonImpl::tSignalData;
    // What Return does while the button takes keys.
    enum eKeyMode : std::int32_t { eKeyNothing = 0, eKeyClicks = 1, eKeyDoubleClicks = 2 };

    // Left button pressed (or pressed as a double click), at the point.
    boost::signals2::signal<void(const tSignalData*, const GP::Point&)> pressed;
    // Left click; a double click while the double-click signal is off;
    // Return in key mode 1.
    boost::signals2::signal<void(const tSignalData*)> clicked;
    // A double click while the double-click signal is on; Return in key mode 2.
    boost::signals2::signal<void(const tSignalData*)> doubleClicked;
    boost::signals2::signal<void()> entered;
    boost::signals2::signal<void(const UIA::MouseEventData*)> rightClicked;
    boost::signals2::signal<void()> autoRepeat;
    // The hover delay ran out (or was still running at a press, release or click).
    boost::signals2::signal<void()> hoverHold;
    boost::signals2::signal<void()> exited;
    boost::signals2::signal<void()> released;

    // Repainted on hover, text paint hook, then the class and the text.
    void initialise(const std::string& text,
                    const std::optional<std::string>& styleClass = std::nullopt);

    InternedName typeName() const override;
    bool onMouseEvent(std::uint32_t code, const UIA::MouseEventData& data) override;
    bool onKey(std::uint32_t code, const void* data) override;
    void onTimer() override;

    void setKeyMode(std::int32_t mode) { m_keyMode = mode; }
    std::int32_t keyMode() const { return m_keyMode; }
    // Ticks the pointer must rest on the button for hoverHold; 0 for never.
    void setHoverDelay(std::int32_t ticks) { m_hoverDelay = ticks; }
    void setDoubleClickSignal(bool on) { m_doubleClickSignal = on; }

private:
    void fireHoverHold();
    std::int32_t firstRepeatDelay() const;
    std::int32_t repeatInterval() const;

    std::int32_t m_keyMode = eKeyNothing;
    std::int32_t m_hoverDelay = 0;
    bool m_doubleClickSeen = false;
    bool m_hoverPending = false;
    bool m_doubleClickSignal = false;
};

} // namespace Lumo::Lwl
