#include "uia/window/sdl/WindowImplSDL.h"

#include "gp/ResourceStream.h"
#include "uia/loop/EventTimerManager.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/WindowHooks.h"
#include "uia/window/WindowPlacement.h"
#include "uia/window/WindowScale.h"
#include "uia/window/sdl/CursorTable.h"
#include "uia/window/sdl/SurfacePresenter.h"
#include "uia/window/sdl/WindowClass.h"
#include "uia/window/sdl/WindowRegistrySDL.h"

#include <SDL.h>

#include <algorithm>

namespace Lumo::UIA::DETAIL {
namespace {

using Params = WindowCreateParams;

// Without a size the window gets one a desktop program would open with.
constexpr GP::Point kDefaultSize{640, 480};
constexpr std::int32_t kLargestSize = 16000;

WindowImplSDL* implOf(WindowBase* window) {
    return window ? dynamic_cast<WindowImplSDL*>(window->impl()) : nullptr;
}

} // namespace

WindowImplSDL::WindowImplSDL() : m_alive(std::make_shared<bool>(true)) {}

WindowImplSDL::~WindowImplSDL() {
    if (m_window) {
        setOwner(nullptr);
        finishDestroy();
    }
}

bool WindowImplSDL::fail(std::string message) {
    m_error = std::move(message);
    return false;
}

bool WindowImplSDL::create(const Params& p) {
    if (m_window || m_destroyed)
        return fail("the window was created before");
    if (!WindowClass::isRegistered())
        return fail(std::string("cannot create a window: the window layer is not started "
                                "(Init_UIA failed or did not run: ") +
                    (*WindowClass::lastError() ? WindowClass::lastError() : "not called") + ")");
    WindowImplSDL* parent = nullptr;
    if (p.flags & Params::kParentGiven) {
        parent = implOf(p.parent);
        if (!parent || !parent->m_window)
            return fail("the parent window has no native window");
        m_hasParent = true;
        m_parentDpiAware = parent->m_dpiScaling;
    }
    m_fixedSize = p.options & Params::kFixedSize;
    m_layered = p.options & Params::kLayered;
    m_acceptsDrops = p.options & Params::kDropTarget;
    m_keepZOrder = p.options & Params::kKeepZOrder;
    m_mixedHosting = p.mixedHosting;
    if (p.flags & Params::kBackgroundGiven)
        m_background = p.backgroundColour ? (p.backgroundColour & 0xFFFFFF) : 0xFFFFFF;
    if (p.flags & Params::kTitleGiven)
        m_title = p.title;
    chooseScales(p, parent);

    const GP::Point size = creationSize(p);
    const GP::Point at = creationPosition(p, parent, size);
    m_class = WindowClass::classFor(p.options, m_hasParent);
    const std::uint32_t flags = WindowClass::sdlFlags(m_class, p.options) | SDL_WINDOW_HIDDEN;
    if (m_layered)
        m_window = SDL_CreateShapedWindow(m_title.c_str(), unsigned(at.x), unsigned(at.y),
                                          unsigned(size.x), unsigned(size.y), flags);
    if (!m_window) // also a layered window where the display has no shapes
        m_window = SDL_CreateWindow(m_title.c_str(), at.x, at.y, size.x, size.y, flags);
    if (!m_window)
        return fail("SDL cannot create the window: " + std::string(SDL_GetError()));
    m_id = SDL_GetWindowID(m_window);
    WindowRegistrySDL::add(m_id, this);
    if (parent)
        m_parentId = parent->m_id;
    m_presenter = std::make_unique<SurfacePresenter>(m_window);
    resizeBackBuffer(size);
    if (m_layered)
        applyLayeredShape(); // a shaped window takes its position with its first shape
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    m_restored = {x, y, x + size.x, y + size.y};
    addSystemMenuItems(p.options);
    if (m_acceptsDrops)
        m_dropTarget = WindowHooks::attachDropTarget(*this); // none off X11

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
    return true;
}

void WindowImplSDL::chooseScales(const Params& p, WindowImplSDL* parent) {
    const bool aware = p.followParent && parent ? parent->m_dpiScaling : p.dpiScaling;
    m_dpiScaling = aware;
    m_integerScaling = p.integerScaling;
    if (!aware)
        m_dpi = WindowScale::kBaseDpi;
    else if (parent)
        m_dpi = parent->m_dpi;
    else
        m_dpi = WindowScale::displayDpi(0);
    m_deviceScale = WindowScale::deviceScale(m_dpi, aware);
    m_backBufferScale = WindowScale::backBufferScale(m_deviceScale, m_integerScaling);
    m_dc.setScales(m_backBufferScale, m_deviceScale);
}

GP::Point WindowImplSDL::creationSize(const Params& p) const {
    GP::Point size = kDefaultSize;
    bool device = false;
    if (p.flags & Params::kSizeGiven) {
        size = {p.right - p.left, p.bottom - p.top};
        device = p.flags & Params::kSizeInDevicePixels;
    }
    if (!device)
        size = {WindowScale::toDevice(size.x, m_deviceScale),
                WindowScale::toDevice(size.y, m_deviceScale)};
    return {std::clamp(size.x, 1, kLargestSize), std::clamp(size.y, 1, kLargestSize)};
}

GP::Point WindowImplSDL::creationPosition(const Params& p, WindowImplSDL* parent,
                                          GP::Point deviceSize) const {
    if (!(p.flags & Params::kPositionGiven))
        return {std::int32_t(SDL_WINDOWPOS_UNDEFINED), std::int32_t(SDL_WINDOWPOS_UNDEFINED)};
    GP::Point at{p.left, p.top};
    if (parent) {
        if (!(p.flags & Params::kPositionInDevicePixels)) {
            const float parentScale = parent->m_dpi / WindowScale::kBaseDpi;
            at = {WindowScale::toDevice(at.x, parentScale),
                  WindowScale::toDevice(at.y, parentScale)};
        }
        // No window is embedded in another here: a child is placed over its
        // parent's client area.
        int x = 0, y = 0;
        SDL_GetWindowPosition(parent->m_window, &x, &y);
        at = {at.x + x, at.y + y};
    }
    return WindowPlacement::keepOnMonitor(at, deviceSize.x);
}

void WindowImplSDL::addSystemMenuItems(std::uint32_t options) {
    if (!(options & (Params::kZoomMenuItem | Params::kToolbarMenuItem)))
        return;
    m_systemMenu.appendSeparator();
    if (options & Params::kToolbarMenuItem)
        m_systemMenu.appendItem("Show &Toolbar", Events::kShowToolbarCommand);
    if (options & Params::kZoomMenuItem)
        m_systemMenu.appendItem("&Zoom Window", Events::kZoomCommand);
}

std::optional<NativeX11::tWindow> WindowImplSDL::nativeX11() const {
    return NativeX11::window(m_window);
}

// --- Lifetime -------------------------------------------------------------

void WindowImplSDL::destroy() {
    if (!m_window || m_destroying)
        return;
    m_destroying = true;
    ++m_nesting;
    sendEvent(Events::kWindowDestroyed, nullptr);
    --m_nesting;
    finishDestroy();
    releaseIfDone();
}

void WindowImplSDL::finishDestroy() {
    if (m_tick) {
        if (EventTimerManager* timers = EventTimerManager::current())
            timers->removeTimer(m_tick);
        m_tick = nullptr;
    }
    if (m_relative)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    m_relative = false;
    m_dropTarget.reset();
    WindowRegistrySDL::remove(m_id);
    m_presenter.reset();
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_damage.clear();
    m_destroyed = true;
}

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

// --- State and appearance --------------------------------------------------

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
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels(), icon.width(), icon.height(), 32, icon.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
    return true;
}

