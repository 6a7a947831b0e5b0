#pragma once
// What the window tests use to drive and watch real windows on an X server:
// xdotool for input, a connection of the test's own for what the X server
// holds (the window's image, its size hints) and for the close request a
// window manager sends, and an owner window that records its events.
#include "support/Xdotool.h"
#include "uia/picture/Picture.h"
#include "uia/window/DeviceContext.h"
#include "uia/window/StandaloneWindow.h"
#include "uia/window/WindowCreateParams.h"
#include "uia/window/WindowEvents.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace WindowTestSupport {

class XServer {
public:
    struct tSizeHints {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        bool hasMin = false, hasMax = false;
    };

    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool isOpen() const { return m_display != nullptr; }

    // The window's pixels as the server holds them (alpha 255).
    std::unique_ptr<Lumo::UIA::Picture> image(unsigned long window);
    // The window's size as the server has it.
    std::pair<int, int> size(unsigned long window);
    std::optional<tSizeHints> sizeHints(unsigned long window);
    // Puts each keysym on a free key of the server's keyboard, as a national
    // layout has its letters; false when no key is free.
    bool addKeys(const std::vector<unsigned long>& keysyms);
    // Width, height and first pixel of the icon the window announces
    // (_NET_WM_ICON); nothing without one.
    std::optional<std::array<unsigned long, 3>> icon(unsigned long window);
    // Takes the keyboard focus from every window.
    void focusNothing();
    // What a window manager sends when the user clicks the close button.
    void sendDeleteWindow(unsigned long window);
    // The server's resource database ("Xft.dpi: 192\n"), as xrdb sets it:
    // the root window's RESOURCE_MANAGER text; empty removes it.
    void setResources(const std::string& text);

    // The pointer's cursor as the server shows it (the XFIXES extension):
    // its name, when the one who made it gave one, and its pixels.
    struct tCursor {
        std::string name;
        int width = 0, height = 0;
        std::vector<unsigned long> pixels;
        bool operator==(const tCursor&) const = default;
    };
    std::optional<tCursor> cursor();

private:
    _XDisplay* m_display = nullptr;
};

// One event as the owner received it.
struct tRecord {
    std::uint32_t type = 0;
    Lumo::UIA::tMouseButtonEvent button;
    Lumo::UIA::tMouseMoveEvent move;
    Lumo::UIA::tWheelEvent wheel;
    Lumo::UIA::tKeyEvent key;
    std::string text;
    std::uint32_t value = 0; // command, modifiers or size state
    bool captured = false;   // the window's capture flag when the event came
};

// A standalone window that records its events and paints with painter.
class Recorder : public Lumo::UIA::StandaloneWindow {
public:
    bool handleEvent(std::uint32_t type, void* data) override;

    std::vector<tRecord> of(std::uint32_t type) const;
    std::size_t count(std::uint32_t type) const { return of(type).size(); }
    bool has(std::uint32_t type) const { return count(type) > 0; }

    std::vector<tRecord> records;
    std::function<void(Lumo::UIA::DeviceContext&)> painter;
    // Answers queries (size limits, preferred size) when set; true: handled.
    std::function<bool(std::uint32_t type, void* data)> answer;
    std::vector<Lumo::GP::Rect> paintRects; // the paint rectangle of each paint
};

// The window's X11 id.
unsigned long x11Window(Lumo::UIA::WindowBase& window);
// xdotool's words that move the pointer to the window's point and wait until
// it is there (see Xdotool.h).
std::string mouseMoveTo(Lumo::UIA::WindowBase& window, int x, int y);
// A 200 × 150 window at x on the top edge of the screen, so that the drag
// tests lay theirs out side by side.
Lumo::UIA::WindowCreateParams paramsAt(int x, std::uint32_t options, const char* title);
// Whether the window is mapped and shown, as another client sees it.
bool isViewable(Lumo::UIA::WindowBase& window);
// Differences between two pictures over the rectangle (alpha ignored).
int differingPixels(const Lumo::UIA::Picture& a, const Lumo::UIA::Picture& b,
                    const Lumo::GP::Rect& rect);

} // namespace WindowTestSupport
