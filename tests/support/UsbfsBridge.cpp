/*
 * Emulates the Linux usbfs device node of one virtual controller inside a umockdev testbed, so
 * libusb talks to the controller through real ioctls. Bus arrivals and departures reported by the
 * controller are posted to m_bus; through onBus, they add or remove a testbed device with a fresh
 * node and device number. The ioctl handler attached to each node routes requests by type. Control
 * URBs run on the controller at submit and then wait in m_inFlight or m_done until they are
 * reaped, discarded, or ended by a disconnect or a closed file. Interface claims and kernel-driver
 * bookkeeping live in plain containers. m_lock guards the bridge's own state and the shared
 * testbed lock guards each testbed change. UsbfsReadiness is told each node's presence and its
 * count of finished URBs.
 */
#include "support/UsbfsBridge.h"

#include "support/SerialIoctl.h"
#include "support/UsbfsReadiness.h"

#include "gp/ErrorCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

namespace Lumo::Lhl2::Testing {
namespace {

namespace Err = GP::Err;
// Every bridge puts its device on this one bus; devices are told apart by port and device number.
constexpr unsigned kBus = 1;

// The testbed is not thread-safe, every bridge changes it from its own
// thread, and a change must not meet an ioctl in flight: the lock that
// serialises the process's ioctls guards the testbed too.
std::recursive_mutex& testbedLock() {
    // A recursive mutex, so code already holding it can lock it again without deadlocking.
    return serialIoctlLock();
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    // Two lowercase hex digits per byte, with no separators: the bytes 0x12, 0x01 become "1201".
    std::string text;
    char two[3];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

// The URB status the kernel gives a control transfer's outcome.
int urbStatus(std::uint32_t result) {
    switch (result) {
    case Err::kSuccess:
        return 0;
    case Err::kDeviceNotConnected:
        return -ESHUTDOWN;
    default:
        // Any other failure is reported as a stall.
        return -EPIPE; // stalled
    }
}

} // namespace

UsbfsBridge::UsbfsBridge(UMockdevTestbed* testbed, std::shared_ptr<VirtualController> controller,
                         unsigned port)
    : m_testbed(testbed), m_controller(std::move(controller)), m_port(port),
      m_handler(umockdev_ioctl_base_new()), m_deviceNumber(port * 10) {
    // Both signals carry this bridge as user data; the destructor releases the handler only after
    // detaching it from every node.
    g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(&UsbfsBridge::onIoctl), this);
    g_signal_connect(m_handler, "client-vanished", G_CALLBACK(&UsbfsBridge::onClosed), this);
    // Bus changes are not handled inside the controller's callback; they are posted to m_bus with
    // zero delay and handled when it runs them.
    m_controller->setBusListener([this](VirtualController&, bool arrived) {
        m_bus.post(std::chrono::nanoseconds(0), [this, arrived] { onBus(arrived); });
    });
    // A controller that is already present at construction gets its device added the same way, as
    // if it had just arrived.
    if (m_controller->isPresent())
        m_bus.post(std::chrono::nanoseconds(0), [this] { onBus(true); });
}

UsbfsBridge::~UsbfsBridge() {
    // Order matters here: the listener is removed first so no new bus events are posted, the
    // pending ones are drained, and only then is the device removed.
    m_controller->setBusListener(nullptr);
    m_bus.drain();
    disappear();
    std::lock_guard testbed(testbedLock());
    // Every node ever attached is detached, not just the current one, because each appearance
    // attached a new node.
    for (auto& [node, attachment] : m_attachments)
        umockdev_testbed_detach_ioctl(m_testbed, node.c_str(), nullptr);
    for (auto* list : {&m_inFlight, &m_done})
        for (auto& urb : *list)
            g_object_unref(urb.data);
    g_object_unref(m_handler);
}

void UsbfsBridge::onBus(bool arrived) {
    if (arrived)
        appear();
    else
        disappear();
}

// A new attachment: a new device number and node, the ioctl handler on the
// node before the "add" uevent so libusb can open it at once.
void UsbfsBridge::appear() {
    // An attachment that is still present is removed first, so a repeated arrival yields one
    // device, not two.
    disappear();
    char node[32], devnum[4];
    unsigned number;
    {
        std::lock_guard lock(m_lock);
        // The number only grows, so each appearance gets a new node name, and a handle on an old
        // node cannot reach the new device.
        number = ++m_deviceNumber;
    }
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", kBus, number);
    std::snprintf(devnum, sizeof devnum, "%03u", number);
    std::lock_guard testbed(testbedLock());
    umockdev_testbed_attach_ioctl(m_testbed, node, m_handler, nullptr);

    std::string name = std::to_string(kBus) + "-" + std::to_string(m_port);
    auto descriptors = m_controller->deviceDescriptor();
    auto configuration = m_controller->configurationDescriptor();
    // The descriptors attribute is the device descriptor followed by the configuration descriptor,
    // as one hex string.
    descriptors.insert(descriptors.end(), configuration.begin(), configuration.end());
    // Uses umockdev's device description format: P is the sysfs path, N the node below /dev (node
    // + 5 skips "/dev/"), E the uevent properties, A the sysfs attributes with an escaped trailing
    // newline, and H a binary attribute in hex.
    std::string text =
        "P: /devices/" + name + "\nN: " + std::string(node + 5) +
        "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: DEVNAME=" + node +
        "\nE: BUSNUM=00" + std::to_string(kBus) + "\nE: DEVNUM=" + devnum +
        "\nA: busnum=" + std::to_string(kBus) + "\\n\nA: devnum=" + std::to_string(number) +
        "\\n\nA: speed=480\\n\nA: bConfigurationValue=1\\n\nH: descriptors=" + hex(descriptors) +
        "\n";
    {
        std::lock_guard lock(m_lock);
        m_node = node;
        UsbfsReadiness::setPresent(m_node);
        m_sysPath = "/sys/devices/" + name;
        // Records which controller attachment this node belongs to, so ioctls on an older node
        // keep addressing their own attachment.
        m_attachments[m_node] = m_controller->attachment();
    }
    // The device is added after m_node is set, so an ioctl that arrives on the new node finds it
    // present.
    umockdev_testbed_add_from_string(m_testbed, text.c_str(), nullptr);
}

// The transfers in flight end as on a disconnect, then the device goes.
void UsbfsBridge::disappear() {
    std::unique_lock lock(m_lock);
    if (m_node.empty())
        return;
    // Only URBs of the current node are ended: they complete with -ESHUTDOWN and become reapable,
    // as after a real unplug.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        if (it->node != m_node) {
            ++it;
            continue;
        }
        reinterpret_cast<usbdevfs_urb*>(it->data->data)->status = -ESHUTDOWN;
        m_done.push_back(*it);
        it = m_inFlight.erase(it);
    }
    // The published count now includes the URBs just ended.
    publishFinished(m_node);
    UsbfsReadiness::setGone(m_node);
    std::string sysPath = m_sysPath;
    m_node.clear();
    m_claimed.clear(); // claims end with the device
    // m_lock is released before the testbed lock is taken; appear takes the testbed lock first, so
    // holding both here in the other order could deadlock.
    lock.unlock();
    std::lock_guard testbed(testbedLock());
    // The remove event is sent before the device leaves the testbed.
    umockdev_testbed_uevent(m_testbed, sysPath.c_str(), "remove");
    umockdev_testbed_remove_device(m_testbed, sysPath.c_str());
}

