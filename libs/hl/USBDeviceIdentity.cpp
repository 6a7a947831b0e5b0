#include "hl/USBDeviceIdentity.h"

#include "gp/ErrorCodes.h"
#include "gp/TimeScale.h"
#include "gp/Utf.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/IoControlCodes.h"

namespace Lumo::Lhl2 {
namespace {

namespace Err = GP::Err;
using namespace std::chrono_literals;

// A synchronous request still has to end: a driver that leaves it pending
// this long has it cancelled.
constexpr std::chrono::milliseconds kSyncLimit = 5000ms;
constexpr std::uint32_t kStringBufferSize = 258;

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

bool readString(DriverHandle& handle, std::uint8_t index, std::string& out) {
    out.clear();
    if (index == 0)
        return false;
    const std::uint8_t request[8] = {0, 0, 0, 0, 3, index, 0x09, 0x04};
    std::uint8_t buffer[kStringBufferSize] = {};
    std::uint32_t bytes = 0;
    if (USBDeviceIdentity::syncRequest(handle, IoControl::kGetDescriptor, request, 8, buffer,
                                       sizeof buffer, bytes) != Err::kSuccess ||
        bytes < 4)
        return false;
    out = USBDeviceIdentity::stringFromDescriptor(buffer, bytes);
    return true;
}

unsigned hexDigits(const std::string& path, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4 && i < path.size() && path[i] != '\0'; ++i) {
        char c = path[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value << 4 | unsigned(digit);
    }
    return value;
}

std::uint16_t tagValue(const std::string& path, const char* tag) {
    std::size_t p = path.find(tag);
    if (p == std::string::npos || p + 8 >= path.size())
        return 0;
    return std::uint16_t(hexDigits(path, p + 5));
}

} // namespace

std::uint32_t USBDeviceIdentity::syncRequest(DriverHandle& handle, std::uint32_t code,
                                             const void* input, std::uint32_t inputSize,
                                             void* output, std::uint32_t outputSize,
                                             std::uint32_t& bytesReturned) {
    IoRequest request;
    request.code = code;
    request.input = input;
    request.inputSize = inputSize;
    request.output = output;
    request.outputSize = outputSize;
    request.reset();
    std::uint32_t e = handle.submit(request);
    if (e == Err::kIoPending) {
        if (!request.completion().waitFor(GP::TimeScale::scaled(kSyncLimit))) {
            handle.cancel(request);
            request.completion().wait();
        }
        e = request.error();
    }
    bytesReturned = e == Err::kSuccess ? request.bytesReturned() : 0;
    return e;
}

std::string USBDeviceIdentity::stringFromDescriptor(const std::uint8_t* d, std::uint32_t bytes) {
    std::size_t length = d[0];
    std::size_t count = length < 2 ? 0 : (length - 2) / 2;
    if (2 + 2 * count > bytes)
        count = bytes < 2 ? 0 : (bytes - 2) / 2;
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
        char16_t c = char16_t(le16(d + 2 + 2 * i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    // Keep only well-formed pairs of surrogates.
    std::u16string clean;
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
    if (syncRequest(handle, IoControl::kGetDescriptor, request, 8, d, sizeof d, bytes) !=
            Err::kSuccess ||
        bytes < 18)
        return false;
    info.vendorId = le16(d + 8);
    info.productId = le16(d + 10);
    info.releaseNumber = le16(d + 12);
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
    info.vendorId = tagValue(path, "#vid_");
    info.productId = tagValue(path, "&pid_");
    info.releaseNumber = tagValue(path, "&rev_");
}

bool USBDeviceIdentity::read(const std::string& path, std::uint32_t kind, bool withStrings,
                             USBDeviceInfo& info) {
    if (kind > 4)
        return false;
    std::uint32_t error = 0;
    auto handle = DriverRegistry::instance().open(path, error);
    if (kind == 2)
        return handle && readHidAttributes(*handle, withStrings, info);
    if (handle && readDescriptors(*handle, withStrings, info))
        return true;
    if (kind == 1 || kind == 3 || withStrings)
        return false;
    parsePath(path, info);
    return true;
}

} // namespace Lumo::Lhl2
