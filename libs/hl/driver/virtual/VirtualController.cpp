/*
 * Simulates the controller on the USB bus. controlTransfer handles each setup packet under m_lock,
 * passing it to the descriptor, runtime DETACH or DFU-mode handler; these record any bus change as
 * an eAfter, and carryOut performs it once the lock is free. arrive and leaveBus flip m_present
 * under m_lock and then tell the listener outside it; each arrival bumps m_attachment, so requests
 * made through an earlier one are refused. A reboot is two chained posts on m_delayed: leave after
 * detachDelay, then return after the reboot delay. Descriptors are built on demand from the
 * settings and the current mode.
 */
#include "hl/driver/virtual/VirtualController.h"

#include "gp/ErrorCodes.h"
#include "gp/TimeScale.h"
#include "gp/Utf.h"
#include "hl/driver/DriverHandle.h"

#include <algorithm>
#include <boost/endian/conversion.hpp>
#include <cstring>

namespace Lumo::Lhl2 {
namespace {

namespace Err = GP::Err;
// Stalls report kGenFailure, the code LibusbErrors gives a real stall, so both drivers fail a
// stalled request with one value.
constexpr VirtualController::Result kStall = Err::kGenFailure;
// String indices named in the device descriptor and answered by stringDescriptor; index 0 is the
// language list.
constexpr std::uint8_t kManufacturerIndex = 1, kProductIndex = 2, kSerialIndex = 3;

// Appends bytes one by one (an initializer-list insert trips a false
// array-bounds warning in GCC 12).
void append(std::vector<std::uint8_t>& v, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes)
        v.push_back(b);
}

// Stores x low byte first, the byte order of every multi-byte USB descriptor field: 0x0200 becomes
// 00 02.
void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    std::uint8_t bytes[2];
    boost::endian::store_little_u16(bytes, x);
    for (std::uint8_t b : bytes)
        v.push_back(b);
}

} // namespace

VirtualController::VirtualController(VirtualControllerSettings settings)
    : m_settings(std::move(settings)), m_runningRelease(m_settings.releaseNumber),
      m_dfu(m_settings) {}

// Clears m_delayed before any other member is destroyed; the queued calls capture this.
VirtualController::~VirtualController() {
    m_delayed.clear();
}

void VirtualController::setBusListener(BusListener listener) {
    std::lock_guard lock(m_listenerLock);
    m_listener = std::move(listener);
}

void VirtualController::notify(bool arrived) {
    // The listener runs with m_listenerLock held; because that lock is recursive, the listener may
    // itself call setBusListener on the same thread without deadlocking.
    std::lock_guard lock(m_listenerLock);
    if (m_listener)
        m_listener(*this, arrived);
}

void VirtualController::plug() {
    {
        std::lock_guard lock(m_lock);
        m_unplugged = false;
    }
    // arrive refuses while m_unplugged is set or the controller is present, so clearing the flag
    // first is what lets this arrival through; a second plug() changes nothing.
    arrive(m_settings.startInDfuMode ? eDfuMode : eRuntime);
}

// A delayed arrival may already be running on the helper thread; the flag
// keeps it from bringing the controller back.
void VirtualController::unplug() {
    {
        std::lock_guard lock(m_lock);
        m_unplugged = true;
    }
    m_delayed.clear();
    // Sends no notification when the controller is already off the bus.
    leaveBus();
}

void VirtualController::leaveBus() {
    {
        std::lock_guard lock(m_lock);
        // Only a real change notifies, so the listener never hears two departures in a row.
        if (!m_present)
            return;
        m_present = false;
    }
    notify(false);
}

void VirtualController::arrive(eMode mode) {
    {
        std::lock_guard lock(m_lock);
        if (m_present || m_unplugged)
            return;
        m_present = true;
        // A new attachment number makes every request still carrying the old one fail in
        // controlTransfer and portReset with kDeviceNotConnected.
        ++m_attachment;
        m_mode = mode;
        // A wait for the post-DETACH reset does not survive a new arrival.
        m_detachWait = {};
        // Only a DFU-mode arrival restarts m_dfu; a runtime arrival leaves it as it was.
        if (mode == eDfuMode)
            m_dfu.restart();
    }
    notify(true);
}

