#pragma once
// Start-up and shutdown of the user-interface layer: the message box
// presenter, SDL's video, the key table, the window kinds and the cursor
// table. Init_UIA runs after Init_GP; on a failure it undoes what it did and
// returns false. Exit_UIA also closes the single-instance guard.
namespace Lumo::UIA {

bool Init_UIA();
void Exit_UIA();

} // namespace Lumo::UIA
