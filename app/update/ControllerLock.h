#pragma once
// One updater per controller: a lock keyed by the controller's serial
// number, a file locked with flock() in one folder that every user and every
// environment of the machine shares, so that vq4-update run by root through
// sudo, the wizard on the desktop and a script without XDG_RUNTIME_DIR all
// exclude each other. The kernel drops the lock when its holder ends,
// however it ends, so a crashed updater never blocks the next one.
//
// The folder is /run/lock (root's, mode 1777 and sticky): every user can
// make files there, and nobody can remove or replace a file of another
// user. The files lie in it directly: a folder of our own in it would belong
// to whoever made it first, who could then remove the others' lock files or
// close it to them. VQ4_LOCK_DIR names another folder (for tests, which run
// side by side with the same serial numbers).
//
// A lock file is made readable and writable by every user (mode 0666), so
// that whoever holds it can write its process id into it and any second
// updater can name that process. Files are opened without following
// symbolic links and used only when they are regular files. The holder
// removes the file when it lets go; a taker checks after locking that the
// file is still the one the name leads to, so two updaters never hold two
// files of the same name. When the lock can be had neither way (the folder
// is missing or unsafe, the file cannot be made or opened, something else
// stands at its name), why says what failed, and the caller sends nothing.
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
        eUnavailable // no lock could be had (why says what failed)
    };
    struct tAttempt {
        eOutcome outcome = eUnavailable;
        std::unique_ptr<ControllerLock> lock; // when taken
        long holder = 0;                      // the holder's process id, when held and known
        std::string why;                      // when unavailable
    };

    static constexpr const char* kFolder = "/run/lock";
    // The environment variable that moves the folder.
    static constexpr const char* kFolderVariable = "VQ4_LOCK_DIR";
    // The bytes of the serial number a file name shows, at most this many.
    static constexpr std::size_t kNamePrefixLength = 32;

    // The lock of the controller with this key (its serial number, or what
    // stands for it).
    static tAttempt take(const std::string& key);
    // The folder the locks are in: VQ4_LOCK_DIR when set, else /run/lock.
    static std::string folder();
    // The lock file's name for a key, at most 85 bytes whatever the key:
    // "vq4-controller-", the key's first bytes (letters, digits, '-' and '_'
    // as they are, every other byte as %XX; at most kNamePrefixLength), '-'
    // and the BLAKE2b-128 hash of the whole key in hex, then ".lock". No key
    // leads out of the folder, and keys that begin alike still differ.
    static std::string fileName(const std::string& key);

    ~ControllerLock();
    ControllerLock(const ControllerLock&) = delete;
    ControllerLock& operator=(const ControllerLock&) = delete;

    const std::string& key() const { return m_key; }

private:
    ControllerLock(int fd, std::string key, std::string path)
        : m_fd(fd), m_key(std::move(key)), m_path(std::move(path)) {}

    int m_fd;
    std::string m_key;
    std::string m_path;
};

} // namespace Lumo