// What a poll of the node's files reports; called with m_lock held
// whenever the finished URBs change.
void UsbfsBridge::publishFinished(const std::string& node) const {
    auto count = std::size_t(
        std::count_if(m_done.begin(), m_done.end(), [&](const tUrb& u) { return u.node == node; }));
    UsbfsReadiness::setFinished(node, count);
}

void UsbfsBridge::settle() {
    // Lets the controller finish its pending work first, then runs whatever bus events are posted,
    // so the device's arrival or removal has taken effect when this returns.
    m_controller->settle();
    m_bus.drain();
}

gboolean UsbfsBridge::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    static_cast<UsbfsBridge*>(self)->handle(client);
    // TRUE tells umockdev the request is handled; handle completes each request itself on every
    // path.
    return TRUE;
}

void UsbfsBridge::onClosed(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    static_cast<UsbfsBridge*>(self)->forget(client);
}

// A closed file's URBs go with it (the kernel kills them on release).
void UsbfsBridge::forget(UMockdevIoctlClient* file) {
    std::lock_guard lock(m_lock);
    for (auto* list : {&m_inFlight, &m_done}) {
        for (auto it = list->begin(); it != list->end();) {
            if (it->file != file) {
                ++it;
                continue;
            }
            std::string node = it->node;
            // Drops the bridge's reference to the URB data along with the entry.
            g_object_unref(it->data);
            it = list->erase(it);
            // The count is republished after each removal, for that URB's node.
            publishFinished(node);
        }
    }
}

