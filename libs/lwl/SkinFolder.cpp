#include "lwl/SkinFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Lumo::Lwl {
namespace {

namespace fs = std::filesystem;

// Every part below the skin folder: no link is followed, nothing blocks
// (a FIFO opens at once and is then refused), no terminal is taken over.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
constexpr std::size_t kReadChunk = 64 * 1024;

// An open descriptor, closed when it goes.
class tDescriptor {
public:
    explicit tDescriptor(int fd = -1) : m_fd(fd) {}
    ~tDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    tDescriptor(const tDescriptor&) = delete;
    tDescriptor& operator=(const tDescriptor&) = delete;
    tDescriptor& operator=(tDescriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Empty when the user (or root) owns the entry and only the owner may
// change it; otherwise why not, after the word naming the entry.
std::string trustProblem(const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return fmt::format("belongs to user {}, neither to you nor to root", st.st_uid);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return fmt::format("may be changed by its group or by others (mode {:04o})",
                           st.st_mode & 07777);
    return {};
}

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no regular file";
}

// Adds the parts of a name below a sub-folder, or says why the name is
// refused.
bool splitName(const std::string& name, std::vector<std::string>& parts, std::string& reason) {
    if (name.find('\0') != std::string::npos) {
        reason = "the name holds a NUL character";
        return false;
    }
    if (!name.empty() && name.front() == '/') {
        reason = "an absolute name reaches outside the skin";
        return false;
    }
    const std::size_t before = parts.size();
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") {
            reason = "a name with \"..\" reaches outside the skin";
            return false;
        }
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    if (parts.size() == before) {
        reason = "the name names no file";
        return false;
    }
    return true;
}

} // namespace

SkinFolder::SkinFolder(int descriptor, fs::path path)
    : m_descriptor(descriptor), m_path(std::move(path)) {}

SkinFolder::~SkinFolder() {
    ::close(m_descriptor);
}

std::unique_ptr<SkinFolder> SkinFolder::open(const fs::path& folder, std::string& reason) {
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    if (error)
        absolute = folder;
    tDescriptor fd(::open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int code = errno;
        reason = code == ENOENT    ? "it does not exist"
                 : code == ENOTDIR ? "it is not a folder"
                                   : fmt::format("it cannot be opened ({})", std::strerror(code));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        reason = fmt::format("it cannot be examined ({})", std::strerror(errno));
        return nullptr;
    }
    if (std::string problem = trustProblem(st); !problem.empty()) {
        reason = "it " + problem;
        return nullptr;
    }
    return std::unique_ptr<SkinFolder>(new SkinFolder(fd.release(), absolute.lexically_normal()));
}

SkinFolder::tFile SkinFolder::read(const std::string& subFolder, const std::string& name,
                                   std::uint64_t maxBytes) const {
    tFile file;
    file.path = m_path.string() + "/" + subFolder + "/" + name;
    auto refuse = [&file](std::string reason) {
        file.outcome = eRefused;
        file.reason = std::move(reason);
        file.bytes.clear();
        return std::move(file);
    };

    std::vector<std::string> parts{subFolder};
    std::string reason;
    if (!splitName(name, parts, reason))
        return refuse(reason);

    // The skin folder itself may have been opened up since it was taken.
    struct stat st {};
    if (::fstat(m_descriptor, &st) != 0)
        return refuse(fmt::format("the skin folder cannot be examined ({})", std::strerror(errno)));
    if (std::string problem = trustProblem(st); !problem.empty())
        return refuse("the skin folder " + problem);

    tDescriptor current;
    int at = m_descriptor;
    fs::path walked = m_path;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        walked /= parts[i];
        const char* what = last ? "the file" : "the folder";
        tDescriptor next(::openat(at, parts[i].c_str(), kOpenFlags));
        if (next.get() < 0) {
            const int code = errno;
            if (code == ENOENT || code == ENOTDIR)
                return file; // missing
            if (code == ELOOP)
                return refuse(fmt::format("{} {} is a symbolic link", what, walked.string()));
            if (code == ENXIO)
                return refuse(fmt::format("{} {} is a socket", what, walked.string()));
            return refuse(fmt::format("{} {} cannot be opened ({})", what, walked.string(),
                                      std::strerror(code)));
        }
        if (::fstat(next.get(), &st) != 0)
            return refuse(fmt::format("{} {} cannot be examined ({})", what, walked.string(),
                                      std::strerror(errno)));
        // A folder where a file is named, or a file where a folder is, is
        // no resource: the name is missing, as before the skin rules.
        if (S_ISDIR(st.st_mode) == last && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
            return file;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            return refuse(fmt::format("{} {} is {}, not a regular file", what, walked.string(),
                                      kindOf(st.st_mode)));
        if (std::string problem = trustProblem(st); !problem.empty())
            return refuse(fmt::format("{} {} {}", what, walked.string(), problem));
        current = std::move(next);
        at = current.get();
    }

    if (std::uint64_t(st.st_size) > maxBytes)
        return refuse(
            fmt::format("it holds {} bytes, more than the {} a skin file of its kind may hold",
                        std::uint64_t(st.st_size), maxBytes));
    // Read to the end, not to the size seen: the file may grow meanwhile.
    file.bytes.reserve(std::size_t(st.st_size));
    std::size_t used = 0;
    for (;;) {
        file.bytes.resize(used + kReadChunk);
        const ssize_t got = ::read(at, file.bytes.data() + used, kReadChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse(fmt::format("it cannot be read ({})", std::strerror(errno)));
        if (got == 0)
            break;
        used += std::size_t(got);
        if (used > maxBytes)
            return refuse(fmt::format(
                "it grew to more than the {} bytes a skin file of its kind may hold", maxBytes));
    }
    file.bytes.resize(used);
    file.outcome = eRead;
    return file;
}

} // namespace Lumo::Lwl
