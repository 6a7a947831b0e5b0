// The sockets of the single-instance guard. Messages are a 32-bit code, a
// 32-bit length and the text; each is answered with a 32-bit result
// (1 handled, 0 not).
#include "uia/application/SingleInstanceGuard.h"

#include "gp/FdWatcher.h"
#include "gp/MainThreadHandOff.h"
#include "uia/application/AppModule.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>

namespace Lumo::UIA {
namespace {

using namespace std::chrono_literals;

// How long one side waits for the other before it gives up.
constexpr auto kIoTimeout = 5000ms;
constexpr auto kDeliveryTimeout = 30s;
constexpr auto kReplyTimeout = 40000ms;

struct Guard {
    std::mutex mutex;
    bool keySet = false;
    std::string key;
    bool decided = false;
    bool otherRuns = false;
    int listenFd = -1;
    GP::FdWatcher listener;

    ~Guard() { shutDown(); }
    void shutDown();
};

Guard& guard() {
    // The hand-off's state is made first so that it outlives the guard,
    // whose destructor joins the listener that hands off.
    GP::MainThreadHandOff::hasPoster();
    static Guard g;
    return g;
}

sockaddr_un address(const std::string& name, socklen_t& length) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, name.data(), name.size()); // sun_path[0] = 0: abstract
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return a;
}

bool sameUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

// Waits until fd is ready for the given events; false on time-out or
// error. The listener's own reads wait through its watcher instead, so that
// they end when the guard stops.
bool waitFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd ready{fd, events, 0};
    for (;;) {
        int count = ::poll(&ready, 1, static_cast<int>(timeout.count()));
        if (count < 0 && errno == EINTR)
            continue;
        return count > 0 && (ready.revents & events) != 0;
    }
}

// Reads size bytes; false on time-out, error, end of stream or (with a
// watcher) a stop of the listener.
bool readAll(int fd, void* data, std::size_t size, std::chrono::milliseconds timeout,
             const GP::FdWatcher* watcher = nullptr) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        if (!(watcher ? watcher->waitReadable(fd, timeout) : waitFor(fd, POLLIN, timeout)))
            return false;
        ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        if (!waitFor(fd, POLLOUT, kIoTimeout))
            return false;
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs the delivery on the user-interface thread and waits for its answer;
// 0 when there is no loop, it does not answer in time or the guard stops.
std::uint32_t deliverOnMainThread(const GP::FdWatcher& listener, std::uint32_t code,
                                  std::string text) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    bool posted = GP::MainThreadHandOff::post([answer, code, text = std::move(text)] {
        answer->set_value(SingleInstanceGuard::deliver(code, text));
    });
    if (!posted)
        return 0;
    auto deadline = std::chrono::steady_clock::now() + kDeliveryTimeout;
    while (result.wait_for(50ms) != std::future_status::ready) {
        if (listener.stopRequested() || std::chrono::steady_clock::now() > deadline)
            return 0;
    }
    try {
        return result.get() ? 1 : 0;
    } catch (const std::future_error&) {
        return 0; // the loop went away with the call still queued
    }
}

// On the listener's thread: one connection of a later instance.
void serve(int connection, const GP::FdWatcher& listener) {
    if (!sameUser(connection))
        return;
    for (;;) {
        std::uint32_t header[2];
        if (!readAll(connection, header, sizeof header, kIoTimeout, &listener))
            return;
        if (header[1] > SingleInstanceGuard::kMaxText)
            return;
        std::string text(header[1], '\0');
        if (!readAll(connection, text.data(), text.size(), kIoTimeout, &listener))
            return;
        std::uint32_t reply = deliverOnMainThread(listener, header[0], std::move(text));
        if (!writeAll(connection, &reply, sizeof reply))
            return;
    }
}

void Guard::shutDown() {
    listener.stop();
    if (listenFd >= 0)
        ::close(listenFd);
    listenFd = -1;
    decided = false;
    otherRuns = false;
}

// Becomes the first instance by taking the socket name, or finds the
// instance that holds it.
void decide(Guard& g) {
    const std::string name = SingleInstanceGuard::socketName(g.key, ::getuid());
    socklen_t length = 0;
    sockaddr_un a = address(name, length);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return; // no guard possible: run as a first instance
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) == 0) {
        const auto accept = [&g, fd](GP::FdWatcher::eReady ready) {
            if (ready == GP::FdWatcher::eReady::eClosed)
                return false;
            int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                serve(connection, g.listener);
                ::close(connection);
            }
            return true;
        };
        if (::listen(fd, 8) != 0 || !g.listener.start(fd, accept)) {
            ::close(fd);
            return;
        }
        g.listenFd = fd;
        return;
    }
    g.otherRuns = errno == EADDRINUSE;
    ::close(fd);
}

// Sends the messages to the first instance; false when it cannot be reached
// or belongs to another user.
bool handOver(const std::string& key, const std::vector<SingleInstanceGuard::tHandOver>& messages) {
    socklen_t length = 0;
    sockaddr_un a = address(SingleInstanceGuard::socketName(key, ::getuid()), length);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), length) == 0 && sameUser(fd);
    for (std::size_t i = 0; ok && i < messages.size(); ++i) {
        const auto& m = messages[i];
        std::uint32_t header[2] = {m.code, static_cast<std::uint32_t>(m.text.size())};
        std::uint32_t reply = 0;
        if (!writeAll(fd, header, sizeof header) || !writeAll(fd, m.text.data(), m.text.size()) ||
            !readAll(fd, &reply, sizeof reply, kReplyTimeout))
            break; // the first instance stopped answering: this one still exits
    }
    ::close(fd);
    return ok;
}

} // namespace

std::string SingleInstanceGuard::socketName(const std::string& key, unsigned userId) {
    std::string name = "lumo-instance." + std::to_string(userId) + ".";
    constexpr std::size_t kRoom = sizeof(sockaddr_un::sun_path) - 1;
    if (name.size() + key.size() <= kRoom)
        return name + key;
    // A long key is replaced by its 64-bit FNV-1a hash.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "#%016llx", static_cast<unsigned long long>(hash));
    return name + text;
}

bool SingleInstanceGuard::isOtherInstanceRunning(const std::string& key, int mode) {
    Guard& g = guard();
    std::lock_guard lock(g.mutex);
    if (!g.keySet) {
        g.key = key;
        g.keySet = true;
    }
    AppModule* module = AppModule::registered();
    if (!module || !module->application())
        return false;
    if (!g.decided) {
        decide(g);
        g.decided = true;
    }
    if (!g.otherRuns)
        return false;

    std::vector<tHandOver> messages;
    std::vector<std::string> arguments = commandLine();
    if (arguments.size() < 2) {
        if (mode == 1)
            return false;
    } else if (auto message = handOverFor(arguments[1])) {
        messages.push_back(std::move(*message));
    }
    messages.push_back({kRaiseWindow, {}});
    // An instance that cannot be reached, or a socket held by another user,
    // does not keep this one from running.
    return handOver(g.key, messages);
}

void SingleInstanceGuard::close() {
    Guard& g = guard();
    std::lock_guard lock(g.mutex);
    g.shutDown();
}

} // namespace Lumo::UIA
