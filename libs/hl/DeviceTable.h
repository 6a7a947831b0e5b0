#pragma once
// The table of supported device models: for each, its names, the filters of
// its interfaces and its normal-mode product ID (the other columns describe
// reports of other models and are not read here). Built once, read-only.
#include "hl/USBDeviceFilter.h"

#include <string>
#include <vector>

namespace Lumo::Lhl2 {

class DeviceTable {
public:
    struct tNumbers {
        std::uint16_t first = 0;
        std::uint16_t second = 0;
    };
    struct tRow {
        std::vector<std::string> names;
        std::vector<USBDeviceFilter> filters;
        std::uint16_t productId = 0;
        std::uint8_t value1 = 0;
        std::uint8_t value2 = 0;
        std::string reportLayout;
        tNumbers numbers1;
        tNumbers numbers2;
    };

    static const std::vector<tRow>& rows();

    // The first qualifying row's first filter (for eDescriptorsOrPath) or its
    // first filter of the kind; null when vendorId or productId is 0 or
    // nothing qualifies.
    static const USBDeviceFilter* findFilter(std::uint16_t vendorId, std::uint16_t productId,
                                             USBDeviceFilter::eKind kind);
    static const USBDeviceFilter* findFilterByProduct(std::uint16_t productId,
                                                      USBDeviceFilter::eKind kind);
};

} // namespace Lumo::Lhl2
