// The sockets of the single-instance guard. Messages are a 32-bit code, a
// 32-bit length and the text; each is answered with a 32-bit result
// (1 handled, 0 not).
//
// Which instance comes first is settled under a lock file beside the
// socket (lumo-instance-lock): the first binds and listens while it holds
// the lock, and a later one looks at the socket only after it has the lock itself, so neither an
// instance starting at the same time nor the socket of an instance that
// died (refused connections) can make two first instances. The first
// instance removes its socket under the lock when it stops.
#include "uia/application/SingleInstanceGuard.h"

#include "gp/FdWatcher.h"
#include "gp/Log.h"
#include "gp/MainThreadHandOff.h"
#include "gp/UserRuntimeDirectory.h"
#include "uia/application/AppModule.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace Lumo::UIA {
namespace {

using namespace std::chrono_literals;

// How long one side waits for the other before it gives up.
constexpr auto kIoTimeout = 5000ms;
constexpr auto kDeliveryTimeout = 30s;
constexpr auto kReplyTimeout = 40000ms;

const char* const kLogChannel = "+UIA.SingleInstanceGuard";

void note(const std::string& text) {
    GP::Log::write(kLogChannel, text.data(), text.size());
}

struct Guard {
    std::mutex mutex;
    bool keySet = false;
    std::string key;
    bool decided = false;
    bool otherRuns = false;
    // Where the socket is, once decided; the first instance's listening
    // socket.
    std::string directory;
    std::string path;
    int listenFd = -1;
    // Named by the program (setArgument); otherwise the first one on the
    // command line.
    std::optional<std::string> argument;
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

// The address of a path that fits (socketPath sees to that).
sockaddr_un address(const std::string& path, socklen_t& length) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return a;
}

int connectTo(const std::string& path, int flags) {
    socklen_t length = 0;
    sockaddr_un a = address(path, length);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), length) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The lock file in the sockets' directory, one for every key (a decision
// takes a moment; no key's socket can have its name), held while this
// lives. It stays: a lock file removed while another process waits for it
// would let two processes hold "the" lock.
class DecisionLock {
public:
    explicit DecisionLock(const std::string& directory)
        : m_fd(::open((directory + "/lumo-instance-lock").c_str(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
    }
    ~DecisionLock() {
        if (m_fd >= 0)
            ::close(m_fd); // and the lock with it
    }
    DecisionLock(const DecisionLock&) = delete;
    DecisionLock& operator=(const DecisionLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// What the socket's path holds.
enum class eSocket { eNone, eListening, eStale, eForeign };

eSocket lookAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? eSocket::eNone : eSocket::eForeign;
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
        return eSocket::eForeign;
    // Without waiting: a first instance whose queue is full is alive too.
    int fd = connectTo(path, SOCK_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return eSocket::eListening;
    }
    if (errno == EAGAIN || errno == EINPROGRESS)
        return eSocket::eListening;
    return errno == ECONNREFUSED ? eSocket::eStale : eSocket::eForeign;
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
    if (listenFd >= 0) {
        // Under the lock, so that no later instance takes the socket for a
        // stale one and binds its own just before it is removed here.
        DecisionLock lock(directory);
        ::unlink(path.c_str());
        ::close(listenFd);
    }
    listenFd = -1;
    directory.clear();
    path.clear();
    decided = false;
    otherRuns = false;
}

// Binds and listens on the path as the first instance; false when that
// fails.
bool listenOn(Guard& g, const std::string& path) {
    socklen_t length = 0;
    sockaddr_un a = address(path, length);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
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
        if (::listen(fd, 8) == 0 && g.listener.start(fd, accept)) {
            g.listenFd = fd;
            return true;
        }
        ::unlink(path.c_str());
    }
    ::close(fd);
    return false;
}

// Becomes the first instance by taking the socket, or finds the instance
// that holds it. Whatever stands in the way (no private directory, a path
// too long, something else of the socket's name) leaves this instance
// unguarded: it runs.
void decide(Guard& g) {
    const auto directory = GP::UserRuntimeDirectory::path();
    if (!directory) {
        note("no private runtime directory: running without the single-instance guard");
        return;
    }
    const std::string path = SingleInstanceGuard::socketPath(*directory, g.key);
    if (path.empty()) {
        note("the runtime directory's path is too long for a socket: running unguarded");
        return;
    }
    DecisionLock lock(*directory);
    if (!lock.held()) {
        note("the lock in " + *directory + " cannot be taken: running unguarded");
        return;
    }
    g.directory = *directory;
    g.path = path;
    switch (lookAt(path)) {
    case eSocket::eListening:
        g.otherRuns = true;
        return;
    case eSocket::eStale:
        ::unlink(path.c_str()); // left by an instance that died
        break;
    case eSocket::eForeign:
        note(path + " is no socket of a running instance: running unguarded");
        return;
    case eSocket::eNone:
        break;
    }
    if (!listenOn(g, path))
        note("cannot listen on " + path + ": running unguarded");
}

// Sends the messages to the first instance; false when it cannot be reached
// or belongs to another user.
bool handOver(const std::string& path,
              const std::vector<SingleInstanceGuard::tHandOver>& messages) {
    int fd = connectTo(path, 0);
    if (fd < 0)
        return false;
    bool ok = sameUser(fd);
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

std::string SingleInstanceGuard::socketPath(const std::string& directory, const std::string& key) {
    constexpr std::size_t kRoom = sizeof(sockaddr_un::sun_path) - 1;
    const std::string stem = directory + "/lumo-instance.";
    const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
    if (plain && stem.size() + key.size() <= kRoom)
        return stem + key;
    // Otherwise the key's 64-bit FNV-1a hash names the socket.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "#%016llx", static_cast<unsigned long long>(hash));
    return stem.size() + std::strlen(text) <= kRoom ? stem + text : std::string();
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
    std::string argument;
    if (g.argument) {
        argument = *g.argument;
    } else if (std::vector<std::string> arguments = commandLine(); arguments.size() >= 2) {
        argument = arguments[1];
    }
    if (argument.empty()) {
        if (mode == 1)
            return false;
    } else if (auto message = handOverFor(argument)) {
        messages.push_back(std::move(*message));
    }
    messages.push_back({kRaiseWindow, {}});
    // An instance that cannot be reached, or a socket held by another user,
    // does not keep this one from running.
    return handOver(g.path, messages);
}

void SingleInstanceGuard::setArgument(std::string argument) {
    Guard& g = guard();
    std::lock_guard lock(g.mutex);
    g.argument = std::move(argument);
}

void SingleInstanceGuard::close() {
    Guard& g = guard();
    std::lock_guard lock(g.mutex);
    g.shutDown();
}

} // namespace Lumo::UIA
