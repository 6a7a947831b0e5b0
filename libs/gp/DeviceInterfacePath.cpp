/*
 * Formats and takes apart device interface paths with plain string searches; identifiersOf reads
 * each tag through tagValue and hexDigits.
 */
#include "gp/DeviceInterfacePath.h"

#include "gp/Ascii.h"

#include <cstdio>

namespace Lumo::GP {
namespace {

unsigned hexDigits(const std::string& path, std::size_t at) {
    unsigned value = 0;
    // Reads at most four hex digits and stops at the first other character, so "12g4" gives 0x12.
    for (std::size_t i = at; i < at + 4 && i < path.size() && path[i] != '\0'; ++i) {
        const int digit = Ascii::hexValue(path[i]);
        if (digit < 0)
            break;
        value = value << 4 | unsigned(digit);
    }
    return value;
}

// The tag's value starts 5 characters after the tag's first; a tag whose
// value would reach the end of the path counts as missing.
std::uint16_t tagValue(const std::string& path, const char* tag) {
    std::size_t p = path.find(tag);
    // The value spans p+5 to p+8, so index p+8 must exist: in "a#vid_12" (size 8, p 1) index 9 is
    // past the end and the result is 0.
    if (p == std::string::npos || p + 8 >= path.size())
        return 0;
    return std::uint16_t(hexDigits(path, p + 5));
}

} // namespace

std::string DeviceInterfacePath::make(const std::string& driver, const tIdentifiers& ids,
                                      const std::string& location, const Guid& interfaceClass) {
    char tags[32];
    std::snprintf(tags, sizeof tags, "vid_%04x&pid_%04x&rev_%04x", unsigned(ids.vendorId),
                  unsigned(ids.productId), unsigned(ids.releaseNumber));
    return Ascii::toLower(driver + "#" + tags + "#" + location + "#" + interfaceClass.toString());
}

std::string DeviceInterfacePath::driverOf(const std::string& path) {
    // With no '#' the whole path comes back, since npos reads to the end.
    return path.substr(0, path.find('#'));
}

DeviceInterfacePath::tIdentifiers DeviceInterfacePath::identifiersOf(const std::string& path) {
    return {tagValue(path, "#vid_"), tagValue(path, "&pid_"), tagValue(path, "&rev_")};
}

} // namespace Lumo::GP
