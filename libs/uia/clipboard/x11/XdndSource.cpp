/*
 * Runs the sending side of an XDND drag inside the application's loop. XdndSource::run checks the
 * preconditions and builds a Session on its own stack. begin owns the drag selection, publishes
 * the type and action lists on the connection's window, installs an X11 handler and an SDL input
 * filter, and sets g_session so localData and localAllowedEffects can answer. Pointer changes,
 * seen through SDL events or by polling XQueryPointer, go through follow, which speaks enter,
 * position and leave to the target under the pointer and holds each further position until the
 * previous status arrives. Releasing the buttons leads through decide to drop and then finished,
 * with a deadline on each wait; end undoes what begin set up.
 */
#include "uia/clipboard/x11/XdndSource.h"

#include "uia/clipboard/x11/DragImageX11.h"
#include "uia/clipboard/x11/SelectionOwnerX11.h"
#include "uia/clipboard/x11/X11Connection.h"
#include "uia/clipboard/x11/XdndActions.h"
#include "uia/clipboard/x11/XdndMessages.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowBase.h"
#include "uia/window/sdl/CursorTable.h"
#include "uia/window/sdl/WindowImplSDL.h"
#include "uia/window/sdl/WindowRegistrySDL.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace Lumo::UIA::DETAIL {
namespace {

using namespace std::chrono;
using Clock = steady_clock;

// Bounds the descent through nested windows in targetAt; a deeper tree counts as no target.
constexpr int kDeepestWindow = 32;
// Each turn of the application loop lasts at most this long, so pointer polling and deadlines are
// checked at least that often even when no event arrives.
constexpr milliseconds kLoopSlice{50};

class Session;
// Set between begin and end; while it is non-null, run refuses to start another drag.
Session* g_session = nullptr;

// version is the lower of the target's advertised version and the program's own; a default
// tTarget, with window 0, means no target.
struct tTarget {
    unsigned long window = 0; // the protocol-aware window under the pointer
    unsigned long proxy = 0;  // where its messages go
    unsigned long version = 0;
};

class Session {
public:
    Session(X11Connection& x, IWindowHost& app, std::shared_ptr<DataObject> data,
            std::uint32_t allowed, WindowImplSDL& source)
        : m_x(x), m_app(app), m_data(std::move(data)), m_allowed(allowed), m_source(source),
          m_sourceId(source.sdlWindowId()) {}

    std::uint32_t run(const std::optional<tDragImage>& image, bool& cancelled);
    const std::shared_ptr<DataObject>& data() const { return m_data; }
    std::uint32_t allowed() const { return m_allowed; }

private:
    // eDragging follows the pointer, eAwaitingStatus waits after the release for the status of the
    // last position, eAwaitingFinished waits after the drop, and eDone ends the loop in run.
    enum eState { eDragging, eAwaitingStatus, eAwaitingFinished, eDone };

    bool begin(const std::optional<tDragImage>& image);
    void end();
    bool onSdlEvent(const SDL_Event& e);
    bool onX11Event(XEvent& e);
    void follow();
    void watchPointer();
    void release();
    void decide();
    void cancel();
    void checkTimeouts();
    tTarget targetAt(int rootX, int rootY);
    unsigned long requestedAction() const;
    void showCursor();
    void send(XdndMessages::eKind kind, const XdndMessages::Values& values);
    void sendEnter();
    void sendPosition();
    void sendLeave();

    X11Connection& m_x;
    IWindowHost& m_app;
    std::shared_ptr<DataObject> m_data;
    std::uint32_t m_allowed;
    WindowImplSDL& m_source;
    std::uint32_t m_sourceId;
    std::unique_ptr<DragImageX11> m_image;
    std::vector<unsigned long> m_types;
    // The time the selection was owned from; it travels in every position and in the drop.
    unsigned long m_time = CurrentTime;
    // The id returned by addHandler; 0 means none was installed, so end skips removeHandler.
    int m_handler = 0;

