#pragma once
// Start-up and shutdown of the widget toolkit. Init_Lwl takes a use count of
// the region node pool and creates the toolkit's resource manager (with its
// default style sheet) and the interned style names, and routes stylesheet
// imports through the manager; Exit_Lwl deletes the manager and gives the
// pool count back. A second Init_Lwl without Exit_Lwl is an assertion failure.
namespace Lumo::Lwl {

bool Init_Lwl();
void Exit_Lwl();

} // namespace Lumo::Lwl
