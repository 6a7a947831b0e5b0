// The plain row kernels: the per-pixel formulas applied one pixel at a time.
#include "uia/picture/PictureCombinerFunctors.h"
#include "uia/picture/PictureCombinerKernels.h"

namespace Lumo::UIA::PictureCombinerKernels::Plain {
using namespace PictureCombinerFunctors;

// Processes pixels independently, left to right; n = 0 leaves d untouched. Both d and s must hold
// n pixels.
void copySource(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = CopySource::pixel(d[i], s[i]);
}

// The unused datum parameter lets this function fit tRowFunction.
void blendUsingAlpha(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = BlendUsingAlpha::pixel(d[i], s[i]);
}

// Here s is the mask row; the same dye is passed to every pixel.
void dyeUsingAlphaMask(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t dye) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = DyeUsingAlphaMask::pixel(d[i], s[i], dye);
}

} // namespace Lumo::UIA::PictureCombinerKernels::Plain
