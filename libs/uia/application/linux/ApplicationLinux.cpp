#include "uia/application/Application.h"

#include "gp/FdWatcher.h"
#include "gp/InterruptRequest.h"
#include "gp/MainThreadHandOff.h"
#include "uia/clipboard/IDragDropDelegate.h"
#include "uia/clipboard/WindowingDragDropDelegate.h"
#include "uia/loop/EventTypes.h"
#include "uia/loop/sdl/EventTimerManagerSDLBridge.h"
#include "uia/loop/sdl/MainLoopSDL.h"
#include "uia/window/DisplayList.h"
#include "uia/window/IMainWindow.h"
#include "uia/window/sdl/WindowRegistrySDL.h"

#include <SDL.h>

namespace Lumo::UIA {
namespace {

Application* g_current = nullptr;

void dispatchNative(Application& app, DETAIL::MainLoopSDL& loop, const SDL_Event& event) {
    if (event.type == loop.wakeEventType())
        return; // the posted calls run after it
    if (event.type == SDL_QUIT) {
        // The desktop asks the program to quit: asked like any other quit,
        // so that the application can refuse while it must not stop (an
        // update runs).
        std::uint32_t command = Events::kQuitCommand;
        app.sendEvent(Events::kCommand, &command);
        return;
    }
    loop.observe(event);
    DETAIL::WindowRegistrySDL::dispatch(event);
    if (loop.nativeEventHandler())
        loop.nativeEventHandler()(event);
}

} // namespace

Application::Application()
    : m_loop(std::make_unique<DETAIL::MainLoopSDL>()),
      m_eventTimers(std::make_unique<EventTimerManagerSDLBridge>(*m_loop)) {
    if (!g_current) {
        g_current = this;
        // The poster uses the loop alone: it may run on a helper thread while
        // a derived application is still being constructed or destroyed.
        GP::MainThreadHandOff::setPoster([loop = m_loop.get()](GP::MainThreadHandOff::Work work) {
            loop->post(std::move(work));
        });
        IDragDropDelegate::install(std::make_unique<WindowingDragDropDelegate>());
        IWindowHost::setCurrent(this);
        // The loop waits in SDL, which cannot watch a descriptor of ours: a
        // helper thread watches the signals' pipe and posts them, and the
        // post wakes the wait.
        m_signals = std::make_unique<GP::InterruptRequest>();
        m_signalWatch = std::make_unique<GP::FdWatcher>();
        const bool watched =
            m_signals->wakeFd() >= 0 &&
            m_signalWatch->start(m_signals->wakeFd(), [this](GP::FdWatcher::eReady) {
                takeSignals();
                return true;
            });
        // Signals nobody would see keep their usual effect.
        if (!watched)
            m_signals.reset();
    }
}

Application::~Application() {
    if (g_current == this) {
        // Calls the watcher posted and the loop has not run go with the loop.
        m_signalWatch->stop();
        m_signals.reset();
        IWindowHost::setCurrent(nullptr);
        IDragDropDelegate::install(nullptr);
        GP::MainThreadHandOff::setPoster({});
        g_current = nullptr;
    }
}

Application* Application::current() {
    return g_current;
}

int Application::run() {
    while (!m_quit)
        turn();
    return 0;
}

bool Application::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Wakes the wait when nothing else happens before the limit.
    const std::uint64_t wake = m_loop->startTimer(limit, [] {});
    bool held = done();
    while (!held && !m_quit && std::chrono::steady_clock::now() < end) {
        turn();
        held = done();
    }
    m_loop->stopTimer(wake);
    return held;
}

void Application::turn() {
    SDL_Event event;
    if (m_loop->wait(event))
        dispatchNative(*this, *m_loop, event);
    if (m_loop->hasPostedCalls()) {
        // While posted calls flow the window tick may wait behind them.
        m_eventTimers.catchUp();
        m_loop->runPostedCalls();
    }
    m_loop->runDueTimers();
}

bool Application::initialize() {
    DisplayList::refresh();
    return true;
}

void Application::terminate(bool /*created*/) {
    DisplayList::clear();
}

void Application::quit() {
    m_quit = true;
    if (m_mainWindow)
        m_mainWindow->postCommand(Events::kQuitCommand);
}

void Application::postToMainThread(Call call) {
    m_loop->post(std::move(call));
}

void Application::setTimerPeriod(int milliseconds) {
    m_eventTimers.setPeriod(milliseconds);
}

void Application::startTimer(std::uint64_t& id, std::uint64_t intervalMicroseconds, Call call) {
    id =
        m_loop->startTimer(std::chrono::milliseconds(intervalMicroseconds / 1000), std::move(call));
}

void Application::stopTimer(std::uint64_t id) {
    m_loop->stopTimer(id);
}

// On the watcher's thread: the loop alone is used.
void Application::takeSignals() {
    const GP::InterruptRequest::eKind kind = m_signals->take();
    if (kind != GP::InterruptRequest::eNone)
        m_loop->post([this, kind] { deliverSignal(kind); });
}

void Application::deliverSignal(int kind) {
    if (kind == GP::InterruptRequest::eTerminate) {
        sendEvent(Events::kStopRequest, nullptr);
        return;
    }
    std::uint32_t command = Events::kQuitCommand;
    sendEvent(Events::kCommand, &command);
}

bool Application::handleEvent(std::uint32_t type, void* data) {
    if (type == Events::kStopRequest) {
        std::uint32_t command = Events::kQuitCommand;
        return handleEvent(Events::kCommand, &command);
    }
    if (type != Events::kCommand || !data ||
        *static_cast<const std::uint32_t*>(data) != Events::kQuitCommand)
        return false;
    std::uint8_t allow = 1;
    handleEvent(Events::kQuitQuery, &allow);
    if (allow == 0)
        return true;
    if (IMainWindow* window = m_mainWindow) {
        m_mainWindow = nullptr;
        window->destroyNativeWindow();
    }
    m_quit = true;
    return true;
}

} // namespace Lumo::UIA