// Leaves the bus now and comes back after the delay: in DFU mode, or in
// runtime mode when the flash holds a valid application.
void VirtualController::scheduleReboot(std::chrono::milliseconds delay, bool intoDfu) {
    // The outer post waits detachDelay and then leaves the bus; the inner post is made only then,
    // so delay counts from leaving. With the defaults, before scaling, a DETACH leaves after 20 ms
    // and the controller returns in DFU mode 1000 ms later.
    m_delayed.post(GP::TimeScale::scaled(m_settings.detachDelay), [this, delay, intoDfu] {
        leaveBus();
        m_delayed.post(GP::TimeScale::scaled(delay), [this, intoDfu] {
            eMode mode = eDfuMode;
            {
                std::lock_guard lock(m_lock);
                // starts is false only when firmwareDoesNotStart is set and an image has been
                // manifested; the controller then returns in DFU mode even though the application
                // is valid.
                const bool starts = !(m_settings.faults.firmwareDoesNotStart && m_dfu.manifested());
                if (!intoDfu && m_dfu.applicationValid() && starts) {
                    mode = eRuntime;
                    // The reported release is returnRevision if set, otherwise the image's
                    // information-block release, otherwise foreignImageRelease; with no manifested
                    // image m_runningRelease keeps its value.
                    if (const auto& image = m_dfu.manifested())
                        m_runningRelease = m_settings.faults.returnRevision.value_or(
                            image->hasInfoBlock ? image->releaseNumber
                                                : m_settings.foreignImageRelease);
                }
            }
            // Still refused if unplug() ran while the return was pending.
            arrive(mode);
        });
    });
}

// wDetachTimeOut on the time scale; however fast a test runs, the host gets
// the time a request needs to reach a device and come back.
std::chrono::nanoseconds VirtualController::detachWindow() const {
    return DriverHandle::answerWait(std::chrono::milliseconds(m_settings.detachTimeout));
}

VirtualController::tSnapshot VirtualController::snapshotLocked() const {
    bool dfu = m_mode == eDfuMode;
    // In DFU mode the product ID is the runtime one plus 2 (0x0140 becomes 0x0142) and bcdDevice
    // is the boot loader's release.
    return {m_present, m_attachment, m_mode,
            dfu ? std::uint16_t(m_settings.productId + 2) : m_settings.productId,
            dfu ? m_settings.bootLoaderRelease : m_runningRelease};
}

VirtualController::tSnapshot VirtualController::snapshot() const {
    std::lock_guard lock(m_lock);
    return snapshotLocked();
}

bool VirtualController::isPresent() const {
    std::lock_guard lock(m_lock);
    return m_present;
}

std::uint32_t VirtualController::attachment() const {
    std::lock_guard lock(m_lock);
    return m_attachment;
}

VirtualController::eMode VirtualController::mode() const {
    std::lock_guard lock(m_lock);
    return m_mode;
}

std::uint16_t VirtualController::productId() const {
    return snapshot().productId;
}

std::uint16_t VirtualController::releaseNumber() const {
    return snapshot().releaseNumber;
}

bool VirtualController::hasHidInterface() const {
    std::lock_guard lock(m_lock);
    return m_mode == eRuntime && m_settings.hasHidInterface;
}

std::optional<DfuInterfaceInfo> VirtualController::dfuInterface() const {
    return DfuInterfaceInfo::parse(configurationDescriptor());
}

std::vector<std::uint8_t> VirtualController::deviceDescriptor() const {
    std::lock_guard lock(m_lock);
    return deviceDescriptorLocked();
}

std::vector<std::uint8_t> VirtualController::deviceDescriptorLocked() const {
    const tSnapshot now = snapshotLocked();
    // The 18-byte device descriptor: bcdUSB 2.0, class, subclass and protocol 0 (defined per
    // interface), a 64-byte endpoint 0, then the IDs, the release, the three string indices and
    // one configuration.
    std::vector<std::uint8_t> d = {18, Usb::kDescriptorDevice};
    put16(d, 0x0200);
    append(d, {0, 0, 0, 64});
    put16(d, m_settings.vendorId);
    put16(d, now.productId);
    put16(d, now.releaseNumber);
    append(d, {kManufacturerIndex, kProductIndex, kSerialIndex, 1});
    return d;
}

