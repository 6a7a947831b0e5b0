/*
 * Keeps the language code in one mutex-guarded string, and get returns a copy, so no caller sees a
 * half-written value.
 */
#include "gp/LanguageCode.h"

#include <mutex>

namespace Lumo::GP {
namespace {

std::mutex g_mutex;
std::string g_code = "ENG";

} // namespace

std::string LanguageCode::get() {
    std::lock_guard lock(g_mutex);
    return g_code;
}

void LanguageCode::set(std::string_view code) {
    std::lock_guard lock(g_mutex);
    g_code = std::string(code.substr(0, kMaxLength));
}

} // namespace Lumo::GP
