/*
 * Builds the table of device models once and answers which filter fits a vendor ID, product ID and
 * filter kind. Each row turns its list of (kind, key) pairs into filters that all carry the row's
 * vendor and product IDs, with the service class "IOHIDDevice" for HID-attribute filters and
 * "IOUSBDevice" for the rest. The two lookups walk the rows in table order and return the first
 * filter that pick() finds. The table is a function-local static, so the filter pointers they
 * return stay valid for the rest of the program.
 */
#include "hl/DeviceTable.h"

#include "hl/DeviceConfiguration.h"

namespace Lumo::Lhl2 {
namespace {

// The maker's vendor ID, which every model below carries.
constexpr std::uint16_t kMakerVendor = 0x3A7C;

using Kind = USBDeviceFilter::eKind;

// Sets each field in turn. Every filter of a row gets the same vendor and product, which is what
// findFilter relies on when it reads the vendor from a row's first filter.
USBDeviceFilter filter(Kind kind, std::uint16_t vendor, std::uint16_t product,
                       const char* interfaceClass, const char* serviceClass) {
    USBDeviceFilter f;
    f.kind = kind;
    f.vendorId = vendor;
    f.productId = product;
    f.interfaceClass = interfaceClass;
    f.serviceClass = serviceClass;
    return f;
}

// Filters keep the order of the pairs, so the first pair is the one eDescriptorsOrPath picks. For
// product 0x0110, for example, that is the kAny filter with "IOUSBDevice", and the kHid filter
// comes second with "IOHIDDevice".
DeviceTable::tRow row(std::vector<std::string> names, std::uint16_t vendor, std::uint16_t product,
                      std::vector<std::pair<Kind, const char*>> interfaces) {
    DeviceTable::tRow r;
    r.names = std::move(names);
    r.productId = product;
    for (auto& [kind, key] : interfaces)
        r.filters.push_back(
            filter(kind, vendor, product, key,
                   kind == USBDeviceFilter::eHidAttributes ? "IOHIDDevice" : "IOUSBDevice"));
    return r;
}

// The order of this list is the search order, since both lookups return from the first row that
// yields a filter.
std::vector<DeviceTable::tRow> buildRows() {
    constexpr Kind kAny = USBDeviceFilter::eDescriptorsOrPath,
                   kDescriptors = USBDeviceFilter::eDescriptors,
                   kHid = USBDeviceFilter::eHidAttributes,
                   kDriver = USBDeviceFilter::eDriverDescriptors,
                   kCompared = USBDeviceFilter::eComparedDescriptorsOrPath;
    // The controller's row, and rows of other models of the maker that share
    // the driver (they only matter for the order of the search).
    return {
        row({"VELTRO S2"}, kMakerVendor, 0x0100, {{kHid, "hid-guid-magic"}}),
        row({"VELTRO S4"}, kMakerVendor, 0x0110,
            {{kAny, "usb-guid-magic"}, {kHid, "hid-guid-magic"}}),
        row({"VELTRO M2", "VELTRO M2 MK2"}, kMakerVendor, Config::kEquivalentProductFirst,
            {{kDriver, "lumodfu-guid-magic"}, {kCompared, Config::kComparedGuidText1}}),
        row({"VELTRO M4"}, kMakerVendor, 0x0130, {{kDescriptors, Config::kComparedGuidText2}}),
        row({"VELTRO Q4"}, kMakerVendor, 0x0140,
            {{kDriver, "lumodfu-guid-magic"}, {kHid, "hid-guid-magic"}}),
        row({"VELTRO Q8"}, kMakerVendor, 0x0150,
            {{kDriver, "lumobd-guid-magic"}, {kHid, "hid-guid-magic"}}),
    };
}

// For eDescriptorsOrPath the first filter is returned whatever its own kind. For product 0x0100
// that is its only filter, a kHid one.
const USBDeviceFilter* pick(const DeviceTable::tRow& r, Kind kind) {
    if (r.filters.empty())
        return nullptr;
    if (kind == USBDeviceFilter::eDescriptorsOrPath)
        return &r.filters.front();
    for (const auto& f : r.filters)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

} // namespace

const std::vector<DeviceTable::tRow>& DeviceTable::rows() {
    // Initialised on the first call, and only once even if several threads call at the same time.
    static const std::vector<tRow> table = buildRows();
    return table;
}

const USBDeviceFilter* DeviceTable::findFilter(std::uint16_t vendorId, std::uint16_t productId,
                                               USBDeviceFilter::eKind kind) {
    // A 0 in either ID rejects the query before any search.
    if (vendorId == 0 || productId == 0)
        return nullptr;
    for (const tRow& r : rows()) {
        // Rows hold no vendor field, so the vendor is compared against the first filter, and rows
        // without filters are skipped. A row that matches but lacks the kind does not end the
        // search: a later row with the same product ID is still tried.
        if (r.productId != productId || r.filters.empty() || r.filters.front().vendorId != vendorId)
            continue;
        if (const USBDeviceFilter* f = pick(r, kind))
            return f;
    }
    return nullptr;
}

const USBDeviceFilter* DeviceTable::findFilterByProduct(std::uint16_t productId,
                                                        USBDeviceFilter::eKind kind) {
    if (productId == 0)
        return nullptr;
    // The vendor is not compared here: any row with this product ID qualifies.
    for (const tRow& r : rows()) {
        if (r.productId != productId)
            continue;
        if (const USBDeviceFilter* f = pick(r, kind))
            return f;
    }
    return nullptr;
}

} // namespace Lumo::Lhl2
