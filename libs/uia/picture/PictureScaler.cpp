/*
 * Makes a resized copy of a picture. scale() validates the factor, allocates the target, copies
 * the source's properties, and replaces the four margins with scaled ones. It then fills the
 * pixels with either nearest-neighbour or bilinear sampling. In both samplers, each destination
 * column's source position is computed once into a vector and reused for every row.
 */
#include "uia/picture/PictureScaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumo::UIA {
namespace {

// 1 << 14, the fixed-point unit of the bilinear weights.
constexpr std::uint32_t kOne = 16384;

std::int32_t scaledLength(std::int32_t length, double factor) {
    // lround rounds halves away from zero: length 3 at factor 0.5 gives 2.
    return static_cast<std::int32_t>(std::lround(length * factor));
}

} // namespace

std::unique_ptr<Picture> PictureScaler::scale(const Picture& source, double factor,
                                              bool nearestNeighbour) {
    // The negated comparison also rejects NaN. Sizes are checked on the unrounded double product,
    // before lround.
    if (!(factor > 0) || !std::isfinite(factor) ||
        source.width() * factor > Picture::kMaxDimension ||
        source.height() * factor > Picture::kMaxDimension)
        return nullptr;
    auto target = std::make_unique<Picture>();
    // A failed resize yields null rather than a picture of the wrong size.
    if (!target->resize(scaledLength(source.width(), factor),
                        scaledLength(source.height(), factor)))
        return nullptr;
    // Assigns only the PictureProperties part, taking the frame layout, count, flags and margins
    // from the source; the margins are overwritten by the setters below.
    static_cast<PictureProperties&>(*target) = source;
    target->setTopMargin(scaledLength(source.topMargin(), factor));
    target->setBottomMargin(scaledLength(source.bottomMargin(), factor));
    target->setLeftMargin(scaledLength(source.leftMargin(), factor));
    target->setRightMargin(scaledLength(source.rightMargin(), factor));
    // Sources too small for the factor can round to a zero dimension (a width of 1 at 0.3 gives
    // 0); such targets, and sources without pixels, are left unfilled.
    if (target->width() > 0 && target->height() > 0 && source.pixels()) {
        if (nearestNeighbour)
            scaleNearest(source, *target);
        else
            scaleBilinear(source, *target);
    }
    // Runs only when the source has part masks, and after the pixels are filled.
    if (!source.partMasks().empty())
        target->analyseTransparency();
    return target;
}

void PictureScaler::scaleNearest(const Picture& source, Picture& target) {
    const auto pick = [](std::int32_t d, std::int32_t sourceSize, std::int32_t targetSize) {
        // Maps the destination pixel's centre to the source. Example: source 4, target 2 gives
        // columns 1 and 3. The clamp keeps the last index below sourceSize.
        const auto s = static_cast<std::int32_t>((d + 0.5) * sourceSize / targetSize);
        return std::clamp(s, 0, sourceSize - 1);
    };
    std::vector<std::int32_t> columns(std::size_t(target.width()));
    for (std::int32_t x = 0; x < target.width(); ++x)
        columns[std::size_t(x)] = pick(x, source.width(), target.width());
    for (std::int32_t y = 0; y < target.height(); ++y) {
        const std::uint32_t* from = source.row(pick(y, source.height(), target.height()));
        std::uint32_t* to = target.row(y);
        for (std::int32_t x = 0; x < target.width(); ++x)
            to[x] = from[columns[std::size_t(x)]];
    }
}

PictureScaler::tSample PictureScaler::bilinearSample(std::int32_t destination,
                                                     std::int32_t sourceSize,
                                                     std::int32_t destinationSize) {
    // Aligns pixel centres. Example: source 2, destination 4, d = 0 gives at = −0.25, first = −1
    // clamped to 0, weight 12288. d = 1 gives at = 0.25, samples 0 and 1, weight 4096.
    const double at = (destination + 0.5) * (double(sourceSize) / destinationSize) - 0.5;
    const double whole = std::floor(at);
    // The tiny addend lifts a product that lies just below a whole number before truncation.
    const auto weight = static_cast<std::uint32_t>((at - whole) * kOne + 0.0000001);
    const auto first = static_cast<std::int32_t>(whole);
    // Clamping both neighbours replicates the border pixels, and the weight is capped at kOne.
    return {std::clamp(first, 0, sourceSize - 1), std::clamp(first + 1, 0, sourceSize - 1),
            std::min(weight, kOne)};
}

void PictureScaler::scaleBilinear(const Picture& source, Picture& target) {
    std::vector<tSample> columns(std::size_t(target.width()));
    for (std::int32_t x = 0; x < target.width(); ++x)
        columns[std::size_t(x)] = bilinearSample(x, source.width(), target.width());
    for (std::int32_t y = 0; y < target.height(); ++y) {
        const tSample row = bilinearSample(y, source.height(), target.height());
        const std::uint32_t* upper = source.row(row.first);
        const std::uint32_t* lower = source.row(row.second);
        std::uint32_t* to = target.row(y);
        for (std::int32_t x = 0; x < target.width(); ++x) {
            const tSample& c = columns[std::size_t(x)];
            std::uint32_t out = 0;
            // All four channels, alpha included, are interpolated independently on straight (not
            // premultiplied) values.
            for (int shift = 0; shift < 32; shift += 8) {
                const auto at = [shift](const std::uint32_t* r, std::int32_t i) {
                    return std::uint64_t((r[i] >> shift) & 0xFF);
                };
                const std::uint64_t top =
                    at(upper, c.first) * (kOne - c.weight) + at(upper, c.second) * c.weight;
                const std::uint64_t bottom =
                    at(lower, c.first) * (kOne - c.weight) + at(lower, c.second) * c.weight;
                // Up to 255 × 2^28, which is why the arithmetic is 64-bit.
                const std::uint64_t sum = top * (kOne - row.weight) + bottom * row.weight;
                // Divides by kOne² = 2^28, adding half of it first so that halves round up.
                out |= std::uint32_t((sum + (std::uint64_t(1) << 27)) >> 28) << shift;
            }
            to[x] = out;
        }
    }
}

} // namespace Lumo::UIA
