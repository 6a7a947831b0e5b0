/*
 * Implements the bounded whole-file read with POSIX calls. One descriptor, owned by a small
 * closer, is opened without blocking, examined with fstat and then read until end of file or one
 * byte past the limit. Each refusal comes from a helper that leaves bytes empty and sets a problem
 * text. Only a failed open also records its errno.
 */
#include "firmware/BoundedFileReader.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Lumo {
namespace {

std::string systemError(int error) {
    return std::system_category().message(error);
}

// Closes the descriptor when it leaves scope, so every early return below releases it. A negative
// value is held but never closed.
class tDescriptor {
public:
    explicit tDescriptor(int fd) : m_fd(fd) {}
    ~tDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    tDescriptor(const tDescriptor&) = delete;
    tDescriptor& operator=(const tDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

BoundedFileReader::tRead refused(std::string problem, int openError = 0) {
    BoundedFileReader::tRead read;
    read.problem = std::move(problem);
    read.openError = openError;
    return read;
}

BoundedFileReader::tRead tooLarge(unsigned long long size, std::size_t maxSize, const char* kind) {
    char text[160];
    std::snprintf(text, sizeof text, "has %llu bytes, more than the %zu a %s may have", size,
                  maxSize, kind);
    return refused(text);
}

} // namespace

BoundedFileReader::tRead BoundedFileReader::read(const std::string& path, std::size_t maxSize,
                                                 const char* kind) {
    const tDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        // errno is copied at once, so the same value goes into both the message and openError.
        const int error = errno;
        return refused("cannot be opened (" + systemError(error) + ")", error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return refused("cannot be examined (" + systemError(errno) + ")");
    if (S_ISDIR(st.st_mode))
        return refused("is a directory");
    if (S_ISFIFO(st.st_mode))
        return refused("is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return refused("is a device, not a regular file");
    if (!S_ISREG(st.st_mode))
        return refused("is not a regular file");
    if (st.st_size == 0)
        return refused("is empty");
    // Compares the size reported by fstat with the limit before reading. The file may still grow
    // or shrink afterwards, which the loop below catches.
    if (std::size_t(st.st_size) > maxSize)
        return tooLarge((unsigned long long)st.st_size, maxSize, kind);
    tRead result;
    std::vector<std::uint8_t>& bytes = result.bytes;
    // The buffer gets one byte more than the reported size, so a read that fills it shows that the
    // file has grown.
    bytes.resize(std::size_t(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // When the buffer is full, the loop stops if it already holds more than maxSize; otherwise
        // the buffer grows to maxSize + 1. For example, with a size of 100 and a limit of 4096,
        // the buffer grows to 4097 after 101 bytes, and a file that keeps growing stops at 4097
        // bytes and is refused as too large.
        if (got == bytes.size()) {
            if (got > maxSize)
                break;
            bytes.resize(maxSize + 1);
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused("cannot be read (" + systemError(errno) + ")");
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    // A file that shrank to nothing after fstat is still refused as empty.
    if (got == 0)
        return refused("is empty");
    if (got > maxSize)
        return tooLarge(got, maxSize, kind);
    return result;
}

} // namespace Lumo
