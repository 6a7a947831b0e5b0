#pragma once
// A pixel rectangle with exclusive right and bottom edges, as regions and
// repaint areas use it. Empty when it holds no pixel.
#include <algorithm>
#include <cstdint>

namespace Lumo::GP {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool isEmpty() const { return left >= right || top >= bottom; }
    // Whether every pixel of other lies in this rectangle (other non-empty).
    bool contains(const Rect& other) const {
        return left <= other.left && top <= other.top && other.right <= right &&
               other.bottom <= bottom;
    }
    // Whether the two rectangles share at least one pixel.
    bool overlaps(const Rect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // The smallest rectangle holding both (both non-empty).
    Rect extendedBy(const Rect& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    Rect intersection(const Rect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace Lumo::GP
