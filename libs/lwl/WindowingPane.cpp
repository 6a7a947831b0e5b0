#include "lwl/WindowingPane.h"

#include "gp/Utf.h"
#include "lwl/BackgroundDrawingCanvas.h"
#include "uia/clipboard/Clipboard.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/DeviceContext.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowEvents.h"

#include <cmath>

namespace Lumo::Lwl {
namespace Events = UIA::Events;
namespace {

// Hands the text to the desktop's clipboard; false when it did not take it.
bool copyToDesktop(const std::string& text) {
    try {
        return UIA::Clipboard::copyText(text);
    } catch (const GP::ConversionError&) {
        // Other programs read the clipboard as UTF-8: they get the valid part.
        return UIA::Clipboard::copyText(GP::Utf::toUtf8Lenient(GP::Utf::toUtf16Lenient(text)));
    }
}

} // namespace

bool WindowingPane::handleWindowEvent(std::uint32_t type, void* data) {
    switch (type) {
    case Events::kTick:
        tick();
        update();
        return true;
    case Events::kPaint:
        paintWindow(data);
        return true;
    case Events::kWindowCreated:
    case Events::kSizeChanged:
        followWindowSize();
        return false;
    case Events::kScaleChanged:
        if (data)
            setScale(static_cast<UIA::tScaleEvent*>(data)->backBufferScale);
        return false;
    case Events::kDragOver:
        return dispatch(type, data);
    case Events::kCaptureLost:
        dispatch(type, data);
        return false;
    case Events::kActivated:
    case Events::kFocusGained:
        setActive(true);
        return false;
    case Events::kDeactivated:
    case Events::kFocusLost:
        setActive(false);
        return false;
    case Events::kMouseWheel: {
        // The wheel's position comes in device pixels.
        if (!data)
            return false;
        UIA::tWheelEvent e = *static_cast<UIA::tWheelEvent*>(data);
        const float s = m_window.impl() ? m_window.impl()->deviceScale() : 1.0f;
        e.x = static_cast<std::int32_t>(std::lround(e.x / s));
        e.y = static_cast<std::int32_t>(std::lround(e.y / s));
        return dispatch(type, &e);
    }
    default:
        if ((type >= Events::kMouseButton && type <= Events::kRawMouse) ||
            (type >= Events::kKeyDown && type <= 1199))
            return dispatch(type, data);
        return false;
    }
}

void WindowingPane::paintWindow(void* data) {
    auto* dc = static_cast<UIA::DeviceContext*>(data);
    if (!dc || !dc->target())
        return;
    // A paint may come before the first tick: the tree is brought up to
    // date first (what that changes is painted on a later turn).
    if (isUpdateRequested())
        update();
    BackgroundDrawingCanvas canvas(*dc->target(), dc->backBufferScale());
    setScale(dc->backBufferScale());
    paint(canvas, dc->paintRegion());
}

void WindowingPane::followWindowSize() {
    setSize(m_window.clientSize());
    if (m_window.impl())
        setScale(m_window.impl()->backBufferScale());
}

void WindowingPane::repaint(const GP::Region& region) {
    if (m_window.hasNativeWindow())
        m_window.invalidate(region);
    else
        Pane::repaint(region);
}

void WindowingPane::setCursor(int index) {
    m_window.setCursor(index);
}

void WindowingPane::setClipboardText(const std::string& text) {
    // Without the desktop's clipboard, text copied here can still be pasted
    // in the program.
    if (!m_window.hasNativeWindow() || !copyToDesktop(text))
        Pane::setClipboardText(text);
}

std::string WindowingPane::clipboardText() {
    if (m_window.hasNativeWindow() && UIA::Clipboard::isAvailable())
        return UIA::Clipboard::pasteText();
    return Pane::clipboardText();
}

} // namespace Lumo::Lwl
