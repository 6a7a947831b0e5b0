/*
 * Keeps the installed poster in one function-local State, created on first use, whose mutex guards
 * every access.
 */
#include "gp/MainThreadHandOff.h"

#include <mutex>
#include <utility>

namespace Lumo::GP {
namespace {

struct State {
    std::mutex mutex;
    MainThreadHandOff::Poster poster;
};

State& state() {
    static State s;
    return s;
}

} // namespace

void MainThreadHandOff::setPoster(Poster poster) {
    std::lock_guard lock(state().mutex);
    state().poster = std::move(poster);
}

bool MainThreadHandOff::hasPoster() {
    std::lock_guard lock(state().mutex);
    return static_cast<bool>(state().poster);
}

bool MainThreadHandOff::post(Work work) {
    std::lock_guard lock(state().mutex);
    if (!state().poster)
        return false;
    // The poster runs while the mutex is held, so setPoster waits until a post in progress has
    // been handed over.
    state().poster(std::move(work));
    return true;
}

void MainThreadHandOff::postOrRun(Work work) {
    {
        std::lock_guard lock(state().mutex);
        if (state().poster) {
            state().poster(std::move(work));
            return;
        }
    }
    // The work runs after the lock is released, so work that posts or installs a poster does not
    // block on the non-recursive mutex.
    work();
}

} // namespace Lumo::GP