    eState m_state = eDragging;
    // Meaningful only in eAwaitingStatus and eAwaitingFinished, and set on entering either state.
    Clock::time_point m_deadline;
    tTarget m_target;
    bool m_entered = false;
    // m_awaitingStatus marks a position sent without its status yet, and m_positionPending marks a
    // move that arrived meanwhile; together they keep at most one position in flight.
    bool m_awaitingStatus = false;
    bool m_positionPending = false;
    bool m_accepted = false;
    unsigned long m_acceptedAction = 0;
    int m_rootX = 0, m_rootY = 0;
    // The button and modifier mask from follow's last query, which requestedAction reads and
    // watchPointer compares against.
    unsigned int m_mask = 0;
    // Reported only when the drag was not cancelled.
    std::uint32_t m_result = 0;
    bool m_cancelled = false;
};

std::uint32_t Session::run(const std::optional<tDragImage>& image, bool& cancelled) {
    // When begin fails the drag counts as cancelled and returns 0; end still resets whatever begin
    // had set.
    if (!begin(image)) {
        end();
        cancelled = true;
        return 0;
    }
    // Finds the target under the pointer at once instead of waiting for the first move.
    follow();
    while (m_state != eDone) {
        // Returns when the state reaches eDone or after a slice, so polling and deadlines run even
        // without events.
        m_app.runUntil([this] { return m_state == eDone; }, kLoopSlice);
        watchPointer();
        checkTimeouts();
        // The window is looked up by id because m_source may no longer exist.
        if (m_state != eDone &&
            (m_app.quitRequested() || WindowRegistrySDL::find(m_sourceId) != &m_source))
            cancel(); // the program ends, or the window the drag follows is gone
    }
    end();
    cancelled = m_cancelled;
    // A cancelled drag reports 0 whatever m_result holds.
    return m_cancelled ? 0 : m_result;
}

bool Session::begin(const std::optional<tDragImage>& image) {
    SelectionOwnerX11& owner = m_x.dragOwner();
    // If the selection cannot be owned, nothing else is set up and run reports the drag as
    // cancelled.
    if (!owner.own(m_data))
        return false;
    m_time = owner.ownedSince();
    m_types = owner.dataTargets();
    // Both lists go on the connection's window, which is also the source every message names; a
    // target reads XdndTypeList when enter says there are more than three types.
    m_x.writeValues(m_x.window(), m_x.atoms().xdndTypeList, XA_ATOM, m_types);
    m_x.writeValues(m_x.window(), m_x.atoms().xdndActionList, XA_ATOM,
                    XdndActions::actionsOf(m_x.atoms(), m_allowed));
    if (image)
        m_image = DragImageX11::create(m_x, *image);
    m_handler = m_x.addHandler([this](XEvent& e) { return onX11Event(e); });
    WindowRegistrySDL::setInputFilter([this](const SDL_Event& e) { return onSdlEvent(e); });
    // g_session is set last here and cleared first in end, so localData sees the session only
    // while it is fully set up.
    g_session = this;
    return true;
}

void Session::end() {
    g_session = nullptr;
    WindowRegistrySDL::setInputFilter(nullptr);
    if (m_handler)
        m_x.removeHandler(m_handler);
    m_image.reset();
    // Withdraws the published lists and the selection, so a target reading them after the drag
    // finds nothing.
    XDeleteProperty(m_x.display(), m_x.window(), m_x.atoms().xdndTypeList);
    XDeleteProperty(m_x.display(), m_x.window(), m_x.atoms().xdndActionList);
    m_x.dragOwner().disown();
    m_x.flush();
    // The lookup by id checks that the window still exists; refreshCursor replaces the cursor that
    // showCursor set.
    if (WindowRegistrySDL::find(m_sourceId) == &m_source) {
        // The release went to the drag, not to the window.
        m_source.endMouseCapture();
        m_source.refreshCursor();
    }
}

bool Session::onSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        follow();
        return true;
    case SDL_MOUSEBUTTONUP:
        // A button-up while another of left, middle or right is still held keeps the drag going;
        // the release happens only when all three are up.
        if (!(SDL_GetMouseState(nullptr, nullptr) &
              (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK)))
            release();
        return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) {
            cancel();
            return true;
        }
        follow(); // a modifier may choose another action
        return true;
    case SDL_KEYUP:
        follow();
        return true;
    // These are swallowed during the drag, so clicks, the wheel and typing do not reach the
    // windows.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        return true;
    // Any other event reaches the windows as usual.
    default:
        return false;
    }
}

