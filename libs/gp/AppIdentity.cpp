/*
 * Keeps the process-wide code in an atomic and the name in a fixed buffer that setName overwrites
 * and reset restores.
 */
#include "gp/AppIdentity.h"

#include <atomic>
#include <cstring>

namespace Lumo::GP {
namespace {

std::atomic<std::uint32_t> g_code{AppIdentity::kUnknownCode};
char g_name[AppIdentity::kNameBufferSize] = "Lumo Works";

} // namespace

std::uint32_t AppIdentity::code() {
    return g_code.load();
}

const char* AppIdentity::name() {
    return g_name;
}

void AppIdentity::setCode(std::uint32_t code) {
    g_code.store(code);
}

void AppIdentity::setName(const char* name) {
    if (!name)
        return;
    std::strncpy(g_name, name, kNameBufferSize);
    // strncpy writes no terminator when the source fills the whole buffer.
    g_name[kNameBufferSize - 1] = '\0';
}

void AppIdentity::reset() {
    g_code.store(kUnknownCode);
    std::strcpy(g_name, kDefaultName);
}

} // namespace Lumo::GP
