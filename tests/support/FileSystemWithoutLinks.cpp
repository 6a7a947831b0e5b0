// Preloaded into a program a test starts, this library makes every file
// system look like one that cannot move a file without replacing another
// (renameat2 fails with EINVAL, as the kernel answers RENAME_NOREPLACE on a
// file system that cannot do it) and, with LUMO_TEST_NO_HARD_LINKS=1 in the
// program's environment, like one without hard links (link and linkat fail
// with EPERM, as on vfat and exFAT, where users keep files on USB sticks).
// Each refusal is noted, a line with the call's name, in the file
// LUMO_TEST_REFUSALS names, if it does, so that a test sees the program
// went the other way. Every other call goes to the C library.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool noHardLinks() {
    const char* value = std::getenv("LUMO_TEST_NO_HARD_LINKS");
    return value && std::strcmp(value, "1") == 0;
}

int refuse(const char* call, int error) {
    if (const char* note = std::getenv("LUMO_TEST_REFUSALS")) {
        const int fd = ::open(note, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::size_t length = std::strlen(call);
            [[maybe_unused]] ssize_t n = ::write(fd, call, length);
            n = ::write(fd, "\n", 1);
            ::close(fd);
        }
    }
    errno = error;
    return -1;
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int renameat2(int, const char*, int, const char*, unsigned) {
    return refuse("renameat2", EINVAL);
}

extern "C" int link(const char* from, const char* to) {
    using Link = int (*)(const char*, const char*);
    static const Link real = next<Link>("link");
    if (noHardLinks() || !real)
        return refuse("link", EPERM);
    return real(from, to);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    using Linkat = int (*)(int, const char*, int, const char*, int);
    static const Linkat real = next<Linkat>("linkat");
    if (noHardLinks() || !real)
        return refuse("linkat", EPERM);
    return real(fromFolder, from, toFolder, to, flags);
}
