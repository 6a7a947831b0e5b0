/*
 * Keeps a process-wide, mutex-guarded list of listeners paired with tokens. add appends, remove
 * drops by token, and notify calls a snapshot of the list.
 */
#include "lwl/DiagnosticListeners.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Lumo::Lwl {

namespace {

struct tList {
    std::mutex lock;
    int nextToken = 1;
    std::vector<std::pair<int, DiagnosticListeners::tListener>> listeners;
};

tList& list() {
    // Allocated once and never deleted, so notifying still works during static destruction.
    static tList* instance = new tList;
    return *instance;
}

} // namespace

int DiagnosticListeners::add(tListener listener) {
    auto& l = list();
    std::lock_guard<std::mutex> guard(l.lock);
    // Tokens count up from 1 and are never reused, so a stale token removes nothing.
    int token = l.nextToken++;
    l.listeners.emplace_back(token, std::move(listener));
    return token;
}

void DiagnosticListeners::remove(int token) {
    auto& l = list();
    std::lock_guard<std::mutex> guard(l.lock);
    std::erase_if(l.listeners, [token](const auto& entry) { return entry.first == token; });
}

void DiagnosticListeners::notify(const std::string& text) {
    std::vector<tListener> listeners;
    {
        // Called outside the lock, so a listener may add or remove listeners.
        auto& l = list();
        std::lock_guard<std::mutex> guard(l.lock);
        for (const auto& entry : l.listeners)
            listeners.push_back(entry.second);
    }
    // A listener removed during this call still receives this message.
    for (const auto& listener : listeners)
        listener(text);
}

} // namespace Lumo::Lwl