std::vector<std::uint8_t> VirtualController::configurationDescriptor() const {
    std::lock_guard lock(m_lock);
    return configurationLocked();
}

std::vector<std::uint8_t> VirtualController::configurationLocked() const {
    bool dfuMode = m_mode == eDfuMode;
    bool hid = !dfuMode && m_settings.hasHidInterface;
    // Configuration header: wTotalLength is patched at the end, bNumInterfaces is 2 with HID and 1
    // without, configuration value 1, bmAttributes 0x80 and bMaxPower 50 (100 mA in 2 mA units).
    std::vector<std::uint8_t> c = {
        9, Usb::kDescriptorConfiguration, 0, 0, std::uint8_t(hid ? 2 : 1), 1, 0, 0x80, 50};
    std::uint8_t dfuNumber = 0;
    if (hid) {
        // Interface 0: a HID interface with one interrupt IN endpoint.
        append(c, {9, Usb::kDescriptorInterface, 0, 0, 1, 0x03, 0, 0, 0});
        // HID descriptor (bcdHID 1.11, one report descriptor of 34 bytes), then interrupt IN
        // endpoint 0x81 with 64-byte packets and interval 10.
        append(c, {9, Usb::kDescriptorHid, 0x11, 0x01, 0, 1, 0x22, 34, 0});
        append(c, {7, 0x05, 0x81, 0x03, 64, 0, 10});
        // The DFU interface becomes number 1 when the HID interface holds 0.
        dfuNumber = 1;
    }
    std::uint8_t protocol = dfuMode ? Dfu::kProtocolDfuMode : Dfu::kProtocolRuntime;
    append(c, {9, Usb::kDescriptorInterface, dfuNumber, 0, 0, Dfu::kInterfaceClass,
               Dfu::kInterfaceSubClass, protocol, 0});
    // DFU functional descriptor: bmAttributes, wDetachTimeOut, the current mode's wTransferSize
    // and bcdDFUVersion 1.1.
    append(c, {9, Usb::kDescriptorDfuFunctional, m_settings.attributes});
    put16(c, m_settings.detachTimeout);
    put16(c, dfuMode ? m_settings.dfuTransferSize : m_settings.runtimeTransferSize);
    put16(c, 0x0110);
    // wTotalLength is filled in once everything is appended: 9 + 9 + 9 = 27 bytes without HID, 27
    // + 25 = 52 with it.
    c[2] = std::uint8_t(c.size());
    c[3] = std::uint8_t(c.size() >> 8);
    return c;
}

std::vector<std::uint8_t> VirtualController::stringDescriptor(std::uint8_t index) const {
    std::u16string text;
    switch (index) {
    case 0:
        // Index 0 is the language list, holding the single LANGID 0x0409 (English, United States).
        text = u"\u0409";
        break;
    case kManufacturerIndex:
        text = GP::Utf::toUtf16(m_settings.manufacturer);
        break;
    case kProductIndex:
        text = GP::Utf::toUtf16(m_settings.product);
        break;
    case kSerialIndex:
        text = GP::Utf::toUtf16(m_settings.serialNumber);
        break;
    default:
        // Unknown indices give an empty vector, which standardRequest turns into a stall.
        return {};
    }
    // At most 126 UTF-16 units keep bLength, 2 + 2 × 126 = 254, within one byte.
    text.resize(std::min<std::size_t>(text.size(), 126));
    std::vector<std::uint8_t> d = {std::uint8_t(2 + 2 * text.size()), Usb::kDescriptorString};
    for (char16_t c : text)
        put16(d, std::uint16_t(c));
    return d;
}

