/*
 * Forwards the public window's operations to its platform half. While no impl is set, each call
 * does nothing or answers empty, false or null. setImpl links the impl back to this object as its
 * owner. The destructor first tells the hooks to forget the window, then unlinks the owner, and
 * only then destroys any native window that remains. prepareMenu walks a menu tree and sends its
 * events through this window.
 */
#include "uia/window/WindowBase.h"

#include "uia/loop/EventTypes.h"
#include "uia/picture/Picture.h"
#include "uia/picture/PngWriter.h"
#include "uia/window/HMenu.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/WindowHooks.h"

namespace Lumo::UIA {

WindowBase::WindowBase() = default;

WindowBase::~WindowBase() {
    // Done first, so whatever still names this window (a drag in progress) lets go of it before
    // the native window goes.
    WindowHooks::forget(this);
    if (!m_impl)
        return;
    // Cleared before destroy(), so events raised while the native window is torn down reach no
    // owner.
    m_impl->setOwner(nullptr);
    if (m_impl->hasNativeWindow())
        m_impl->destroy();
}

void WindowBase::setImpl(std::unique_ptr<DETAIL::WindowImpl> impl) {
    m_impl = std::move(impl);
    if (m_impl)
        m_impl->setOwner(this);
}

void WindowBase::setCursor(int index) {
    if (m_impl)
        m_impl->setCursor(index);
}

void WindowBase::resetCursor() {
    if (m_impl)
        m_impl->resetCursor();
}

void WindowBase::setTitle(const std::string& utf8) {
    if (m_impl)
        m_impl->setTitle(utf8);
}

bool WindowBase::setIcon(std::uint16_t resourceNumber) {
    // false both without an impl and when the impl cannot set the icon.
    return m_impl && m_impl->setIcon(resourceNumber);
}

void WindowBase::setVisible(bool visible) {
    if (m_impl)
        m_impl->show(visible);
}

void WindowBase::destroy() {
    if (m_impl && m_impl->hasNativeWindow())
        m_impl->destroy();
}

void WindowBase::invalidate() {
    if (m_impl)
        m_impl->invalidate();
}

void WindowBase::invalidate(const GP::Rect& rect) {
    if (m_impl)
        m_impl->invalidate(rect);
}

void WindowBase::invalidate(const GP::Region& region) {
    if (m_impl)
        m_impl->invalidate(region);
}

void WindowBase::update() {
    if (m_impl)
        m_impl->update();
}

GP::Point WindowBase::clientSize() const {
    return m_impl ? m_impl->clientSize() : GP::Point{};
}

std::unique_ptr<Picture> WindowBase::capture() {
    // hasNativeWindow checks m_impl too, so m_impl is dereferenced only when set.
    return hasNativeWindow() ? m_impl->capture() : nullptr;
}

bool WindowBase::writeCapture(const std::string& path) {
    auto picture = capture();
    return picture && PngWriter::writeFile(*picture, path);
}

void WindowBase::prepareMenu(HMenu& menu) {
    sendEvent(Events::kMenuOpening, &menu);
    for (HMenu::tItem& item : menu.items()) {
        if (item.submenu) {
            // Submenus recurse, so each gets its own kMenuOpening before its items are queried;
            // separators get no query.
            prepareMenu(*item.submenu);
        } else if (!item.isSeparator()) {
            tMenuItemQuery query{item.command, &menu};
            sendEvent(Events::kMenuItemQuery, &query);
        }
    }
}

} // namespace Lumo::UIA
