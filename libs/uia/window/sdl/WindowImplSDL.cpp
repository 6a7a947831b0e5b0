/*
 * Owns one SDL window from create to destroy and routes that window's SDL events to the geometry,
 * painter and input collaborators. create checks preconditions, lets the geometry choose scales,
 * makes the native window hidden and then sends kWindowCreated. Deleting the public window is
 * deferred: m_nesting counts dispatches in progress, and releaseIfDone posts the delete to the
 * main thread only once the native window is destroyed and no dispatch is running. A weak pointer
 * to m_alive stops that posted delete if this object is gone first.
 */
#include "uia/window/sdl/WindowImplSDL.h"

#include "gp/ResourceStream.h"
#include "uia/loop/EventTimerManager.h"
#include "uia/loop/EventTypes.h"
#include "uia/picture/Picture.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/WindowHooks.h"
#include "uia/window/sdl/WindowRegistrySDL.h"

#include <SDL.h>

namespace Lumo::UIA::DETAIL {
namespace {

using Params = WindowCreateParams;

// dynamic_cast yields null when the public window has no impl or one of another type, so such a
// parent counts as missing.
WindowImplSDL* implOf(WindowBase* window) {
    return window ? dynamic_cast<WindowImplSDL*>(window->impl()) : nullptr;
}

} // namespace

// m_alive's only role is to expire with this object, for the weak pointers taken by posted calls.
WindowImplSDL::WindowImplSDL()
    : m_alive(std::make_shared<bool>(true)), m_geometry(*this), m_painter(*this), m_input(*this) {}

// A window still open at destruction is torn down through finishDestroy directly, without the
// kWindowDestroyed event destroy() sends; the owner is cleared first.
WindowImplSDL::~WindowImplSDL() {
    if (m_window) {
        setOwner(nullptr);
        finishDestroy();
    }
}

// --- Creation -------------------------------------------------------------------

bool WindowImplSDL::fail(std::string message) {
    m_error = std::move(message);
    return false;
}

bool WindowImplSDL::create(const Params& p) {
    // m_destroyed keeps an object from making a second native window after its first was
    // destroyed.
    if (m_window || m_destroyed)
        return fail("the window was created before");
    if (!WindowClass::isRegistered())
        return fail(std::string("cannot create a window: the window layer is not started "
                                "(Init_UIA failed or did not run: ") +
                    (*WindowClass::lastError() ? WindowClass::lastError() : "not called") + ")");
    WindowImplSDL* parent = nullptr;
    if (!findParent(p, parent))
        return fail("the parent window has no native window");
    takeOptions(p);
    // Scales are chosen before the native window exists because creationSize and creationPosition
    // convert with them.
    m_geometry.chooseScales(p, parent ? &parent->m_geometry : nullptr);
    if (!makeNativeWindow(p, parent))
        return fail("SDL cannot create the window: " + std::string(SDL_GetError()));
    addSystemMenuItems(p.options);
    if (m_acceptsDrops)
        m_dropTarget = WindowHooks::attachDropTarget(*this); // none off X11
    announceCreation();
    return true;
}

bool WindowImplSDL::findParent(const Params& p, WindowImplSDL*& parent) {
    if (!(p.flags & Params::kParentGiven))
        return true;
    parent = implOf(p.parent);
    return parent && parent->m_window;
}

void WindowImplSDL::takeOptions(const Params& p) {
    m_fixedSize = p.options & Params::kFixedSize;
    m_layered = p.options & Params::kLayered;
    m_acceptsDrops = p.options & Params::kDropTarget;
    m_mixedHosting = p.mixedHosting;
    std::optional<std::uint32_t> background;
    if (p.flags & Params::kBackgroundGiven)
        background = p.backgroundColour ? (p.backgroundColour & 0xFFFFFF) : 0xFFFFFF;
    m_painter.setLook(m_layered, background);
    if (p.flags & Params::kTitleGiven)
        m_title = p.title;
}

bool WindowImplSDL::makeNativeWindow(const Params& p, const WindowImplSDL* parent) {
    const GP::Point size = m_geometry.creationSize(p);
    const GP::Point at =
        m_geometry.creationPosition(p, parent ? &parent->m_geometry : nullptr, size);
    m_class = WindowClass::classFor(p.options, parent != nullptr);
    // SDL_WINDOW_HIDDEN is always added, so the window appears only through show().
    const std::uint32_t flags = WindowClass::sdlFlags(m_class, p.options) | SDL_WINDOW_HIDDEN;
    if (m_layered)
        m_window = SDL_CreateShapedWindow(m_title.c_str(), unsigned(at.x), unsigned(at.y),
                                          unsigned(size.x), unsigned(size.y), flags);
    if (!m_window) // also a layered window where the display has no shapes
        m_window = SDL_CreateWindow(m_title.c_str(), at.x, at.y, size.x, size.y, flags);
    if (!m_window)
        return false;
    // The id is what links SDL's later events back to this object through WindowRegistrySDL.
    m_id = SDL_GetWindowID(m_window);
    WindowRegistrySDL::add(m_id, this);
    if (parent)
        m_parentId = parent->m_id;
    m_painter.attach(m_window);
    m_geometry.setDeviceSize(size);
    if (m_layered)
        m_painter.applyLayeredShape(); // a shaped window takes its position with its first shape
    // created() runs last so the restored rectangle starts from the final size and SDL's actual
    // position.
    m_geometry.created();
    return true;
}

void WindowImplSDL::addSystemMenuItems(std::uint32_t options) {
    // Nothing is added unless one of the two options is set; the separator comes before whichever
    // items follow.
    if (!(options & (Params::kZoomMenuItem | Params::kToolbarMenuItem)))
        return;
    m_systemMenu.appendSeparator();
    if (options & Params::kToolbarMenuItem)
        m_systemMenu.appendItem("Show &Toolbar", Events::kShowToolbarCommand);
    if (options & Params::kZoomMenuItem)
        m_systemMenu.appendItem("&Zoom Window", Events::kZoomCommand);
}

void WindowImplSDL::announceCreation() {
    // Raising the nesting count keeps a handler that destroys the window during kWindowCreated
    // from getting the public window deleted before this method ends; the timer, size limits and
    // invalidation are skipped if the window is gone.
    ++m_nesting;
    sendEvent(Events::kWindowCreated, nullptr);
    if (m_window) {
        if (EventTimerManager* timers = EventTimerManager::current())
            m_tick = timers->addTimer(owner(), 0, -10);
        applySizeLimits();
        invalidate();
    }
    --m_nesting;
    releaseIfDone();
}

std::optional<NativeX11::tWindow> WindowImplSDL::nativeX11() const {
    return NativeX11::window(m_window);
}

// --- Lifetime ---------------------------------------------------------------------

bool WindowImplSDL::sendHeld(std::uint32_t type, void* data) {
    ++m_nesting;
    const bool handled = sendEvent(type, data);
    --m_nesting;
    return handled;
}

void WindowImplSDL::destroy() {
    // m_destroying stops a kWindowDestroyed handler from destroying again; the event goes out
    // while the native window still exists, and the deletion check runs after teardown.
    if (!m_window || m_destroying)
        return;
    m_destroying = true;
    sendHeld(Events::kWindowDestroyed, nullptr);
    finishDestroy();
    releaseIfDone();
}

// The timer, relative mouse, drop target and registry entry are taken down before
// SDL_DestroyWindow, so the id no longer resolves to this object once the window is gone.
void WindowImplSDL::finishDestroy() {
    if (m_tick) {
        if (EventTimerManager* timers = EventTimerManager::current())
            timers->removeTimer(m_tick);
        m_tick = nullptr;
    }
    m_input.stopRelativeMouse();
    m_dropTarget.reset();
    WindowRegistrySDL::remove(m_id);
    m_painter.attach(nullptr);
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_destroyed = true;
}

// Example: a close inside handleSdlEvent runs destroy with m_nesting at 1, so this check returns
// early; handleSdlEvent then drops to 0 and its own call posts the delete. Only an owner that
// deletes with its native window is deleted, only when a host exists, and m_deletePosted keeps it
// to one post.
void WindowImplSDL::releaseIfDone() {
    if (!m_destroyed || m_nesting > 0 || m_deletePosted)
        return;
    WindowBase* window = owner();
    IWindowHost* host = IWindowHost::current();
    if (!window || !window->deletesWithNativeWindow() || !host)
        return;
    // Deleted on a later turn of the loop: whoever destroyed the window may
    // still be inside one of the public window's operations.
    m_deletePosted = true;
    host->postToMainThread([alive = std::weak_ptr<bool>(m_alive), window] {
        if (!alive.expired())
            delete window;
    });
}

// --- SDL's events -------------------------------------------------------------------

void WindowImplSDL::handleSdlEvent(const SDL_Event& e) {
    // A destroyed window ignores any further events.
    if (!m_window)
        return;
    ++m_nesting;
    if (e.type == SDL_WINDOWEVENT)
        onWindowEvent(e.window);
    else
        m_input.handle(e);
    --m_nesting;
    releaseIfDone();
}

void WindowImplSDL::onWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        m_painter.presentAll(); // from the back buffer, without asking the owner
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        m_geometry.onDeviceResized(e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_MOVED:
        m_geometry.onMoved(e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        m_geometry.onShowStateChanged(e.event == SDL_WINDOWEVENT_MINIMIZED);
        break;
    case SDL_WINDOWEVENT_ENTER:
        m_input.onMouseEntered();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        m_input.onMouseLeft();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_input.onFocusGained();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_input.onFocusLost();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        onCloseRequested();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        m_geometry.refreshMonitor();
        break;
    default:
        break;
    }
}

// The window is destroyed only if mayClose is still true after the event; its starting value comes
// from tCloseRequest.
void WindowImplSDL::onCloseRequested() {
    tCloseRequest request;
    sendEvent(Events::kWindowCloseRequested, &request);
    if (request.mayClose)
        destroy();
}

void WindowImplSDL::endMouseCapture() {
    ++m_nesting;
    // The deletion check runs only when the input reports that a capture was actually released.
    const bool released = m_input.releaseCapture();
    --m_nesting;
    if (released)
        releaseIfDone();
}

// --- Painting -------------------------------------------------------------------------

void WindowImplSDL::invalidate() {
    // Invalidates the whole client area in device-independent pixels.
    const GP::Point size = clientSize();
    invalidate(GP::Rect{0, 0, size.x, size.y});
}

void WindowImplSDL::invalidate(const GP::Rect& rect) {
    m_painter.invalidate(rect, m_geometry.clientSize());
}

void WindowImplSDL::update() {
    // A true result from the painter triggers the deferred-deletion check.
    if (m_painter.update())
        releaseIfDone();
}

std::unique_ptr<Picture> WindowImplSDL::capture() {
    // Painting is brought up to date first so the copy holds the latest frame; the native window
    // is checked again afterwards.
    update();
    return m_window ? m_painter.copyBackBuffer() : nullptr;
}

// --- State and appearance ---------------------------------------------------------------

bool WindowImplSDL::isVisible() const {
    return m_window && !(SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN);
}

void WindowImplSDL::setTitle(const std::string& utf8) {
    m_title = utf8;
    if (m_window)
        SDL_SetWindowTitle(m_window, utf8.c_str());
}

void WindowImplSDL::setMenuBar(std::unique_ptr<HMenuBar> bar) {
    // Nothing is drawn for a menu bar here, so the client size stays.
    m_menuBar = std::move(bar);
}

bool WindowImplSDL::setIcon(std::uint16_t resourceNumber) {
    if (!m_window)
        return false;
    auto stream = GP::ResourceStream::open(resourceNumber,
                                           GP::ResourceStream::typeName(GP::ResourceStream::eIcon),
                                           GP::Stream::kLittleEndian);
    Picture icon;
    if (!stream || !icon.load(*stream) || icon.width() <= 0)
        return false;
    // The surface refers to the picture's pixels as 32-bit ARGB rows of width times 4 bytes, so it
    // is freed while icon still holds them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels(), icon.width(), icon.height(), 32, icon.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
    return true;
}

void WindowImplSDL::show(bool visible) {
    if (!m_window)
        return;
    if (!visible) {
        SDL_HideWindow(m_window);
        return;
    }
    // The owner hears kAboutToShow before the window appears, and m_window is checked again
    // because a handler may destroy it; hiding sends no event.
    sendHeld(Events::kAboutToShow, nullptr);
    if (m_window)
        SDL_ShowWindow(m_window);
    releaseIfDone();
}

void WindowImplSDL::applyFrame() {
    if (!m_window)
        return;
    // Border and resizable state are rebuilt from the class and the fixed-size option alone; no
    // other option reaches sdlFlags here.
    const std::uint32_t flags =
        WindowClass::sdlFlags(m_class, m_fixedSize ? Params::kFixedSize : 0);
    SDL_SetWindowBordered(m_window, (flags & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(m_window, (flags & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
}

void WindowImplSDL::maximize() {
    if (m_window)
        SDL_MaximizeWindow(m_window);
}

void WindowImplSDL::minimize() {
    if (m_window)
        SDL_MinimizeWindow(m_window);
}

void WindowImplSDL::restore() {
    if (m_window)
        SDL_RestoreWindow(m_window);
}

bool WindowImplSDL::isMaximized() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED);
}

bool WindowImplSDL::isMinimized() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED);
}

void WindowImplSDL::raise() {
    if (!m_window)
        return;
    // A minimized window is restored and a hidden one shown before raising; m_window is checked
    // again since show's kAboutToShow handlers may destroy it.
    if (isMinimized())
        SDL_RestoreWindow(m_window);
    if (!isVisible())
        show(true);
    if (!m_window)
        return;
    SDL_RaiseWindow(m_window);
    sendEvent(Events::kMovedToTop, nullptr);
}

// --- Focus ----------------------------------------------------------------------------------

void WindowImplSDL::takeFocus() {
    if (m_window)
        SDL_SetWindowInputFocus(m_window);
}

void WindowImplSDL::focusRoot() {
    // Walks parent ids through the registry to the topmost window still registered; a parent id
    // whose window is gone ends the walk at the last one found.
    WindowImplSDL* root = this;
    while (root->m_parentId)
        if (WindowImplSDL* parent = WindowRegistrySDL::find(root->m_parentId))
            root = parent;
        else
            break;
    root->takeFocus();
}

} // namespace Lumo::UIA::DETAIL