void UsbfsBridge::handle(UMockdevIoctlClient* client) {
    std::string node = umockdev_ioctl_client_get_devnode(client);
    std::uint32_t attachment;
    bool present;
    {
        std::lock_guard lock(m_lock);
        // Read under the lock: an ioctl on a node from an earlier appearance keeps its own
        // attachment but is not present.
        attachment = m_attachments[node];
        present = node == m_node;
    }
    switch (umockdev_ioctl_client_get_request(client)) {
    // Answered even after the device is gone, as are the reaps and discards below.
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        g_autoptr(UMockdevIoctlData) caps = umockdev_ioctl_data_resolve(arg, 0, 4, nullptr);
        // The capabilities include reaping after a disconnect, which lets libusb collect the URBs
        // that a removal ends.
        std::uint32_t value = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                              USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        std::memcpy(caps->data, &value, 4);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        return reapUrb(client, present);
    case USBDEVFS_DISCARDURB:
        return discardUrb(client);
    default:
        break;
    }
    // Every remaining request fails with ENODEV on a node that is not the current one.
    if (!present)
        return umockdev_ioctl_client_complete(client, -1, ENODEV);
    switch (umockdev_ioctl_client_get_request(client)) {
    case USBDEVFS_SUBMITURB:
        return submitUrb(client, attachment);
    case USBDEVFS_CLAIMINTERFACE:
        return claim(client, true);
    case USBDEVFS_RELEASEINTERFACE:
        return claim(client, false);
    case USBDEVFS_GETDRIVER:
        return getDriver(client);
    case USBDEVFS_IOCTL:
        return driverIoctl(client);
    case USBDEVFS_RESET: {
        std::uint32_t e = m_controller->portReset(attachment);
        return umockdev_ioctl_client_complete(client, e ? -1 : 0, e ? ENODEV : 0);
    }
    default:
        // Unknown requests fail with ENOTTY, as an unsupported ioctl does.
        return umockdev_ioctl_client_complete(client, -1, ENOTTY);
    }
}

