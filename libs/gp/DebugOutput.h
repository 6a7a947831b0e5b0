#pragma once
// The debugger output channel. Diagnostics are meant for a developer watching
// the program: they appear on stderr only while a debugger is attached to the
// process or LUMO_DEBUG_OUTPUT=1 is set, and are dropped otherwise.
#include <string_view>

namespace Lumo::GP {

class DebugOutput {
public:
    // True while a tracer is attached (TracerPid in /proc/self/status is not
    // 0) or LUMO_DEBUG_OUTPUT is "1".
    static bool isDebuggerPresent();
    // Writes the text as it is when isDebuggerPresent(); otherwise nothing.
    static void write(std::string_view text);
};

} // namespace Lumo::GP
