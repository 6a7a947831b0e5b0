#pragma once
// Start-up and shutdown of the foundation. Init_GP records the application
// identity, builds the file-type registry, starts the device notifications
// (ending the process when they cannot start) and the per-thread bookkeeping
// of the user-interface thread; Exit_GP undoes whatever Init_GP set up, also
// after a failed start-up. A second Init_GP without Exit_GP is an assertion
// failure. Init_GP also has SIGPIPE ignored for the rest of the process, so
// that writing to a closed pipe or socket fails instead of ending the
// program.
#include <cstdint>

namespace Lumo::GP {

bool Init_GP(std::uint32_t applicationCode, const char* applicationName);
void Exit_GP();

bool isInitialised_GP();
// The thread that started the foundation (the user-interface thread), or 0.
std::uint32_t comThread_GP();

} // namespace Lumo::GP