bool Session::onX11Event(XEvent& e) {
    // Only 32-bit client messages addressed to the connection's window concern the source; false
    // leaves every other event to the other handlers.
    if (e.type != ClientMessage || e.xclient.window != m_x.window() || e.xclient.format != 32)
        return false;
    const X11Atoms& atoms = m_x.atoms();
    const auto values = XdndMessages::valuesOf(e.xclient.data.l);
    switch (XdndMessages::kindOf(e.xclient.message_type, atoms)) {
    case XdndMessages::eKind::eStatus: {
        // Decoding uses the target's version, so a status from a target below version 2 reads as
        // the copy action.
        const auto status = XdndMessages::decodeStatus(values, m_target.version, atoms);
        if (!m_entered || status.target != m_target.window)
            return true; // a late answer of a target the pointer has left
        m_accepted = status.accepted;
        m_acceptedAction = status.action;
        m_awaitingStatus = false;
        // After a release this was the status the release waited for, so decide drops or leaves
        // now; while still dragging, a move held back in the meantime is sent now.
        if (m_state == eAwaitingStatus) {
            decide();
        } else if (m_state == eDragging && m_positionPending) {
            m_positionPending = false;
            sendPosition();
        }
        showCursor();
        m_x.flush();
        return true;
    }
    case XdndMessages::eKind::eFinished: {
        const auto finished = XdndMessages::decodeFinished(values, m_target.version);
        // Finished counts only from the current target and only after a drop was sent; any other
        // finished is consumed and ignored.
        if (!m_entered || finished.target != m_target.window || m_state != eAwaitingFinished)
            return true;
        // A target that performed the drop names the action; some set the
        // success bit wrongly but still name it, and a refusal names None.
        if (m_target.version >= 5)
            m_result = finished.performed || finished.action != None
                           ? XdndActions::effectOf(atoms, finished.action)
                           : 0;
        else
            m_result = m_accepted ? XdndActions::effectOf(atoms, m_acceptedAction) : 0;
        // Below version 5 the target is credited with the action of its last accepting status; an
        // accepted copy yields the copy effect.
        m_state = eDone;
        return true;
    }
    default:
        return false;
    }
}

// Queries the server for the pointer instead of trusting the SDL event, and stores the position
// and mask for watchPointer and requestedAction; once the buttons are released the target stays
// fixed.
void Session::follow() {
    if (m_state != eDragging)
        return;
    Display* d = m_x.display();
    Window root = None, child = None;
    int x = 0, y = 0;
    XQueryPointer(d, m_x.root(), &root, &child, &m_rootX, &m_rootY, &x, &y, &m_mask);
    if (m_image)
        m_image->moveTo(m_rootX, m_rootY);
    const tTarget target = targetAt(m_rootX, m_rootY);
    // On a change of window the old target gets a leave and every per-target flag resets before
    // the new one gets an enter; window 0 means no protocol-aware window, so nothing is entered.
    if (target.window != m_target.window) {
        if (m_entered)
            sendLeave();
        m_target = target;
        m_entered = false;
        m_accepted = false;
        m_awaitingStatus = false;
        m_positionPending = false;
        if (m_target.window) {
            sendEnter();
            m_entered = true;
        }
    }
    // A position goes out at once unless one is still in flight; otherwise it is marked pending
    // and the status handler sends it, so a fast drag sends at most one position per status.
    if (m_entered) {
        if (m_awaitingStatus)
            m_positionPending = true;
        else
            sendPosition();
    }
    showCursor();
    m_x.flush();
}

void Session::watchPointer() {
    // SDL reports the mouse only while one of the program's windows has it
    // (it captures the pointer for the window with the keyboard focus): the
    // pointer itself says where it is and whether the buttons are still
    // held, wherever it went.
    if (m_state != eDragging)
        return;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_x.display(), m_x.root(), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return;
    // Any change in position or mask reruns follow; pressing Control over a target resends the
    // position with the copy action.
    if (rootX != m_rootX || rootY != m_rootY || mask != m_mask)
        follow();
    // No button is held any more: the release happened where SDL may not have reported a
    // button-up.
    if (!(mask & (Button1Mask | Button2Mask | Button3Mask)))
        release();
}

