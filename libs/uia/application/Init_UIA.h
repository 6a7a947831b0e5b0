#pragma once
// Start-up and shutdown of the user-interface layer: the message box
// presenter, the window layer's SDL session (SDL's video, the key table, the
// window kinds and the cursor table) and the hooks that bring drag and drop
// into the windows. Init_UIA runs after Init_GP; on a failure it undoes what
// it did and returns false. Exit_UIA ends the session and also closes the
// single-instance guard and the clipboard's X11 connection.
namespace Lumo::UIA {

bool Init_UIA();
void Exit_UIA();

} // namespace Lumo::UIA
