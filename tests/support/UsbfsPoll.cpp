// Test support for programs whose libusb event loop should wait as it does
// on the kernel's usbfs: an emulated usbfs file (opened under /dev/bus/usb)
// polls writable only while its node holds a finished URB (see
// UsbfsReadiness), and with POLLHUP and POLLERR once its device has left.
// Without this, umockdev's always-writable socket turns
// libusb's event thread into a loop of empty reaps that competes with the
// requests for the emulation. Linked into the program (its poll, open and
// close come before the preloaded ones); the other descriptors poll as
// they would. LUMO_USBFS_POLL=socket polls the usbfs files as plain sockets
// again, to compare with umockdev's own behaviour.
#include "support/UsbfsReadiness.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace Readiness = Lumo::Lhl2::Testing::UsbfsReadiness;

struct tFiles {
    std::mutex lock;
    std::map<int, std::string> nodes; // usbfs descriptor -> node
    std::atomic<int> count{0};
};

// Never destroyed: descriptors are closed and polled until the process ends.
tFiles& files() {
    static tFiles* f = new tFiles;
    return *f;
}

template <typename T> T next(const char* name) {
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

int remember(int fd, const char* path) {
    if (fd >= 0 && std::strncmp(path, "/dev/bus/usb/", 13) == 0) {
        tFiles& f = files();
        std::lock_guard lock(f.lock);
        if (f.nodes.emplace(fd, path).second)
            ++f.count;
    }
    return fd;
}

std::string nodeOf(int fd) {
    tFiles& f = files();
    std::lock_guard lock(f.lock);
    auto it = f.nodes.find(fd);
    return it == f.nodes.end() ? std::string() : it->second;
}

// The descriptors of the set that are usbfs files asked for POLLOUT.
struct tWatched {
    nfds_t index;
    std::string node;
};

std::vector<tWatched> watched(const pollfd* fds, nfds_t n) {
    std::vector<tWatched> found;
    for (nfds_t i = 0; i < n; ++i)
        if (fds[i].events & POLLOUT)
            if (std::string node = nodeOf(fds[i].fd); !node.empty())
                found.push_back({i, std::move(node)});
    return found;
}

using Poll = int (*)(pollfd*, nfds_t, int);

int pollWatched(pollfd* fds, nfds_t n, int timeout, const std::vector<tWatched>& usbfs) {
    static const Poll realPoll = next<Poll>("poll");
    const int wake = Readiness::threadWakeFd();
    std::vector<pollfd> set(fds, fds + n);
    for (const auto& w : usbfs)
        set[w.index].events &= short(~POLLOUT);
    set.push_back({wake, POLLIN, 0});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    Readiness::registerWaiter(wake);
    int result = 0;
    for (;;) {
        // Checked after registering: a URB that finishes from here on
        // wakes the poll below.
        bool anyReady = false;
        for (const auto& w : usbfs)
            anyReady = anyReady || Readiness::hasFinished(w.node) || Readiness::isGone(w.node);
        int wait = anyReady ? 0 : timeout;
        if (!anyReady && timeout > 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        int r = realPoll(set.data(), nfds_t(set.size()), wait);
        if (r < 0) {
            result = r;
            break;
        }
        if (set.back().revents) {
            std::uint64_t drained;
            [[maybe_unused]] auto bytes = ::read(wake, &drained, sizeof drained);
        }
        result = 0;
        for (nfds_t i = 0; i < n; ++i)
            fds[i].revents = set[i].revents;
        for (const auto& w : usbfs) {
            if (Readiness::hasFinished(w.node))
                fds[w.index].revents |= POLLOUT;
            if (Readiness::isGone(w.node))
                fds[w.index].revents |= POLLHUP | POLLERR;
        }
        for (nfds_t i = 0; i < n; ++i)
            result += fds[i].revents != 0;
        if (result > 0 || wait == 0)
            break;
    }
    int saved = errno;
    Readiness::unregisterWaiter(wake);
    errno = saved;
    return result;
}

} // namespace

extern "C" int open(const char* path, int flags, ...) {
    static const auto realOpen = next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return remember(realOpen(path, flags, mode), path);
}

extern "C" int open64(const char* path, int flags, ...) {
    static const auto realOpen = next<int (*)(const char*, int, ...)>("open64");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return remember(realOpen(path, flags, mode), path);
}

extern "C" int close(int fd) {
    static const auto realClose = next<int (*)(int)>("close");
    tFiles& f = files();
    if (f.count.load(std::memory_order_relaxed) > 0) {
        std::lock_guard lock(f.lock);
        if (f.nodes.erase(fd))
            --f.count;
    }
    return realClose(fd);
}

extern "C" int poll(pollfd* fds, nfds_t n, int timeout) {
    static const Poll realPoll = next<Poll>("poll");
    static const bool asSockets = [] {
        const char* v = std::getenv("LUMO_USBFS_POLL");
        return v && std::strcmp(v, "socket") == 0;
    }();
    if (asSockets || files().count.load(std::memory_order_relaxed) == 0)
        return realPoll(fds, n, timeout);
    auto usbfs = watched(fds, n);
    if (usbfs.empty())
        return realPoll(fds, n, timeout);
    return pollWatched(fds, n, timeout, usbfs);
}

// What a fortified open() without O_CREAT becomes.
extern "C" int __open_2(const char* path, int flags) {
    static const auto realOpen = next<int (*)(const char*, int)>("__open_2");
    return remember(realOpen(path, flags), path);
}

extern "C" int __open64_2(const char* path, int flags) {
    static const auto realOpen = next<int (*)(const char*, int)>("__open64_2");
    return remember(realOpen(path, flags), path);
}