void Session::release() {
    if (m_state != eDragging)
        return;
    // With no aware target under the pointer there is nothing to drop; the drag ends with 0 and is
    // not counted as cancelled.
    if (!m_entered) {
        m_state = eDone;
        return;
    }
    // The target has not judged the latest position, so the release waits up to kStatusTimeoutMs
    // for its status, first sending the pending position so that status covers the drop point.
    if (m_awaitingStatus || m_positionPending) {
        m_state = eAwaitingStatus;
        m_deadline = Clock::now() + milliseconds(XdndSource::kStatusTimeoutMs);
        if (!m_awaitingStatus) { // the last move has not been told yet
            m_positionPending = false;
            sendPosition();
        }
        m_x.flush();
        return;
    }
    // The last status is current, so the drop or the leave goes out now.
    decide();
    m_x.flush();
}

// Drops only if the last status accepted, and otherwise leaves with result 0; the drop carries
// m_time so the target can ask for the data owned since then.
void Session::decide() {
    if (!m_accepted) {
        sendLeave();
        m_state = eDone;
        return;
    }
    send(XdndMessages::eKind::eDrop,
         XdndMessages::encode(XdndMessages::tDrop{m_x.window(), m_time}));
    m_state = eAwaitingFinished;
    m_deadline = Clock::now() + milliseconds(XdndSource::kFinishedTimeoutMs);
}

void Session::cancel() {
    if (m_state == eDone)
        return;
    // Once the drop is sent no leave follows it; the drag simply ends as cancelled.
    if (m_entered && m_state != eAwaitingFinished)
        sendLeave();
    m_cancelled = true;
    m_state = eDone;
    m_x.flush();
}

// A missed status ends with a leave and result 0. A missed finished credits the accepted action,
// because the drop went to a target that had accepted.
void Session::checkTimeouts() {
    if ((m_state != eAwaitingStatus && m_state != eAwaitingFinished) || Clock::now() < m_deadline)
        return;
    if (m_state == eAwaitingStatus) {
        sendLeave(); // the target never answered: nothing was dropped
        m_result = 0;
    } else {
        // Dropped on a target that accepted but does not say it finished.
        m_result = XdndActions::effectOf(m_x.atoms(), m_acceptedAction);
    }
    m_state = eDone;
    m_x.flush();
}

// Walks down from the root through the child under the point, one level per XTranslateCoordinates,
// and stops at the first window carrying XdndAware. No child under the point, or an aware window
// older than kOldestVersion, gives no target.
tTarget Session::targetAt(int rootX, int rootY) {
    Display* d = m_x.display();
    Window window = m_x.root();
    for (int depth = 0; depth < kDeepestWindow; ++depth) {
        Window child = None;
        int x = 0, y = 0;
        if (!XTranslateCoordinates(d, m_x.root(), window, rootX, rootY, &x, &y, &child) ||
            child == None)
            return {};
        window = child;
        auto aware = m_x.readProperty(window, m_x.atoms().xdndAware, false, 64);
        if (!aware || aware->format != 32 || aware->values.empty())
            continue;
        // The first value of XdndAware is the window's protocol version.
        const unsigned long version = aware->values.front();
        if (version < XdndActions::kOldestVersion)
            return {};
        tTarget target{window, window, std::min(version, XdndActions::kVersion)};
        // A proxy counts when it names itself as proxy too.
        auto proxy = m_x.readProperty(window, m_x.atoms().xdndProxy, false, 64);
        // A proxy property that does not check out leaves messages going to the window itself.
        if (proxy && proxy->format == 32 && proxy->values.size() == 1) {
            auto itself = m_x.readProperty(proxy->values[0], m_x.atoms().xdndProxy, false, 64);
            if (itself && itself->format == 32 && itself->values.size() == 1 &&
                itself->values[0] == proxy->values[0])
                target.proxy = proxy->values[0];
        }
        return target;
    }
    return {};
}

