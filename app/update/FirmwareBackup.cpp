#include "update/FirmwareBackup.h"

#include "firmware/ControllerIds.h"
#include "firmware/DfuSuffix.h"
#include "update/SafeFileName.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumo {
namespace {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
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

// Moves the finished temporary file into place: over an existing file only
// when replace; never half (rename and link are atomic).
bool moveIntoPlace(const std::string& temporary, const std::string& path, bool replace) {
    if (replace)
        return std::rename(temporary.c_str(), path.c_str()) == 0;
    if (::link(temporary.c_str(), path.c_str()) != 0)
        return false;
    ::unlink(temporary.c_str());
    return true;
}

// "X.Y.Z.dfu" or "unknown.dfu": what follows "SERIAL-" in a backup's name.
bool isReleaseTail(const std::string& tail) {
    if (tail == "unknown.dfu")
        return true;
    if (tail.size() < 4 || tail.compare(tail.size() - 4, 4, ".dfu") != 0)
        return false;
    int dots = 0;
    bool digit = false;
    for (std::size_t i = 0; i + 4 < tail.size(); ++i) {
        const char c = tail[i];
        if (c == '.' && digit) {
            ++dots;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return dots == 2 && digit;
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

std::string FirmwareBackup::fileName(const std::string& serial, std::uint16_t release) {
    const std::string revision =
        release == kUnknownRelease ? "unknown" : VQ4UpdaterUpgradeLogic::revisionText(release);
    return SafeFileName::of(serial) + "-" + revision + ".dfu";
}

bool FirmwareBackup::write(const std::string& path, std::span<const std::uint8_t> bytes,
                           bool replace, std::string& problem) {
    struct stat existing;
    if (!replace && ::lstat(path.c_str(), &existing) == 0) {
        problem = path + " exists";
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = systemError("cannot write beside", path);
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written || !moveIntoPlace(temporary, path, replace)) {
        errno = written ? errno : writeError;
        problem = errno == EEXIST ? path + " exists" : systemError("cannot write", path);
        ::unlink(temporary.c_str());
        return false;
    }
    // The move itself survives a power cut only once the folder is synced.
    if (const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool FirmwareBackup::makeFolder(const std::string& folder, std::string& problem) {
    for (std::size_t at = 1; at != std::string::npos;) {
        at = folder.find('/', at + 1);
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = systemError("cannot make the folder", part);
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

void FirmwareBackup::pruneOldest(const std::string& folder, const std::string& serial) {
    const std::string prefix = SafeFileName::of(serial) + "-";
    std::vector<std::pair<struct timespec, std::string>> backups;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            struct stat s;
            if (name.compare(0, prefix.size(), prefix) == 0 &&
                isReleaseTail(name.substr(prefix.size())) &&
                ::lstat((folder + "/" + name).c_str(), &s) == 0 && S_ISREG(s.st_mode))
                backups.emplace_back(s.st_mtim, name);
        }
        ::closedir(dir);
    }
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec)
            return a.first.tv_sec > b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec)
            return a.first.tv_nsec > b.first.tv_nsec;
        return a.second > b.second;
    });
    for (std::size_t i = kKeptPerController; i < backups.size(); ++i)
        ::unlink((folder + "/" + backups[i].second).c_str());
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
    const std::string path = folder + "/" + fileName(serial, release);
    if (!write(path, dfuFile(firmware, release), true, problem))
        return {};
    pruneOldest(folder, serial);
    return path;
}

} // namespace Lumo
