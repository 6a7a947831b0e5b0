/*
 * Creates the SDL implementation for a top-level window, registers the window as the application's
 * main window and gives it a copy of the application's menu bar. handleEvent turns destruction
 * into quitting, answers close requests with the application's quit query and passes the forwarded
 * range on to the application. Commands are posted to the main thread. m_alive is shared only
 * through weak pointers in those posted calls, so a call that runs after the window is gone does
 * nothing.
 */
#include "uia/window/StandaloneWindow.h"

#include "uia/loop/EventTypes.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/sdl/StandaloneWindowImplSDL.h"

namespace Lumo::UIA {

StandaloneWindow::StandaloneWindow() : m_alive(std::make_shared<bool>(true)) {}

StandaloneWindow::~StandaloneWindow() {
    // Unregisters the window so the application keeps no pointer to a destroyed window.
    if (IWindowHost* app = IWindowHost::current(); app && app->mainWindow() == this)
        app->setMainWindow(nullptr);
}

DETAIL::StandaloneWindowImplSDL* StandaloneWindow::standaloneImpl() const {
    return static_cast<DETAIL::StandaloneWindowImplSDL*>(impl());
}

bool StandaloneWindow::create(const WindowCreateParams& params) {
    if (hasNativeWindow()) {
        m_createError = "the window exists already";
        return false;
    }
    auto impl = std::make_unique<DETAIL::StandaloneWindowImplSDL>();
    auto* created = impl.get();
    // The implementation is installed before its create runs, so the window owns it even when
    // creation fails.
    setImpl(std::move(impl));
    if (!created->create(params)) {
        m_createError = created->lastError();
        return false;
    }
    m_createError.clear();
    if (!hasNativeWindow())
        return true; // the owner destroyed it while it was being created
    if (IWindowHost* app = IWindowHost::current()) {
        app->setMainWindow(this);
        created->setMenuBar(app->menuBar().clone());
    }
    return true;
}

bool StandaloneWindow::handleEvent(std::uint32_t type, void* data) {
    IWindowHost* app = IWindowHost::current();
    switch (type) {
    case Events::kWindowDestroyed:
        if (app && app->mainWindow() == this)
            app->setMainWindow(nullptr);
        // Destroying the window ends the application unless quitting has already begun.
        if (app && !app->quitRequested())
            app->quit();
        return true;
    case Events::kWindowCloseRequested: {
        if (!app || !data)
            return false;
        // Starting from 1 lets the window close when no handler changes the answer.
        std::uint8_t allow = 1;
        app->sendEvent(Events::kQuitQuery, &allow);
        static_cast<tCloseRequest*>(data)->mayClose = allow != 0;
        return true;
    }
    default:
        if (app && type >= Events::kForwardedFirst && type <= Events::kForwardedLast)
            return app->sendEvent(type, data);
        return false;
    }
}

void StandaloneWindow::postCommand(std::uint32_t commandId) {
    IWindowHost* app = IWindowHost::current();
    if (!app)
        return;
    // The weak pointer expires when the window, the only owner of m_alive, is destroyed, so a call
    // that runs later never touches this.
    app->postToMainThread([alive = std::weak_ptr<bool>(m_alive), this, commandId] {
        if (alive.expired() || !impl())
            return;
        // A local copy gives sendEvent an address that stays valid for the whole call.
        std::uint32_t command = commandId;
        impl()->sendEvent(Events::kCommand, &command, true);
    });
}

void StandaloneWindow::raise() {
    if (auto* window = standaloneImpl())
        window->raise();
}

} // namespace Lumo::UIA
