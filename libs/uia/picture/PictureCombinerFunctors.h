#pragma once
// The compositing operators of PictureCombiner, each as an exact per-pixel
// formula and as row functions over contiguous pixels. The row functions
// come in kernel sets (plain, SSE2, AVX2) that give the same values; row()
// picks the fastest set the processor has.
//
// CopySource: over compositing with straight alpha. Colour channels use
// single-precision arithmetic, alpha integer arithmetic (see pixel()).
// BlendUsingAlpha: blends the source colour with weight Sa × Da / 255 and
// keeps the destination alpha.
// DyeUsingAlphaMask: blends the dye colour (the datum) with weight
// M × Ca / 255, M the source alpha; keeps the destination alpha.
#include <cstddef>
#include <cstdint>

namespace Lumo::UIA::PictureCombinerFunctors {

enum class eKernelSet { ePlain, eSse2, eAvx2 };
bool isAvailable(eKernelSet set);
// The fastest available set.
eKernelSet bestKernelSet();

// Combines n source pixels into n destination pixels; the datum is the dye
// colour of DyeUsingAlphaMask and unused by the others.
using tRowFunction = void (*)(std::uint32_t* destination, const std::uint32_t* source,
                              std::size_t n, std::uint32_t datum);

struct CopySource {
    static std::uint32_t pixel(std::uint32_t destination, std::uint32_t source);
    static tRowFunction row(eKernelSet set);
    static tRowFunction row();
    // Rows of a source marked opaque are copied unchanged.
    static constexpr bool kCopiesOpaqueSource = true;
};

struct BlendUsingAlpha {
    static std::uint32_t pixel(std::uint32_t destination, std::uint32_t source);
    static tRowFunction row(eKernelSet set);
    static tRowFunction row();
    static constexpr bool kCopiesOpaqueSource = false;
};

struct DyeUsingAlphaMask {
    static std::uint32_t pixel(std::uint32_t destination, std::uint32_t mask, std::uint32_t dye);
    static tRowFunction row(eKernelSet set);
    static tRowFunction row();
    static constexpr bool kCopiesOpaqueSource = false;
};

} // namespace Lumo::UIA::PictureCombinerFunctors
