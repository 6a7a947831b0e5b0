#pragma once
// A window on SDL: one SDL_Window, a back-buffer picture of its client size
// at the back-buffer scale, and one damage region. Invalidations collect
// into the region; on a later turn of the loop the owner gets the paint
// event with the device context, draws into the back buffer, and only the
// damaged rectangles are presented. SDL's events for the window are turned
// into the window events of EventTypes.h (see WindowImplSDLInput.cpp).
#include "uia/picture/Picture.h"
#include "uia/window/DeviceContextImpl.h"
#include "uia/window/HMenu.h"
#include "uia/window/HMenuBar.h"
#include "uia/window/WindowCreateParams.h"
#include "uia/window/WindowImpl.h"
#include "uia/window/sdl/NativeX11.h"
#include "uia/window/sdl/WindowClass.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_WindowEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseWheelEvent;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace Lumo::UIA {
class EventTimer;
}

namespace Lumo::UIA::DETAIL {

class SurfacePresenter;

class WindowImplSDL : public WindowImpl {
public:
    WindowImplSDL();
    ~WindowImplSDL() override;

    // Makes the SDL window (hidden) and sends the created event. False, with
    // lastError(), when the window layer is not started, the parent has no
    // window or SDL cannot make one.
    bool create(const WindowCreateParams& params);
    const std::string& lastError() const { return m_error; }
    SDL_Window* sdlWindow() const { return m_window; }
    std::uint32_t sdlWindowId() const { return m_id; }
    // The X11 display and window (nothing when not on X11).
    std::optional<NativeX11::tWindow> nativeX11() const;
    // The items a desktop would put in the window menu (zoom, tool bar).
    HMenu& systemMenu() { return m_systemMenu; }
    bool hasMouseCapture() const { return m_capture; }
    bool isLayered() const { return m_layered; }
    bool acceptsDrops() const { return m_acceptsDrops; }
    // A drag took the mouse button's release: the owner gets kCaptureLost
    // in its place.
    void endMouseCapture();
    // Shows the window's cursor again (after a drag showed its own).
    void refreshCursor();

    // Every SDL event of this window arrives here. The window may be gone
    // (and this object deleted) when it returns.
    void handleSdlEvent(const SDL_Event& event);

    void uploadLayered(const Picture& picture) override;
    bool isVisible() const override;
    void setTitle(const std::string& utf8) override;
    const std::string& title() const override { return m_title; }
    void setMenuBar(std::unique_ptr<HMenuBar> bar) override;
    HMenuBar* menuBar() override { return m_menuBar.get(); }
    bool setIcon(std::uint16_t resourceNumber) override;
    void setCursor(int index) override;
    void resetCursor() override;
    void show(bool visible) override;
    void applyFrame() override;
    void destroy() override;
    bool hasNativeWindow() const override { return m_window != nullptr; }
    void maximize() override;
    void minimize() override;
    void restore() override;
    void zoom() override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    using WindowImpl::invalidate;
    void invalidate() override;
    void invalidate(const GP::Rect& rect) override;
    void update() override;
    std::unique_ptr<Picture> capture() override;
    GP::Rect frameRect() const override;
    GP::Rect clientRect() const override;
    void setFrameRect(const GP::Rect& rect) override;
    void setClientRect(const GP::Rect& rect) override;
    GP::Point position() const override;
    void setPosition(GP::Point position) override;
    GP::Point clientPosition() const override;
    void setClientPosition(GP::Point position) override;
    GP::Point size() const override;
    void setSize(GP::Point size) override;
    GP::Point clientSize() const override;
    void setClientSize(GP::Point size) override;
    GP::Rect restoredRect(bool devicePixels) const override;
    void setRestoredRect(const GP::Rect& rect, bool devicePixels) override;
    float backBufferScale() const override { return m_backBufferScale; }
    float deviceScale() const override { return m_deviceScale; }
    tWindowState windowState() const override;
    void setWindowState(const tWindowState& state) override;
    GP::Rect clientToScreen(const GP::Rect& rect) const override;
    GP::Point clientToScreen(GP::Point point) const override;
    GP::Point screenToClient(GP::Point point) const override;
    void takeFocus() override;
    void focusRoot() override;
    void startRelativeMouse() override;
    void stopRelativeMouse() override;
    void setSystemCharacters(bool on) override { m_systemCharacters = on; }
    bool isDpiAware() const override { return m_dpiScaling; }
    bool isMixedHosting() const override { return m_mixedHosting; }
    float dpi() const override { return m_dpi; }
    void refreshMonitor() override;