void WindowImplSDL::setCursor(int index) {
    m_cursor = index;
    applyCursor();
}

void WindowImplSDL::resetCursor() {
    m_cursor = -1;
    applyCursor();
}

void WindowImplSDL::refreshCursor() {
    applyCursor();
}

void WindowImplSDL::endMouseCapture() {
    if (!m_capture)
        return;
    m_capture = false;
    ++m_nesting;
    sendEvent(Events::kCaptureLost, nullptr);
    --m_nesting;
    releaseIfDone();
}

void WindowImplSDL::applyCursor() {
    if (!m_window || SDL_GetMouseFocus() != m_window)
        return;
    if (m_cursor == CursorTable::kHidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* cursor = m_cursor >= 0 ? CursorTable::cursor(m_cursor) : nullptr;
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

void WindowImplSDL::show(bool visible) {
    if (!m_window)
        return;
    if (!visible) {
        SDL_HideWindow(m_window);
        return;
    }
    ++m_nesting;
    sendEvent(Events::kAboutToShow, nullptr);
    --m_nesting;
    if (m_window)
        SDL_ShowWindow(m_window);
    releaseIfDone();
}

void WindowImplSDL::applyFrame() {
    if (!m_window)
        return;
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

void WindowImplSDL::zoom() {
    if (!m_window || !isNormal())
        return;
    tPreferredSize preferred;
    if (sendEvent(Events::kQueryPreferredSize, &preferred) && preferred.width > 0 &&
        preferred.height > 0)
        setClientSize({preferred.width, preferred.height});
}

bool WindowImplSDL::isMaximized() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED);
}

bool WindowImplSDL::isMinimized() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED);
}

