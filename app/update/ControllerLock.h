#pragma once
// One updater per controller: a lock keyed by the controller's serial
// number, a file in the user's private runtime directory locked with
// flock(). The kernel drops the lock when its holder ends, however it ends,
// so a crashed updater never blocks the next one. The holder writes its
// process id into the file, so that a second updater can name it.
//
// Locks are per open file: two holders in one process exclude each other as
// two processes do.
#include <memory>
#include <string>

namespace Lumo {

class ControllerLock {
public:
    enum eOutcome {
        eTaken,      // the lock is ours
        eHeld,       // another updater holds it
        eUnavailable // no private place for locks (why says what failed)
    };
    struct tAttempt {
        eOutcome outcome = eUnavailable;
        std::unique_ptr<ControllerLock> lock; // when taken
        long holder = 0;                      // the holder's process id, when held and known
        std::string why;                      // when unavailable
    };

    // The lock of the controller with this key (its serial number, or what
    // stands for it), in the user's private runtime directory.
    static tAttempt take(const std::string& key);
    // The lock file's name for a key: letters, digits, '-' and '_' as they
    // are, every other byte as %XX, so that no key can leave the directory.
    static std::string fileName(const std::string& key);

    ~ControllerLock();
    ControllerLock(const ControllerLock&) = delete;
    ControllerLock& operator=(const ControllerLock&) = delete;

    const std::string& key() const { return m_key; }

private:
    ControllerLock(int fd, std::string key) : m_fd(fd), m_key(std::move(key)) {}

    int m_fd;
    std::string m_key;
};

} // namespace Lumo