// A control URB is carried out on the controller at once; its outcome is
// reaped later, unless the controller holds it (then only a discard or a
// disconnect ends it).
void UsbfsBridge::submitUrb(UMockdevIoctlClient* client, std::uint32_t attachment) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    // Only control URBs that carry at least the 8-byte setup packet are accepted; anything else
    // fails with EINVAL.
    if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->buffer_length < 8) {
        g_object_unref(urbData);
        return umockdev_ioctl_client_complete(client, -1, EINVAL);
    }
    g_autoptr(UMockdevIoctlData) buffer = umockdev_ioctl_data_resolve(
        urbData, offsetof(usbdevfs_urb, buffer), std::size_t(urb->buffer_length), nullptr);
    std::uint8_t* b = buffer->data;
    // The setup packet's fields are little-endian: bytes 6 and 7 of 0x40, 0x00 give a wLength of
    // 64.
    UsbSetupPacket setup{b[0], b[1], std::uint16_t(b[2] | b[3] << 8),
                         std::uint16_t(b[4] | b[5] << 8), std::uint16_t(b[6] | b[7] << 8)};
    std::uint32_t bytes = 0;
    // The data stage follows the setup packet, so the same buffer at b + 8 serves as both source
    // and destination.
    std::uint32_t result = m_controller->controlTransfer(attachment, setup, b + 8, b + 8, bytes);
    // An IN transfer reports the bytes the controller produced; an OUT transfer reports the full
    // requested length.
    urb->actual_length = setup.deviceToHost() ? int(bytes) : setup.wLength;
    urb->status = urbStatus(result);
    {
        std::lock_guard lock(m_lock);
        tUrb entry{urbData, umockdev_ioctl_client_get_devnode(client), client};
        (result == Err::kIoPending ? m_inFlight : m_done).push_back(entry);
        publishFinished(entry.node);
    }
    // Once accepted, the submit itself succeeds; the transfer's own outcome is carried in the
    // URB's status.
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsBridge::reapUrb(UMockdevIoctlClient* client, bool present) {
    UMockdevIoctlData* urbData = nullptr;
    {
        std::lock_guard lock(m_lock);
        // Takes the earliest finished URB of this file, in the order the URBs finished.
        auto it = std::find_if(m_done.begin(), m_done.end(),
                               [&](const tUrb& u) { return u.file == client; });
        if (it != m_done.end()) {
            urbData = it->data;
            std::string node = it->node;
            m_done.erase(it);
            publishFinished(node);
        }
    }
    if (!urbData)
        return umockdev_ioctl_client_complete(client, -1, present ? EAGAIN : ENODEV);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    g_autoptr(UMockdevIoctlData) pointer =
        umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
    // Points the caller's result at the reaped URB's data.
    umockdev_ioctl_data_set_ptr(pointer, 0, urbData);
    // The list's reference is released once the URB has been handed back.
    g_object_unref(urbData);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsBridge::discardUrb(UMockdevIoctlClient* client) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    gulong address = 0;
    // The argument is the URB's address in the caller's memory, which is matched against each
    // in-flight URB's client address.
    std::memcpy(&address, arg->data, sizeof address);
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const tUrb& u) {
        return u.file == client && u.data->client_addr == address;
    });
    if (it == m_inFlight.end())
        return umockdev_ioctl_client_complete(client, -1, EINVAL);
    // With keepDiscardedUrbs, the discard is acknowledged but the URB stays in flight, so only a
    // disconnect or a closed file ends it.
    if (m_keepDiscarded)
        return umockdev_ioctl_client_complete(client, 0, 0);
    // A discarded URB completes with -ENOENT and becomes reapable.
    reinterpret_cast<usbdevfs_urb*>(it->data->data)->status = -ENOENT;
    m_done.push_back(*it);
    std::string node = it->node;
    m_inFlight.erase(it);
    publishFinished(node);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsBridge::claimElsewhere(unsigned interfaceNumber) {
    std::lock_guard lock(m_lock);
    m_claimedElsewhere.insert(interfaceNumber);
}

