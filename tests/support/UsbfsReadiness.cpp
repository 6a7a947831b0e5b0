/*
 * Keeps one process-wide table, under one mutex, of how many finished URBs each emulated usbfs
 * node holds, which nodes have lost their device, and which eventfds belong to threads now waiting
 * in poll. The setters wake each registered waiter by writing 1 to its eventfd; the queries read
 * the same table. A poller registers before it checks readiness, so a change made between its
 * check and its poll still wakes it.
 */
#include "support/UsbfsReadiness.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Lumo::Lhl2::Testing::UsbfsReadiness {
namespace {

struct tState {
    std::mutex lock;
    std::map<std::string, std::size_t> finished;
    std::set<int> waiters;
    std::set<std::string> gone;
};

// Never destroyed: a libusb session a test abandons goes on reaping through
// a bridge it keeps until the process has ended.
tState& state() {
    static tState* s = new tState;
    return *s;
}

// One descriptor per thread for as long as the thread lives.
struct tThreadFd {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~tThreadFd() {
        if (fd >= 0)
            ::close(fd);
    }
};

void wakeWaiters(const tState& s) {
    const std::uint64_t one = 1;
    for (int fd : s.waiters)
        [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
}

} // namespace

void setFinished(const std::string& node, std::size_t count) {
    tState& s = state();
    std::lock_guard lock(s.lock);
    std::size_t& held = s.finished[node];
    // Only a rise wakes waiters: going from 0 to 1 wakes them, while going from 3 to 2 after a
    // reap only lowers the count.
    bool woke = count > held;
    held = count;
    if (woke)
        wakeWaiters(s);
}

void setGone(const std::string& node) {
    tState& s = state();
    std::lock_guard lock(s.lock);
    // Only the first report for a node wakes anyone; a repeat finds the node already in the set.
    if (s.gone.insert(node).second)
        wakeWaiters(s);
}

void setPresent(const std::string& node) {
    tState& s = state();
    std::lock_guard lock(s.lock);
    s.gone.erase(node);
}

bool isGone(const std::string& node) {
    tState& s = state();
    std::lock_guard lock(s.lock);
    return s.gone.count(node) != 0;
}

bool hasFinished(const std::string& node) {
    tState& s = state();
    std::lock_guard lock(s.lock);
    auto it = s.finished.find(node);
    return it != s.finished.end() && it->second > 0;
}

int threadWakeFd() {
    // Thread-local, so each polling thread waits on its own eventfd, made on first use and closed
    // when the thread ends.
    thread_local tThreadFd mine;
    return mine.fd;
}

void registerWaiter(int fd) {
    tState& s = state();
    std::lock_guard lock(s.lock);
    s.waiters.insert(fd);
}

void unregisterWaiter(int fd) {
    tState& s = state();
    std::lock_guard lock(s.lock);
    s.waiters.erase(fd);
}

} // namespace Lumo::Lhl2::Testing::UsbfsReadiness
