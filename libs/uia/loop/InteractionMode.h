#pragma once
// A process-wide mode (0 at start) that gates two paths: windows look key
// presses up in the accelerator map only in mode 1, and a second instance's
// hand-overs are ignored in modes 2, 3, 5 and 8.
namespace Lumo::UIA {

class InteractionMode {
public:
    static int get();
    static void set(int mode);
    static bool acceptsHandOvers();
};

} // namespace Lumo::UIA
