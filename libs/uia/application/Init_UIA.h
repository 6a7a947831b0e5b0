#pragma once
// Start-up and shutdown of the user-interface layer: the message box
// presenter, the window layer's SDL session (SDL's video, the key table, the
// window kinds and the cursor table) and the hooks that bring drag and drop
// into the windows. Init_UIA runs after Init_GP; on a failure it undoes what
// it did and returns false. Exit_UIA ends the session and also closes the
// single-instance guard and the clipboard's X11 connection. From Init_UIA to
// the end of Exit_UIA a lost connection to the display ends the process
// through DisplayLoss (with the program's hook), not through Xlib's exit().
namespace Lumo::UIA {

bool Init_UIA();
void Exit_UIA();

} // namespace Lumo::UIA
