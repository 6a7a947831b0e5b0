#pragma once
// Scaled copies of pictures: nearest neighbour, or bilinear with 14-bit
// fixed-point weights and the border pixels replicated outside the picture.
#include "uia/picture/Picture.h"

#include <memory>

namespace Lumo::UIA {

class PictureScaler {
public:
    // A copy of lround(width × factor) × lround(height × factor) pixels with
    // the source's properties, its margins scaled and rounded; null for a
    // factor that is not positive and finite or a size that cannot be had.
    static std::unique_ptr<Picture> scale(const Picture& source, double factor,
                                          bool nearestNeighbour);

    // Where a destination column (or row) samples the source: the two
    // neighbours (clamped to the picture) and the weight of the second one.
    struct tSample {
        std::int32_t first, second;
        std::uint32_t weight; // of second, out of 16384
    };
    static tSample bilinearSample(std::int32_t destination, std::int32_t sourceSize,
                                  std::int32_t destinationSize);

private:
    static void scaleNearest(const Picture& source, Picture& target);
    static void scaleBilinear(const Picture& source, Picture& target);
};

} // namespace Lumo::UIA
