/*
 * Keeps the process-wide mode in one atomic integer that any thread can read or set; modes 2, 3, 5
 * and 8 refuse hand-overs.
 */
#include "uia/loop/InteractionMode.h"

#include <atomic>

namespace Lumo::UIA {
namespace {

std::atomic<int> g_mode{0};

} // namespace

int InteractionMode::get() {
    return g_mode.load();
}

void InteractionMode::set(int mode) {
    g_mode.store(mode);
}

bool InteractionMode::acceptsHandOvers() {
    int mode = get();
    return mode != 2 && mode != 3 && mode != 5 && mode != 8;
}

} // namespace Lumo::UIA
