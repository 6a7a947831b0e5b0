#pragma once
// Test support: the lock that keeps the process to one emulated ioctl at a
// time (see SerialIoctl.cpp). Whoever changes the umockdev testbed holds it
// too, so a device never disappears under a request in flight.
#include <mutex>

namespace Lumo::Lhl2::Testing {

std::recursive_mutex& serialIoctlLock();

} // namespace Lumo::Lhl2::Testing
