/*
 * Keeps the registered application host in one process-wide pointer, which is null until it is
 * set.
 */
#include "uia/window/IWindowHost.h"

namespace Lumo::UIA {
namespace {

IWindowHost* s_host = nullptr;

} // namespace

IWindowHost* IWindowHost::current() {
    return s_host;
}

void IWindowHost::setCurrent(IWindowHost* host) {
    s_host = host;
}

} // namespace Lumo::UIA
