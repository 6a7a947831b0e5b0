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

// Opens one part of a name below the skin folder (walked: the path up to
// and with it; last: whether it is the file) and looks at it through the
// descriptor: eRead when it is what the name needs and may be trusted,
// eMissing when there is nothing of that kind, eRefused with the reason.
SkinFolder::eOutcome openPart(int at, const std::string& part, const fs::path& walked, bool last,
                              tDescriptor& next, struct stat& st, std::string& reason) {
    const char* what = last ? "the file" : "the folder";
    next = tDescriptor(::openat(at, part.c_str(), kOpenFlags));
    if (next.get() < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return SkinFolder::eMissing;
        if (code == ELOOP)
            reason = fmt::format("{} {} is a symbolic link", what, walked.string());
        else if (code == ENXIO)
            reason = fmt::format("{} {} is a socket", what, walked.string());
        else
            reason = fmt::format("{} {} cannot be opened ({})", what, walked.string(),
                                 std::strerror(code));
        return SkinFolder::eRefused;
    }
    if (::fstat(next.get(), &st) != 0) {
        reason = fmt::format("{} {} cannot be examined ({})", what, walked.string(),
                             std::strerror(errno));
        return SkinFolder::eRefused;
    }
    // A folder where a file is named, or a file where a folder is, is no
    // resource: the name is missing, just as when nothing of that name
    // exists, and is not refused.
    if (S_ISDIR(st.st_mode) == last && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
        return SkinFolder::eMissing;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        reason = fmt::format("{} {} is {}, not a regular file", what, walked.string(),
                             kindOf(st.st_mode));
    else if (std::string problem = trustProblem(st); !problem.empty())
        reason = fmt::format("{} {} {}", what, walked.string(), problem);
    else
        return SkinFolder::eRead;
    return SkinFolder::eRefused;
}

// Reads the open file to its end, not to the size seen (it may grow
// meanwhile), and refuses it once it holds more than maxBytes.
bool readCapped(int fd, std::size_t sizeSeen, std::uint64_t maxBytes,
                std::vector<std::uint8_t>& bytes, std::string& reason) {
    bytes.reserve(sizeSeen);
    std::size_t used = 0;
    for (;;) {
        bytes.resize(used + kReadChunk);
        const ssize_t got = ::read(fd, bytes.data() + used, kReadChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = fmt::format("it cannot be read ({})", std::strerror(errno));
            return false;
        }
        if (got == 0)
            break;
        used += std::size_t(got);
        if (used > maxBytes) {
            reason = fmt::format(
                "it grew to more than the {} bytes a skin file of its kind may hold", maxBytes);
            return false;
        }
    }
    bytes.resize(used);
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
        walked /= parts[i];
        tDescriptor next;
        switch (openPart(at, parts[i], walked, i + 1 == parts.size(), next, st, reason)) {
        case eMissing:
            return file;
        case eRefused:
            return refuse(reason);
        case eRead:
            break;
        }
        current = std::move(next);
        at = current.get();
    }

    if (std::uint64_t(st.st_size) > maxBytes)
        return refuse(
            fmt::format("it holds {} bytes, more than the {} a skin file of its kind may hold",
                        std::uint64_t(st.st_size), maxBytes));
    if (!readCapped(at, std::size_t(st.st_size), maxBytes, file.bytes, reason))
        return refuse(reason);
    file.outcome = eRead;
    return file;
}

} // namespace Lumo::Lwl