VirtualController::Result VirtualController::standardRequest(const UsbSetupPacket& setup,
                                                             std::uint8_t* in,
                                                             std::uint32_t& bytes) {
    // Only GET_DESCRIPTOR with a standard device-to-host request type is answered; any other
    // standard request stalls.
    if (setup.bmRequestType != Usb::kStandardDeviceIn || setup.bRequest != Usb::kGetDescriptor)
        return kStall;
    std::vector<std::uint8_t> d;
    // wValue carries the descriptor type in its high byte and the index in its low byte: 0x0302
    // asks for string 2, the product name.
    switch (setup.wValue >> 8) {
    case Usb::kDescriptorDevice:
        d = deviceDescriptorLocked();
        break;
    case Usb::kDescriptorConfiguration:
        d = configurationLocked();
        break;
    case Usb::kDescriptorString:
        d = stringDescriptor(std::uint8_t(setup.wValue));
        break;
    default:
        break;
    }
    if (d.empty())
        return kStall;
    // Sends at most wLength bytes, so `in` must hold wLength bytes; a host reading 9 bytes of a
    // 52-byte configuration gets the header alone, including wTotalLength.
    bytes = std::min<std::uint32_t>(setup.wLength, std::uint32_t(d.size()));
    std::memcpy(in, d.data(), bytes);
    return Err::kSuccess;
}

VirtualController::Result VirtualController::runtimeClassRequest(const UsbSetupPacket& setup,
                                                                 eAfter& after) {
    // In runtime mode DETACH is the only class request; anything else stalls.
    if (setup.bRequest != Dfu::kDetach)
        return kStall;
    // A refused DETACH stalls and is not counted; with dfuAfterRefusedDetach set, the controller
    // reboots into DFU mode anyway.
    if (m_settings.faults.refuseDetach) {
        if (m_settings.faults.dfuAfterRefusedDetach)
            after = eDetachIntoDfu;
        return kStall;
    }
    // Only accepted DETACHes are counted; noReappearance is checked before bitWillDetach and
    // overrides it.
    ++m_detaches;
    // With bitWillDetach the device detaches by itself and comes back in
    // DFU mode; without it, it waits (appDETACH) for the host's reset.
    if (m_settings.faults.noReappearance)
        after = eLeaveForGood;
    else if (m_settings.attributes & Dfu::kWillDetach)
        after = eDetachIntoDfu;
    else
        m_detachWait = {true, std::chrono::steady_clock::now() + detachWindow()};
    return Err::kSuccess;
}

VirtualController::Result VirtualController::dfuClassRequest(const UsbSetupPacket& setup,
                                                             const std::uint8_t* out,
                                                             std::uint8_t* in, std::uint32_t& bytes,
                                                             eAfter& after) {
    VirtualDfuFunction::eEffect effect = VirtualDfuFunction::eNoEffect;
    // ABORT is counted before m_dfu handles it, whatever outcome that gives.
    if (setup.bRequest == Dfu::kAbort)
        ++m_aborts;
    VirtualDfuFunction::eOutcome outcome = m_dfu.request(setup, out, in, bytes, effect);
    // eRebootNow becomes a reboot into the application, unless noReturnAfterReboot makes the
    // controller leave for good.
    if (effect == VirtualDfuFunction::eRebootNow)
        after = m_settings.faults.noReturnAfterReboot ? eLeaveForGood : eRebootIntoApplication;
    switch (outcome) {
    case VirtualDfuFunction::eAck:
        return Err::kSuccess;
    case VirtualDfuFunction::ePending:
        return Err::kIoPending;
    case VirtualDfuFunction::eDisconnect:
        // A disconnect unplugs the controller; only plug() brings it back.
        after = eUnplug;
        return Err::kDeviceNotConnected;
    default:
        return kStall;
    }
}

// Bus changes a request started, carried out once the state lock is free.
void VirtualController::carryOut(eAfter after) {
    // Every departure in this switch waits the scaled detachDelay first, whether directly or
    // inside scheduleReboot.
    const auto soon = GP::TimeScale::scaled(m_settings.detachDelay);
    switch (after) {
    case eStay:
        break;
    case eDetachIntoDfu:
        scheduleReboot(m_settings.reenumerationDelay, true);
        break;
    case eRebootIntoApplication:
        scheduleReboot(m_settings.rebootDelay, false);
        break;
    case eLeaveForGood:
        m_delayed.post(soon, [this] { leaveBus(); });
        break;
    case eUnplug:
        unplug();
        break;
    }
}

