#pragma once
// A position or an offset in pixels.
#include <cstdint>

namespace Lumo::GP {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

} // namespace Lumo::GP