// When allowed is copy and move, Shift gives move. When allowed is copy only, Shift asks for move,
// which is not allowed, so wanted falls back to m_allowed and yields copy.
unsigned long Session::requestedAction() const {
    // Control copies, Shift moves, both link, as on every desktop; without
    // them the drag copies when it may.
    std::uint32_t wanted = m_allowed;
    const bool control = m_mask & ControlMask, shift = m_mask & ShiftMask;
    if (control && shift)
        wanted = DropEffect::kLink;
    else if (control)
        wanted = DropEffect::kCopy;
    else if (shift)
        wanted = DropEffect::kMove;
    if (!(wanted & m_allowed))
        wanted = m_allowed;
    return XdndActions::actionOf(m_x.atoms(), wanted);
}

void Session::showCursor() {
    // The window holding the pointer shows the program's cursor wherever
    // the pointer is: an arrow over a target that takes the drop, the "no"
    // sign elsewhere.
    SDL_Cursor* cursor = CursorTable::cursor(m_entered && m_accepted ? 0 : 4);
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
}

// Without a valid proxy, m_target.proxy equals the window, so this one call covers both cases.
void Session::send(XdndMessages::eKind kind, const XdndMessages::Values& values) {
    m_x.sendClientMessage(m_target.proxy, m_target.window, XdndMessages::typeOf(kind, m_x.atoms()),
                          values);
}

void Session::sendEnter() {
    // Names at most three types in the message; a target finds any further types through
    // XdndTypeList.
    const auto enter = XdndMessages::tEnter::offering(m_x.window(), m_target.version, m_types);
    send(XdndMessages::eKind::eEnter, XdndMessages::encode(enter));
}

void Session::sendPosition() {
    const XdndMessages::tPosition position{m_x.window(), m_rootX, m_rootY, m_time,
                                           requestedAction()};
    send(XdndMessages::eKind::ePosition, XdndMessages::encode(position, m_target.version));
    // Marks a position in flight; it clears when the matching status arrives or when the target
    // changes.
    m_awaitingStatus = true;
}

void Session::sendLeave() {
    send(XdndMessages::eKind::eLeave, XdndMessages::encode(XdndMessages::tLeave{m_x.window()}));
    m_entered = false;
    m_accepted = false;
}

// Used when the caller names no source window; falls back to the window with the keyboard focus
// when no window has the mouse.
WindowImplSDL* windowWithMouse() {
    SDL_Window* window = SDL_GetMouseFocus();
    if (!window)
        window = SDL_GetKeyboardFocus();
    return window ? WindowRegistrySDL::find(SDL_GetWindowID(window)) : nullptr;
}

} // namespace

std::uint32_t XdndSource::run(std::shared_ptr<DataObject> data, std::uint32_t allowed,
                              WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                              bool& cancelled) {
    // Starts true so that every early return below reports the drag as cancelled.
    cancelled = true;
    // Only copy, move and link survive, so a request holding just other bits becomes 0 and the
    // drag does not run.
    allowed &= DropEffect::kCopy | DropEffect::kMove | DropEffect::kLink;
    X11Connection* x = X11Connection::get();
    IWindowHost* app = IWindowHost::current();
    WindowImplSDL* source =
        sourceWindow ? dynamic_cast<WindowImplSDL*>(sourceWindow->impl()) : windowWithMouse();
    // A non-null g_session means a drag is already running, so drags do not nest.
    if (!x || !app || !data || !source || !source->hasNativeWindow() || g_session || allowed == 0)
        return 0;
    cancelled = false;
    // The session lives on this stack frame for the whole drag, and g_session points at it only
    // while run is inside it.
    Session session(*x, *app, std::move(data), allowed, *source);
    return session.run(image, cancelled);
}

std::shared_ptr<DataObject> XdndSource::localData() {
    return g_session ? g_session->data() : nullptr;
}

std::uint32_t XdndSource::localAllowedEffects() {
    return g_session ? g_session->allowed() : 0;
}

} // namespace Lumo::UIA::DETAIL
