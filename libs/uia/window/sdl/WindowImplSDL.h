#pragma once
// A window on SDL: one SDL_Window and the window's lifetime, appearance and
// show state. Painting (back buffer, damage, presenting), input (mouse,
// keys, text, capture, cursor) and geometry (scales, sizes, positions, the
// restored rectangle, zoom) are its collaborators' (WindowPainterSDL,
// WindowInputSDL, WindowGeometrySDL); the window forwards the WindowImpl
// operations to them and routes SDL's events of the window.
#include "uia/window/HMenu.h"
#include "uia/window/HMenuBar.h"
#include "uia/window/WindowCreateParams.h"
#include "uia/window/WindowImpl.h"
#include "uia/window/sdl/NativeX11.h"
#include "uia/window/sdl/WindowClass.h"
#include "uia/window/sdl/WindowGeometrySDL.h"
#include "uia/window/sdl/WindowInputSDL.h"
#include "uia/window/sdl/WindowPainterSDL.h"

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_WindowEvent;
union SDL_Event;

namespace Lumo::UIA {
struct EventTimer;
}

namespace Lumo::UIA::DETAIL {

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
    bool hasMouseCapture() const { return m_input.hasCapture(); }
    bool isLayered() const { return m_layered; }
    bool acceptsDrops() const { return m_acceptsDrops; }
    // A drag took the mouse button's release: the owner gets kCaptureLost
    // in its place.
    void endMouseCapture();
    // Shows the window's cursor again (after a drag showed its own).
    void refreshCursor() { m_input.applyCursor(); }
    // Raises the window above the others and gives it the focus.
    void raise();
    // Asks the owner for its size limits and applies them.
    void applySizeLimits() { m_geometry.applySizeLimits(m_fixedSize); }

    // Every SDL event of this window arrives here. The window may be gone
    // (and this object deleted) when it returns.
    void handleSdlEvent(const SDL_Event& event);

    // The collaborators, for each other.
    WindowGeometrySDL& geometry() { return m_geometry; }
    const WindowGeometrySDL& geometry() const { return m_geometry; }
    WindowPainterSDL& painter() { return m_painter; }
    // Sends an event while holding the window: destroyed meanwhile, the
    // public window is deleted only after the current dispatch.
    bool sendHeld(std::uint32_t type, void* data);

    // WindowImpl: appearance and show state.
    void uploadLayered(const Picture& picture) override { m_painter.uploadLayered(picture); }
    bool isVisible() const override;
    void setTitle(const std::string& utf8) override;
    const std::string& title() const override { return m_title; }
    void setMenuBar(std::unique_ptr<HMenuBar> bar) override;
    HMenuBar* menuBar() override { return m_menuBar.get(); }
    bool setIcon(std::uint16_t resourceNumber) override;
    void setCursor(int index) override { m_input.setCursor(index); }
    void resetCursor() override { m_input.setCursor(-1); }
    void show(bool visible) override;
    void applyFrame() override;
    void destroy() override;
    bool hasNativeWindow() const override { return m_window != nullptr; }
    void maximize() override;
    void minimize() override;
    void restore() override;
    void zoom() override { m_geometry.zoom(); }
    bool isMaximized() const override;
    bool isMinimized() const override;

    // WindowImpl: painting.
    using WindowImpl::invalidate;
    void invalidate() override;
    void invalidate(const GP::Rect& rect) override;
    void update() override;
    std::unique_ptr<Picture> capture() override;

    // WindowImpl: geometry.
    GP::Rect frameRect() const override { return m_geometry.frameRect(); }
    GP::Rect clientRect() const override { return m_geometry.clientRect(); }
    void setFrameRect(const GP::Rect& rect) override { m_geometry.setFrameRect(rect); }
    void setClientRect(const GP::Rect& rect) override { m_geometry.setClientRect(rect); }
    GP::Point position() const override { return m_geometry.position(); }
    void setPosition(GP::Point position) override { m_geometry.setPosition(position); }
    GP::Point clientPosition() const override { return m_geometry.clientPosition(); }
    void setClientPosition(GP::Point position) override { m_geometry.setClientPosition(position); }
    GP::Point size() const override { return m_geometry.size(); }
    void setSize(GP::Point size) override { m_geometry.setSize(size); }
    GP::Point clientSize() const override { return m_geometry.clientSize(); }
    void setClientSize(GP::Point size) override { m_geometry.setClientSize(size); }
    GP::Rect restoredRect(bool devicePixels) const override {
        return m_geometry.restoredRect(devicePixels);
    }
    void setRestoredRect(const GP::Rect& rect, bool devicePixels) override {
        m_geometry.setRestoredRect(rect, devicePixels);
    }
    float backBufferScale() const override { return m_geometry.backBufferScale(); }
    float deviceScale() const override { return m_geometry.deviceScale(); }
    tWindowState windowState() const override { return m_geometry.windowState(); }
    void setWindowState(const tWindowState& state) override { m_geometry.setWindowState(state); }
    GP::Rect clientToScreen(const GP::Rect& rect) const override {
        return m_geometry.clientToScreen(rect);
    }
    GP::Point clientToScreen(GP::Point point) const override {
        return m_geometry.clientToScreen(point);
    }
    GP::Point screenToClient(GP::Point point) const override {
        return m_geometry.screenToClient(point);
    }
    bool isDpiAware() const override { return m_geometry.isDpiAware(); }
    float dpi() const override { return m_geometry.dpi(); }
    void refreshMonitor() override { m_geometry.refreshMonitor(); }

    // WindowImpl: focus and input.
    void takeFocus() override;
    void focusRoot() override;
    void startRelativeMouse() override { m_input.startRelativeMouse(); }
    void stopRelativeMouse() override { m_input.stopRelativeMouse(); }
    void setSystemCharacters(bool on) override { m_input.setSystemCharacters(on); }
    bool isMixedHosting() const override { return m_mixedHosting; }

private:
    // Creation.
    bool fail(std::string message);
    // The parent named by the parameters; false when it has no window.
    bool findParent(const WindowCreateParams& params, WindowImplSDL*& parent);
    void takeOptions(const WindowCreateParams& params);
    bool makeNativeWindow(const WindowCreateParams& params, const WindowImplSDL* parent);
    void addSystemMenuItems(std::uint32_t options);
    void announceCreation();

    void onWindowEvent(const SDL_WindowEvent& e);
    void onCloseRequested();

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
    bool m_mixedHosting = false;
    bool m_fixedSize = false;
    bool m_layered = false;
    bool m_acceptsDrops = false;
    std::string m_title;

    WindowGeometrySDL m_geometry;
    WindowPainterSDL m_painter;
    WindowInputSDL m_input;
    std::unique_ptr<HMenuBar> m_menuBar;
    HMenu m_systemMenu;
    // What receives the drops (WindowHooks), while the native window lives.
    std::shared_ptr<void> m_dropTarget;
    EventTimer* m_tick = nullptr;
};

} // namespace Lumo::UIA::DETAIL
