// Test support for programs that drive libusb under umockdev: one ioctl at a
// time in the whole process.
//
// umockdev 0.17's preload library forwards the ioctls of an emulated device
// node over one socket per file descriptor, without a lock of its own, while
// libusb submits transfers on the caller's thread and reaps them on its event
// thread, on the same descriptor; and a device node removed from the testbed
// while a request is in flight loses its connection. Either aborts the
// process. Defined in the test program, this ioctl comes before the
// preloaded ones, takes a process-wide lock and passes the call on; the
// bridge takes the same lock while it changes the testbed. None of the
// emulated requests blocks, so holding the lock across one cannot stall
// another thread for long.
#include "support/SerialIoctl.h"

#include <cstdarg>
#include <dlfcn.h>

namespace Lumo::Lhl2::Testing {

std::recursive_mutex& serialIoctlLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace Lumo::Lhl2::Testing

extern "C" int ioctl(int fd, unsigned long request, ...) {
    using Next = int (*)(int, unsigned long, void*);
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "ioctl"));
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    std::lock_guard guard(Lumo::Lhl2::Testing::serialIoctlLock());
    return next(fd, request, argument);
}
