#include "update/FirmwareBackup.h"

#include "firmware/ControllerIds.h"
#include "firmware/DfuSuffix.h"
#include "hl/FirmwareImageCheck.h"
#include "update/IUpdateLogic.h"
#include "update/SafeFileName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumo {
namespace {

// A serial number longer than this (made safe) is cut.
constexpr std::size_t kSerialNameMax = 64;
// Names a backup tries before it gives up: NAME.dfu, NAME-2.dfu, ...
constexpr int kSameNames = 9;
// What the name of a temporary file adds to the name it stands for: '.'
// before, '.' and eight hex digits after.
constexpr std::size_t kTemporaryExtra = 10;

std::string systemError(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

std::string hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", unsigned(value));
    return text;
}

std::uint32_t crcOf(std::span<const std::uint8_t> bytes) {
    return Lhl2::FirmwareImageCheck::wholeImageCrc(bytes);
}

class tDescriptor {
public:
    explicit tDescriptor(int fd) : m_fd(fd) {}
    ~tDescriptor() { close(); }
    tDescriptor(const tDescriptor&) = delete;
    tDescriptor& operator=(const tDescriptor&) = delete;
    int get() const { return m_fd; }
    // The error of a close that failed (a delayed write error), or 0.
    int close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes = bytes.subspan(std::size_t(n));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name the folder's file system takes (NAME_MAX where it does
// not say).
std::size_t nameMax(const std::string& folder) {
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? std::size_t(max) : std::size_t(255);
}

bool exists(const std::string& path) {
    struct stat s;
    return ::lstat(path.c_str(), &s) == 0;
}

// A hidden name beside the target's, as long as the file system allows: the
// target's name, cut (not inside a UTF-8 sequence) where it must be.
std::string temporaryName(const std::string& name, std::size_t max, std::uint32_t salt) {
    std::size_t keep = std::min(name.size(), max > kTemporaryExtra ? max - kTemporaryExtra : 0);
    while (keep > 0 && keep < name.size() && (std::uint8_t(name[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + name.substr(0, keep) + "." + hex8(salt);
}

// Makes a temporary file in the folder, mode 0666 less the umask; its
// descriptor, or -1 with errno set.
int createTemporary(const std::string& folder, const std::string& name, std::string& temporary) {
    std::random_device random;
    const std::size_t max = nameMax(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "/" + temporaryName(name, max, std::uint32_t(random()));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The file system (or the kernel) cannot move a file this way; another
// way may. (ENOTSUP is EOPNOTSUPP on Linux.)
bool cannotRename(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}
bool cannotLink(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// Moves the finished temporary file to path unless something is there: 0,
// or the errno (EEXIST: something is).
int placeExclusively(const std::string& temporary, const std::string& path) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!cannotRename(errno))
        return errno;
    if (::link(temporary.c_str(), path.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    if (!cannotLink(errno))
        return errno;
    // No hard links either: the name is claimed, then the whole file
    // renamed over the claim.
    tDescriptor claim(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (claim.get() < 0)
        return errno;
    claim.close();
    if (std::rename(temporary.c_str(), path.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlink(path.c_str());
    return error;
}

// Whether the file at path holds exactly these bytes (a regular file, not
// followed through a link).
bool holdsExactly(const std::string& path, std::span<const std::uint8_t> bytes) {
    const tDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat s;
    if (fd.get() < 0 || ::fstat(fd.get(), &s) != 0 || !S_ISREG(s.st_mode) ||
        std::size_t(s.st_size) != bytes.size())
        return false;
    // One byte more than expected: a file that grew after the look differs.
    std::vector<std::uint8_t> held(bytes.size() + 1);
    std::size_t got = 0;
    while (got < held.size()) {
        const ssize_t n = ::read(fd.get(), held.data() + got, held.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    return got == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin());
}

// The serial number as a bounded part of a file name.
std::string serialName(const std::string& serial) {
    if (serial.empty())
        return "no-serial";
    const std::string safe = SafeFileName::of(serial);
    if (safe.size() <= kSerialNameMax)
        return safe;
    // Cut before an escape (%XX) rather than inside it; '~' is escaped in a
    // safe name, so a cut one cannot look like another serial number.
    std::size_t cut = kSerialNameMax - 12;
    while (cut > 0 && (safe[cut - 1] == '%' || (cut >= 2 && safe[cut - 2] == '%')))
        --cut;
    return safe.substr(0, cut) + "~" +
           hex8(crcOf({reinterpret_cast<const std::uint8_t*>(serial.data()), serial.size()}));
}

} // namespace

std::string FirmwareBackup::defaultFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/vq4-updater/backups";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/vq4-updater/backups";
    return {};
}

std::vector<std::uint8_t> FirmwareBackup::dfuFile(std::span<const std::uint8_t> firmware,
                                                  std::uint16_t release) {
    return DfuSuffix::file(firmware, release, VQ4::kControllerProductId, VQ4::kControllerVendorId);
}

std::string FirmwareBackup::fileName(const std::string& serial, std::uint16_t release,
                                     std::span<const std::uint8_t> firmware) {
    const std::string revision =
        release == kUnknownRelease ? "unknown" : IUpdateLogic::revisionText(release);
    return serialName(serial) + "-" + revision + "-" + hex8(crcOf(firmware)) + ".dfu";
}

FirmwareBackup::eFile FirmwareBackup::checkDestination(const std::string& path, bool replace,
                                                       std::string& problem) {
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    if (name.empty() || name == "." || name == "..") {
        problem = path + " names a folder, not a file";
        return eFailed;
    }
    struct stat s;
    if (::stat(folder.c_str(), &s) != 0) {
        problem = errno == ENOENT ? "the folder " + folder + " does not exist"
                                  : systemError("cannot look at the folder", folder, errno);
        return eFailed;
    }
    if (!S_ISDIR(s.st_mode)) {
        problem = folder + " is not a folder";
        return eFailed;
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        problem = "the folder " + folder + " cannot be written to (" + std::strerror(errno) + ")";
        return eFailed;
    }
    if (const std::size_t max = nameMax(folder); name.size() > max) {
        problem = "the name " + name + " is longer than the " + std::to_string(max) +
                  " bytes its folder's file system allows";
        return eFailed;
    }
    if (::lstat(path.c_str(), &s) == 0) {
        if (!replace) {
            problem = path + " exists";
            return eExists;
        }
        if (S_ISDIR(s.st_mode)) {
            problem = path + " is a folder";
            return eFailed;
        }
    }
    return eDone;
}

FirmwareBackup::eFile FirmwareBackup::write(const std::string& path,
                                            std::span<const std::uint8_t> bytes, bool replace,
                                            std::string& problem) {
    if (!replace && exists(path)) {
        problem = path + " exists";
        return eExists;
    }
    std::string temporary;
    tDescriptor fd(createTemporary(folderOf(path), nameOf(path), temporary));
    if (fd.get() < 0) {
        problem = systemError("cannot write beside", path, errno);
        return eFailed;
    }
    int error = 0;
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        error = errno;
    if (const int closed = fd.close(); error == 0)
        error = closed;
    if (error == 0)
        error = replace ? (std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno)
                        : placeExclusively(temporary, path);
    if (error != 0) {
        ::unlink(temporary.c_str());
        problem = error == EEXIST ? path + " exists" : systemError("cannot write", path, error);
        return error == EEXIST ? eExists : eFailed;
    }
    // The move itself survives a power cut only once the folder is synced.
    if (const tDescriptor dir(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        dir.get() >= 0)
        ::fsync(dir.get());
    return eDone;
}

bool FirmwareBackup::makeFolder(const std::string& folder, std::string& problem) {
    for (std::size_t at = 1; at != std::string::npos;) {
        at = folder.find('/', at + 1);
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = systemError("cannot make the folder", part, errno);
            return false;
        }
    }
    struct stat s;
    if (::stat(folder.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) {
        problem = folder + " is not a folder";
        return false;
    }
    return true;
}

std::string FirmwareBackup::keep(const std::string& folder, const std::string& serial,
                                 std::uint16_t release, std::span<const std::uint8_t> firmware,
                                 std::string& problem) {
    if (folder.empty()) {
        problem = "there is no folder for backups (neither XDG_STATE_HOME nor HOME is set)";
        return {};
    }
    if (!makeFolder(folder, problem))
        return {};
    const std::vector<std::uint8_t> bytes = dfuFile(firmware, release);
    std::string name = fileName(serial, release, firmware);
    const std::string stem = name.substr(0, name.size() - 4);
    for (int n = 1; n <= kSameNames; ++n) {
        const std::string path =
            folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ".dfu");
        if (exists(path)) {
            if (holdsExactly(path, bytes))
                return path;
            continue;
        }
        switch (write(path, bytes, false, problem)) {
        case eDone:
            return path;
        case eExists: // made meanwhile: looked at again
            if (holdsExactly(path, bytes))
                return path;
            continue;
        case eFailed:
            return {};
        }
    }
    problem = "the names for a backup " + name + " in " + folder + " are all taken by other files";
    return {};
}

} // namespace Lumo