    // Raises the window above the others and gives it the focus.
    void raise();
    // Asks the owner for its size limits and applies them.
    void applySizeLimits();

protected:
    // The window's state after a size change, for the size event.
    std::uint32_t sizeState() const;

private:
    // Creation (WindowImplSDL.cpp).
    bool fail(std::string message);
    void chooseScales(const WindowCreateParams& params, WindowImplSDL* parent);
    GP::Point creationSize(const WindowCreateParams& params) const;
    GP::Point creationPosition(const WindowCreateParams& params, WindowImplSDL* parent,
                               GP::Point deviceSize) const;
    void addSystemMenuItems(std::uint32_t options);

    // Painting (WindowImplSDLPaint.cpp).
    void schedulePaint();
    void paint();
    void presentAll();
    void resizeBackBuffer(GP::Point deviceSize);
    void applyLayeredShape();

    // Event translation (WindowImplSDLInput.cpp).
    void onWindowEvent(const SDL_WindowEvent& e);
    void onMouseButton(const SDL_MouseButtonEvent& e);
    void onMouseMotion(const SDL_MouseMotionEvent& e);
    void onMouseWheel(const SDL_MouseWheelEvent& e);
    void onKey(const SDL_KeyboardEvent& e);
    void onText(const char* utf8, bool composing);
    void followModifiers(std::uint16_t sdlModifiers);
    bool translateAccelerator(std::uint32_t keyCode);
    void onDeviceResized(int width, int height);
    void onFocusLost();
    void applyCursor();
    GP::Point toClient(std::int32_t deviceX, std::int32_t deviceY) const;

    // Lifetime.
    void finishDestroy();
    void releaseIfDone();

    std::string m_error;
    SDL_Window* m_window = nullptr;
    std::uint32_t m_id = 0;
    std::uint32_t m_parentId = 0;
    WindowClass::eClass m_class = WindowClass::eNormal;
    // Dispatches in progress; the public window is not deleted before 0.
    int m_nesting = 0;
    bool m_destroying = false;
    bool m_destroyed = false;
    bool m_deletePosted = false;
    // Expires with this object (posted calls check it).
    std::shared_ptr<bool> m_alive;

    // Creation settings.
    bool m_dpiScaling = false;
    bool m_integerScaling = false;
    bool m_mixedHosting = false;
    bool m_hasParent = false;
    bool m_parentDpiAware = false;
    bool m_fixedSize = false;
    bool m_layered = false;
    bool m_acceptsDrops = false;
    bool m_keepZOrder = false;
    std::optional<std::uint32_t> m_background;
    std::string m_title;

    // Scales and geometry.
    float m_dpi = 96.0f;
    float m_deviceScale = 1.0f;
    float m_backBufferScale = 1.0f;
    GP::Point m_deviceSize;  // client size in device pixels
    GP::Rect m_restored;     // normal-state client rectangle, device pixels
    GP::Point m_minimizedAt; // where the window was when minimised

    // Painting.
    Picture m_backBuffer;
    GP::Region m_damage; // device-independent pixels
    bool m_paintPosted = false;
    std::vector<GP::Rect> m_paintRects; // back-buffer pixels, reused
    DeviceContextImpl m_dc;
    std::unique_ptr<SurfacePresenter> m_presenter;

    // Input.
    bool m_capture = false;
    bool m_mouseInside = false;
    bool m_tracking = false;
    GP::Point m_lastMouse;
    bool m_relative = false;
    GP::Point m_relativeOffset;
    int m_cursor = -1;
    std::uint32_t m_lastKeyCode = 0;
    std::uint32_t m_lastModifiers = 0;
    bool m_systemCharacters = false;

    std::unique_ptr<HMenuBar> m_menuBar;
    HMenu m_systemMenu;
    // What receives the drops (WindowHooks), while the native window lives.
    std::shared_ptr<void> m_dropTarget;
    EventTimer* m_tick = nullptr;
};

} // namespace Lumo::UIA::DETAIL