std::uint32_t WindowImplSDL::sizeState() const {
    if (isMinimized())
        return tSizeEvent::eMinimized;
    return isMaximized() ? tSizeEvent::eMaximized : tSizeEvent::eNormal;
}

void WindowImplSDL::applySizeLimits() {
    if (!m_window || m_fixedSize)
        return; // a fixed window is never resized by the user
    tSizeLimits limits;
    if (!sendEvent(Events::kQuerySizeLimits, &limits) || !m_window)
        return;
    auto device = [this](std::int32_t v) {
        return std::clamp(WindowScale::toDevice(v, m_deviceScale), 1, kLargestSize);
    };
    if (limits.given & tSizeLimits::kMaximumGiven)
        SDL_SetWindowMaximumSize(m_window, device(limits.maxWidth), device(limits.maxHeight));
    if (limits.given & tSizeLimits::kMinimumGiven)
        SDL_SetWindowMinimumSize(m_window, device(limits.minWidth), device(limits.minHeight));
}

void WindowImplSDL::raise() {
    if (!m_window)
        return;
    if (isMinimized())
        SDL_RestoreWindow(m_window);
    if (!isVisible())
        show(true);
    if (!m_window)
        return;
    SDL_RaiseWindow(m_window);
    sendEvent(Events::kMovedToTop, nullptr);
}

void WindowImplSDL::takeFocus() {
    if (m_window)
        SDL_SetWindowInputFocus(m_window);
}

void WindowImplSDL::focusRoot() {
    WindowImplSDL* root = this;
    while (root->m_parentId)
        if (WindowImplSDL* parent = WindowRegistrySDL::find(root->m_parentId))
            root = parent;
        else
            break;
    root->takeFocus();
}

void WindowImplSDL::startRelativeMouse() {
    if (!m_window || m_relative)
        return;
    m_relativeOffset = {};
    m_relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
}

void WindowImplSDL::stopRelativeMouse() {
    if (!m_relative)
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    m_relative = false;
}

void WindowImplSDL::refreshMonitor() {
    if (!m_window || !m_dpiScaling)
        return;
    const int display = SDL_GetWindowDisplayIndex(m_window);
    const float dpi = WindowScale::displayDpi(display < 0 ? 0 : display);
    if (dpi == m_dpi)
        return;
    const GP::Point size = clientSize();
    m_dpi = dpi;
    m_deviceScale = WindowScale::deviceScale(m_dpi, true);
    m_backBufferScale = WindowScale::backBufferScale(m_deviceScale, m_integerScaling);
    m_dc.setScales(m_backBufferScale, m_deviceScale);
    const GP::Point device{WindowScale::toDevice(size.x, m_deviceScale),
                           WindowScale::toDevice(size.y, m_deviceScale)};
    SDL_SetWindowSize(m_window, device.x, device.y);
    resizeBackBuffer(device);
    tScaleEvent scale{m_backBufferScale};
    sendEvent(Events::kScaleChanged, &scale);
    invalidate();
}

} // namespace Lumo::UIA::DETAIL
