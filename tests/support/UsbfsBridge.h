#pragma once
// Test support: shows a VirtualController to libusb as a USB device of a
// umockdev testbed. Each time the controller arrives on the bus it appears
// as a sysfs device (with its descriptors) and a usbfs node with a new
// device number, announced by an "add" uevent; when it leaves, its node
// gets a "remove" uevent and its transfers still in flight end as the
// kernel ends them. The usbfs ioctls libusb sends (control URBs submitted,
// reaped and discarded, interface claims, kernel driver queries, port
// reset) are carried out on the controller.
#include "hl/driver/DelayedCalls.h"
#include "hl/driver/virtual/VirtualController.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <umockdev.h>
#include <vector>

namespace Lumo::Lhl2::Testing {

class UsbfsBridge {
public:
    // The controller is shown on bus 1 at the given port ("1-<port>").
    UsbfsBridge(UMockdevTestbed* testbed, std::shared_ptr<VirtualController> controller,
                unsigned port = 1);
    ~UsbfsBridge();
    UsbfsBridge(const UsbfsBridge&) = delete;
    UsbfsBridge& operator=(const UsbfsBridge&) = delete;

    // A kernel driver bound to an interface: reported to libusb until it
    // disconnects it, and back once libusb reconnects it.
    void bindKernelDriver(unsigned interfaceNumber, const std::string& name);
    bool kernelDriverBound(unsigned interfaceNumber) const;
    unsigned kernelDriverDisconnects() const;
    // An interface another program has claimed: libusb's claims of it fail
    // as busy, as the kernel refuses a second claimant.
    void claimElsewhere(unsigned interfaceNumber);
    // Interfaces libusb has claimed and not released.
    std::vector<unsigned> claimedInterfaces() const;
    unsigned claims() const;

    // Waits until the testbed shows the controller's latest bus change.
    void settle();
    // From now on a discarded URB is never given back, as by a device or
    // kernel that loses it: only its owner's own limits end the wait.
    void keepDiscardedUrbs();

private:
    // A URB belongs to the open file it was submitted on, as in the kernel:
    // only that file reaps or discards it.
    struct tUrb {
        UMockdevIoctlData* data;
        std::string node;
        UMockdevIoctlClient* file;
    };

    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
    static void onClosed(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
    void forget(UMockdevIoctlClient* file);
    void handle(UMockdevIoctlClient* client);
    void submitUrb(UMockdevIoctlClient* client, std::uint32_t attachment);
    void reapUrb(UMockdevIoctlClient* client, bool present);
    void discardUrb(UMockdevIoctlClient* client);
    void claim(UMockdevIoctlClient* client, bool claiming);
    void getDriver(UMockdevIoctlClient* client);
    void driverIoctl(UMockdevIoctlClient* client);

    void publishFinished(const std::string& node) const;

    void onBus(bool arrived);
    void appear();
    void disappear();

    UMockdevTestbed* m_testbed;
    std::shared_ptr<VirtualController> m_controller;
    unsigned m_port;
    UMockdevIoctlBase* m_handler;

    mutable std::mutex m_lock;
    unsigned m_deviceNumber; // each attachment takes the next one
    std::string m_node;      // device node of the current attachment, if present
    std::string m_sysPath;   // its sysfs path
    std::map<std::string, std::uint32_t> m_attachments; // node -> attachment
    std::vector<tUrb> m_inFlight;
    std::vector<tUrb> m_done;
    std::map<unsigned, std::string> m_kernelDrivers; // bound, by interface
    std::set<unsigned> m_claimedElsewhere;
    std::map<unsigned, std::string> m_disconnected; // disconnected by libusb
    std::vector<unsigned> m_claimed;
    unsigned m_claims = 0;
    unsigned m_disconnects = 0;
    bool m_keepDiscarded = false;

    // Applies bus changes to the testbed in order, off the ioctl thread.
    DelayedCalls m_bus;
};

} // namespace Lumo::Lhl2::Testing
