#pragma once
// The atoms the program's X11 connection speaks with: the selections and
// their conventional targets (ICCCM), the window type of the drag image, and
// the drag protocol's properties, messages and actions (XDND). They are
// interned together, in one round trip, when the connection opens. Names
// made at run time (the targets of registered formats, the properties of
// nested conversions) are interned where they are used.
//
// Atoms appear as unsigned long, as in X11Connection.h.
struct _XDisplay;

namespace Lumo::UIA::DETAIL {

struct X11Atoms {
    // Selections and their conventional targets.
    unsigned long clipboard = 0;
    unsigned long targets = 0;
    unsigned long timestamp = 0;
    unsigned long multiple = 0;
    unsigned long incr = 0;
    unsigned long utf8String = 0;
    // The property whose change tells the server's time.
    unsigned long lumoTimestamp = 0;
    // The drag image's window type.
    unsigned long netWmWindowType = 0;
    unsigned long netWmWindowTypeDnd = 0;
    // The drag protocol: properties and the selection,
    unsigned long xdndAware = 0;
    unsigned long xdndProxy = 0;
    unsigned long xdndSelection = 0;
    unsigned long xdndTypeList = 0;
    unsigned long xdndActionList = 0;
    // its messages,
    unsigned long xdndEnter = 0;
    unsigned long xdndPosition = 0;
    unsigned long xdndStatus = 0;
    unsigned long xdndLeave = 0;
    unsigned long xdndDrop = 0;
    unsigned long xdndFinished = 0;
    // and its actions.
    unsigned long xdndActionCopy = 0;
    unsigned long xdndActionMove = 0;
    unsigned long xdndActionLink = 0;
    unsigned long xdndActionAsk = 0;
    unsigned long xdndActionPrivate = 0;

    // Every atom above, interned on the display.
    static X11Atoms intern(_XDisplay* display);
};

} // namespace Lumo::UIA::DETAIL
