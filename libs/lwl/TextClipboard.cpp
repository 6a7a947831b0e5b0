/*
 * Routes clipboard text to the functions the platform installs, or keeps it in a string inside the
 * process while no function is installed. All state sits behind one mutex.
 */
#include "lwl/TextClipboard.h"

#include <mutex>

namespace Lumo::Lwl {
namespace {

struct tState {
    std::mutex lock;
    TextClipboard::tSetter setter;
    TextClipboard::tGetter getter;
    std::string localText;
};

tState& state() {
    // The instance is never deleted, so calls made during static destruction still find it.
    static tState* instance = new tState;
    return *instance;
}

} // namespace

void TextClipboard::install(tSetter setter, tGetter getter) {
    tState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.setter = std::move(setter);
    s.getter = std::move(getter);
}

void TextClipboard::setText(const std::string& text) {
    tState& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    if (s.setter) {
        // The function is copied and then called after unlocking. It may then call back in here
        // without deadlocking, and a concurrent install cannot destroy it while it runs.
        tSetter setter = s.setter;
        guard.unlock();
        setter(text);
        return;
    }
    s.localText = text;
}

std::string TextClipboard::text() {
    tState& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    if (s.getter) {
        tGetter getter = s.getter;
        guard.unlock();
        return getter();
    }
    return s.localText;
}

} // namespace Lumo::Lwl
