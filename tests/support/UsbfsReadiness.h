#pragma once
// Test support: when an emulated usbfs node has URBs to reap. The kernel
// reports a usbfs file writable (POLLOUT) only then; umockdev's node is a
// socket that is always writable, so an event loop polling it would reap
// in a busy loop. UsbfsBridge records here how many finished URBs each node
// holds, and UsbfsPoll's poll() reports POLLOUT from that, waking a poll in
// progress when a URB finishes.
#include <cstddef>
#include <string>

namespace Lumo::Lhl2::Testing::UsbfsReadiness {

// The node's finished URBs, as its bridge holds them now.
void setFinished(const std::string& node, std::size_t count);
bool hasFinished(const std::string& node);
// The device of the node has left the bus: its files poll with POLLHUP and
// POLLERR, as the kernel's do once the device is gone.
void setGone(const std::string& node);
// A device attached at the node (again).
void setPresent(const std::string& node);
bool isGone(const std::string& node);

// A polling thread's wake-up descriptor (an eventfd), written whenever a
// node gets a finished URB while the thread is registered.
int threadWakeFd();
void registerWaiter(int fd);
void unregisterWaiter(int fd);

} // namespace Lumo::Lhl2::Testing::UsbfsReadiness
