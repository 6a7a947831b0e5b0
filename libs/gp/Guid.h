#pragma once
// A 128-bit interface class identifier in the usual four-field layout, with
// its registry text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lumo::GP {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // Parses the braced text form (hexadecimal digits in either case);
    // anything else gives nothing.
    static std::optional<Guid> parse(std::string_view text);
    // The braced form in lower case.
    std::string toString() const;

    friend bool operator==(const Guid&, const Guid&) = default;
};

} // namespace Lumo::GP
