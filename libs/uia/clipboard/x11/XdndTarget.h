#pragma once
// A window's drop target on X11 (XDND version 5). The SDL window announces
// itself as aware of the protocol and names a proxy window of the
// program's own X11 connection, which receives the drag messages, so SDL
// never sees them: enter (the offered types), position (answered with a
// status: accepted or not, and the action of the accepted effect), leave
// and drop (answered with finished). The program's DropTarget turns them
// into drag-and-drop events. Drags of the program itself read their data
// object directly; those of other programs read the XdndSelection.
#include "uia/clipboard/DropTarget.h"
#include "uia/clipboard/x11/XdndMessages.h"

#include <memory>

union _XEvent;

namespace Lumo::UIA::DETAIL {

class SelectionDataObjectX11;
class WindowImplSDL;
class X11Connection;

class XdndTarget {
public:
    // Null when the window is not an X11 window.
    static std::unique_ptr<XdndTarget> attach(WindowImplSDL& window);
    // Ends a drag in progress (leave) and withdraws the announcement.
    ~XdndTarget();
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    unsigned long proxyWindow() const { return m_proxy; }

private:
    XdndTarget(X11Connection& x, WindowImplSDL& window, unsigned long native);
    bool handle(_XEvent& event);
    void onEnter(const XdndMessages::tEnter& enter);
    void onPosition(const XdndMessages::Values& values);
    void onLeave();
    void onDrop(const XdndMessages::tDrop& drop);
    void sendStatus(unsigned long source, std::uint32_t effect);
    void sendFinished(std::uint32_t effect);
    void forgetDrag();

    X11Connection& m_x;
    WindowImplSDL& m_window;
    unsigned long m_native = 0;
    unsigned long m_proxy = 0;
    int m_handler = 0;
    DropTarget m_target;

    // The drag in progress.
    unsigned long m_source = 0;
    unsigned long m_version = 0;
    std::shared_ptr<DataObject> m_data;
    std::shared_ptr<SelectionDataObjectX11> m_foreign;
    std::uint32_t m_foreignEffects = 0; // from the source's action list
    bool m_entered = false;
    GP::Point m_point;
    std::uint32_t m_modifiers = 0;
    unsigned long m_requested = 0; // the source's action
    std::uint32_t m_allowed = 0;   // the effects the source allows
};

} // namespace Lumo::UIA::DETAIL