VirtualController::Result VirtualController::controlTransfer(std::uint32_t attachment,
                                                             const UsbSetupPacket& setup,
                                                             const std::uint8_t* out,
                                                             std::uint8_t* in,
                                                             std::uint32_t& bytes) {
    // Starts at 0 so that a stalled or refused request reports no data.
    bytes = 0;
    eAfter after = eStay;
    Result result;
    {
        // The check and the request happen under one hold of the lock, so a
        // request never reaches a later attachment.
        std::lock_guard lock(m_lock);
        if (!m_present || attachment != m_attachment)
            return Err::kDeviceNotConnected;
        // bmRequestType bits 5–6 at zero mean a standard request; otherwise only a class request
        // to an interface passes, since masking with 0x7F drops the direction bit and lets both IN
        // and OUT through.
        if ((setup.bmRequestType & 0x60) == 0)
            result = standardRequest(setup, in, bytes);
        else if ((setup.bmRequestType & 0x7F) != (Usb::kClassInterfaceOut & 0x7F))
            result = kStall;
        else if (m_mode == eRuntime)
            result = runtimeClassRequest(setup, after);
        else
            result = dfuClassRequest(setup, out, in, bytes, after);
    }
    // Runs after the lock is released because leaveBus, arrive and unplug take the non-recursive
    // m_lock themselves and would deadlock under it.
    carryOut(after);
    return result;
}

VirtualController::Result VirtualController::portReset(std::uint32_t attachment) {
    // By default a reset reboots with intoDfu false, coming back in runtime mode only when the
    // flash holds a valid application that starts.
    eAfter after = eRebootIntoApplication;
    {
        std::lock_guard lock(m_lock);
        if (!m_present || attachment != m_attachment)
            return Err::kDeviceNotConnected;
        ++m_resets;
        // A reset re-enumerates: the boot loader starts the application when
        // the flash holds a valid one; the application simply restarts, or
        // starts the boot loader when it was waiting for this reset after a
        // DETACH.
        const bool detachReset = m_mode == eRuntime && m_detachWait.waiting &&
                                 std::chrono::steady_clock::now() <= m_detachWait.until;
        // Any reset ends the DETACH wait, whether it came in time or not.
        m_detachWait = {};
        if (detachReset)
            after = m_settings.faults.noReappearance ? eLeaveForGood : eDetachIntoDfu;
        else if (m_settings.faults.noReturnAfterReboot && m_mode == eDfuMode)
            after = eLeaveForGood;
    }
    carryOut(after);
    return Err::kSuccess;
}

std::vector<std::uint8_t> VirtualController::flashImage() const {
    std::lock_guard lock(m_lock);
    const auto& flash = m_dfu.flash();
    // Copies only the first imageLength bytes of flash, not the erased bytes after them.
    return {flash.begin(), flash.begin() + std::ptrdiff_t(m_dfu.imageLength())};
}

std::uint32_t VirtualController::blocksReceived() const {
    std::lock_guard lock(m_lock);
    return m_dfu.blocksReceived();
}

std::uint32_t VirtualController::uploadRequests() const {
    std::lock_guard lock(m_lock);
    return m_dfu.uploadRequests();
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> VirtualController::downloadLog() const {
    std::lock_guard lock(m_lock);
    return m_dfu.downloadLog();
}

std::uint32_t VirtualController::detachRequests() const {
    std::lock_guard lock(m_lock);
    return m_detaches;
}

std::uint32_t VirtualController::resetRequests() const {
    std::lock_guard lock(m_lock);
    return m_resets;
}

std::uint32_t VirtualController::abortRequests() const {
    std::lock_guard lock(m_lock);
    return m_aborts;
}

std::uint8_t VirtualController::dfuState() const {
    std::lock_guard lock(m_lock);
    // Read under m_lock like every other m_dfu access, since control transfers change the DFU
    // function under that lock.
    return m_dfu.state();
}

void VirtualController::settle() {
    m_delayed.drain();
}

} // namespace Lumo::Lhl2
