#pragma once
// A drop onto another program's window as a file manager makes it, from an
// X11 connection of the test's own: the drag protocol XDND (version 5, or
// the target's if older), one offered type and its data, the pointer's place
// given in the position message (the real pointer does not move), the data
// served when the target asks for it, every answer waited for.
#include <string>

namespace WindowTestSupport {

struct tDropOutcome {
    bool accepted = false;  // the target's status accepted the drag at the point
    bool dataAsked = false; // the target asked for the data
    bool finished = false;  // the target answered the drop
    bool performed = false; // ... and performed it
    std::string action;     // the action it performed ("XdndActionCopy"), if any
};

// Drags data of the type ("text/uri-list") over the point (x, y) of the
// window (a top-level window's X11 id), asking for a copy, and drops it
// there; gives up on an answer after 20 seconds.
tDropOutcome dropOnWindow(unsigned long window, int x, int y, const std::string& type,
                          const std::string& data);

} // namespace WindowTestSupport
