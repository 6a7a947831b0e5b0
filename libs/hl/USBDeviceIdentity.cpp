/*
 * Reads a device's identity by opening its path through the driver registry and issuing
 * synchronous descriptor requests, by asking for HID attributes, or by parsing the path; read
 * picks among these by the filter kind. Every driver request goes through syncRequest, which
 * bounds the wait, cancels an overdue request and hands a request the driver never ends to
 * AbandonedObjects.
 */
#include "hl/USBDeviceIdentity.h"

#include "gp/DeviceInterfacePath.h"
#include "gp/ErrorCodes.h"
#include "gp/TimeScale.h"
#include "gp/Utf.h"
#include "hl/driver/AbandonedObjects.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/IoControlCodes.h"

#include <boost/endian/conversion.hpp>

namespace Lumo::Lhl2 {
namespace {

namespace Err = GP::Err;
using namespace std::chrono_literals;

// A synchronous request still has to end: a driver that leaves it pending
// this long has it cancelled.
constexpr std::chrono::milliseconds kSyncLimit = 5000ms;
constexpr std::uint32_t kStringBufferSize = 258;

bool readString(DriverHandle& handle, std::uint8_t index, std::string& out) {
    out.clear();
    // Index 0 means the device has no such string; the output stays empty.
    if (index == 0)
        return false;
    const std::uint8_t request[8] = {0, 0, 0, 0, 3, index, 0x09, 0x04};
    std::uint8_t buffer[kStringBufferSize] = {};
    std::uint32_t bytes = 0;
    // An answer of fewer than 4 bytes is too short to hold even one character, so it fails too.
    if (USBDeviceIdentity::syncRequest(handle, IoControl::kGetDescriptor, request, 8, buffer,
                                       sizeof buffer, bytes) != Err::kSuccess ||
        bytes < 4)
        return false;
    out = USBDeviceIdentity::stringFromDescriptor(buffer, bytes);
    return true;
}

} // namespace

std::uint32_t USBDeviceIdentity::syncRequest(DriverHandle& handle, std::uint32_t code,
                                             const void* input, std::uint32_t inputSize,
                                             void* output, std::uint32_t outputSize,
                                             std::uint32_t& bytesReturned) {
    // The request lives on the heap so that it can outlive this call when the driver never
    // completes it.
    auto owned = std::make_unique<IoRequest>();
    IoRequest& request = *owned;
    request.code = code;
    request.input = input;
    request.inputSize = inputSize;
    request.output = output;
    request.outputSize = outputSize;
    request.reset();
    std::uint32_t e = handle.submit(request);
    if (e == Err::kIoPending) {
        // First it waits for the answer. If the answer does not come, it cancels the request and
        // gives the driver the close limit to end it.
        if (!request.completion().waitFor(
                DriverHandle::answerWait(kSyncLimit, handle.answerFloor()))) {
            handle.cancel(request);
            if (!request.completion().waitFor(DriverHandle::closeLimit(handle.answerFloor()))) {
                // The driver broke its promise to end the request: it keeps
                // the record, the caller gets a failure.
                AbandonedObjects::keep(std::move(owned));
                bytesReturned = 0;
                return Err::kWaitTimeout;
            }
        }
        e = request.error();
    }
    // Bytes returned count only on success; every failure reports 0.
    bytesReturned = e == Err::kSuccess ? request.bytesReturned() : 0;
    return e;
}

std::string USBDeviceIdentity::stringFromDescriptor(const std::uint8_t* d, std::uint32_t bytes) {
    // The count comes from the descriptor's length byte, capped by the bytes received. For
    // example, L = 20 with only 8 bytes read gives (8 - 2) / 2 = 3 characters; L below 2 gives
    // none.
    std::size_t length = d[0];
    std::size_t count = length < 2 ? 0 : (length - 2) / 2;
    if (2 + 2 * count > bytes)
        count = bytes < 2 ? 0 : (bytes - 2) / 2;
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
        char16_t c = char16_t(boost::endian::load_little_u16(d + 2 + 2 * i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    // Keep only well-formed pairs of surrogates.
    std::u16string clean;
    // A high surrogate followed by a low one is kept as a pair; a lone high or low surrogate is
    // dropped.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            clean.push_back(c);
            clean.push_back(text[++i]);
        } else if (!high && !low) {
            clean.push_back(c);
        }
    }
    return GP::Utf::toUtf8(clean);
}

bool USBDeviceIdentity::readDescriptors(DriverHandle& handle, bool withStrings,
                                        USBDeviceInfo& info) {
    const std::uint8_t request[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    std::uint8_t d[18] = {};
    std::uint32_t bytes = 0;
    // Needs the full 18-byte device descriptor. Its fields are read little-endian at the standard
    // offsets, and the string indices at bytes 14–16 give the manufacturer, product and serial
    // number.
    if (syncRequest(handle, IoControl::kGetDescriptor, request, 8, d, sizeof d, bytes) !=
            Err::kSuccess ||
        bytes < 18)
        return false;
    info.vendorId = boost::endian::load_little_u16(d + 8);
    info.productId = boost::endian::load_little_u16(d + 10);
    info.releaseNumber = boost::endian::load_little_u16(d + 12);
    if (withStrings) {
        readString(handle, d[15], info.product);
        readString(handle, d[14], info.manufacturer);
        readString(handle, d[16], info.serialNumber);
    }
    return true;
}

bool USBDeviceIdentity::readHidAttributes(DriverHandle& handle, bool withStrings,
                                          USBDeviceInfo& info) {
    HidAttributes a;
    if (handle.hidAttributes(a) != Err::kSuccess)
        return false;
    info.vendorId = a.vendorId;
    info.productId = a.productId;
    info.releaseNumber = a.versionNumber;
    if (withStrings) {
        const std::pair<DriverHandle::eHidString, std::string*> fields[] = {
            {DriverHandle::eHidManufacturer, &info.manufacturer},
            {DriverHandle::eHidProduct, &info.product},
            {DriverHandle::eHidSerialNumber, &info.serialNumber}};
        for (auto& [which, field] : fields) {
            std::u16string text;
            // Each string is cleared first, so a failed query or a conversion error leaves it
            // empty rather than stale.
            field->clear();
            if (handle.hidString(which, text) == Err::kSuccess) {
                try {
                    *field = GP::Utf::toUtf8(text);
                } catch (const GP::ConversionError&) {
                }
            }
        }
    }
    return true;
}

void USBDeviceIdentity::parsePath(const std::string& path, USBDeviceInfo& info) {
    const auto ids = GP::DeviceInterfacePath::identifiersOf(path);
    info.vendorId = ids.vendorId;
    info.productId = ids.productId;
    info.releaseNumber = ids.releaseNumber;
}

bool USBDeviceIdentity::read(const std::string& path, USBDeviceFilter::eKind kind, bool withStrings,
                             USBDeviceInfo& info) {
    // Kinds beyond the last enumerator fail before the path is opened.
    if (kind > USBDeviceFilter::eComparedDescriptorsOrPath)
        return false;
    std::uint32_t error = 0;
    auto handle = DriverRegistry::instance().open(path, error);
    // The HID kind never falls back to the path.
    if (kind == USBDeviceFilter::eHidAttributes)
        return handle && readHidAttributes(*handle, withStrings, info);
    if (handle && readDescriptors(*handle, withStrings, info))
        return true;
    // Only the descriptor-or-path kinds fall back, and only when no strings are wanted, since the
    // path carries no strings. A path that does not open also reaches the fallback.
    if (kind == USBDeviceFilter::eDescriptors || kind == USBDeviceFilter::eDriverDescriptors ||
        withStrings)
        return false;
    parsePath(path, info);
    return true;
}

} // namespace Lumo::Lhl2