// Claiming an interface a kernel driver or another program holds fails as it
// does in the kernel.
void UsbfsBridge::claim(UMockdevIoctlClient* client, bool claiming) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    g_autoptr(UMockdevIoctlData) number = umockdev_ioctl_data_resolve(arg, 0, 4, nullptr);
    unsigned n;
    std::memcpy(&n, number->data, 4);
    std::lock_guard lock(m_lock);
    auto it = std::find(m_claimed.begin(), m_claimed.end(), n);
    // A bound kernel driver or another program's claim makes the claim fail with EBUSY, even for
    // an interface this file already holds.
    if (claiming && (m_kernelDrivers.count(n) || m_claimedElsewhere.count(n)))
        return umockdev_ioctl_client_complete(client, -1, EBUSY);
    // A repeated claim neither adds a duplicate entry nor counts again; releasing an interface
    // that was never claimed still succeeds.
    if (claiming && it == m_claimed.end()) {
        m_claimed.push_back(n);
        ++m_claims;
    } else if (!claiming && it != m_claimed.end()) {
        m_claimed.erase(it);
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsBridge::getDriver(UMockdevIoctlClient* client) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    g_autoptr(UMockdevIoctlData) query =
        umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
    auto* q = reinterpret_cast<usbdevfs_getdriver*>(query->data);
    std::lock_guard lock(m_lock);
    auto it = m_kernelDrivers.find(q->interface);
    if (it == m_kernelDrivers.end())
        return umockdev_ioctl_client_complete(client, -1, ENODATA);
    // Copies the driver name, truncated to fit the kernel structure's field.
    std::snprintf(q->driver, sizeof q->driver, "%s", it->second.c_str());
    umockdev_ioctl_client_complete(client, 0, 0);
}

// USBDEVFS_IOCTL: disconnecting the kernel driver of an interface and
// connecting it again.
void UsbfsBridge::driverIoctl(UMockdevIoctlClient* client) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    g_autoptr(UMockdevIoctlData) command =
        umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ioctl), nullptr);
    auto* c = reinterpret_cast<usbdevfs_ioctl*>(command->data);
    std::lock_guard lock(m_lock);
    if (c->ioctl_code == int(USBDEVFS_DISCONNECT)) {
        auto it = m_kernelDrivers.find(unsigned(c->ifno));
        if (it == m_kernelDrivers.end())
            return umockdev_ioctl_client_complete(client, -1, ENODATA);
        ++m_disconnects;
        // The driver moves to m_disconnected, so that CONNECT can bind the same name again.
        m_disconnected.insert(*it);
        m_kernelDrivers.erase(it);
        return umockdev_ioctl_client_complete(client, 0, 0);
    }
    // Reconnecting an interface whose driver was never disconnected succeeds and changes nothing.
    if (c->ioctl_code == int(USBDEVFS_CONNECT)) {
        auto it = m_disconnected.find(unsigned(c->ifno));
        if (it != m_disconnected.end()) {
            m_kernelDrivers.insert(*it);
            m_disconnected.erase(it);
        }
        return umockdev_ioctl_client_complete(client, 0, 0);
    }
    umockdev_ioctl_client_complete(client, -1, ENOTTY);
}

void UsbfsBridge::keepDiscardedUrbs() {
    std::lock_guard lock(m_lock);
    // Applies only to discards made from this point on.
    m_keepDiscarded = true;
}

void UsbfsBridge::bindKernelDriver(unsigned interfaceNumber, const std::string& name) {
    std::lock_guard lock(m_lock);
    // Binding an already bound interface replaces its driver name.
    m_kernelDrivers[interfaceNumber] = name;
}

bool UsbfsBridge::kernelDriverBound(unsigned interfaceNumber) const {
    std::lock_guard lock(m_lock);
    return m_kernelDrivers.count(interfaceNumber) != 0;
}

unsigned UsbfsBridge::kernelDriverDisconnects() const {
    std::lock_guard lock(m_lock);
    return m_disconnects;
}

std::vector<unsigned> UsbfsBridge::claimedInterfaces() const {
    std::lock_guard lock(m_lock);
    // Returns a copy taken under the lock.
    return m_claimed;
}

unsigned UsbfsBridge::claims() const {
    std::lock_guard lock(m_lock);
    return m_claims;
}

} // namespace Lumo::Lhl2::Testing
