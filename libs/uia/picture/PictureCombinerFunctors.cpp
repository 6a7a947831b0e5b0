/*
 * Implements the per-pixel compositing formulas and hands out row functions for them. The plain
 * row kernels call these pixel() formulas one pixel at a time. kernels() maps a kernel set to its
 * three row functions and falls back to the plain set when the requested one is unavailable. The
 * argument-less row() overloads use bestKernelSet(), which is worked out once, on its first call,
 * and then reused.
 */
#include "uia/picture/PictureCombinerFunctors.h"

#include "uia/picture/PictureCombinerKernels.h"

#include <cmath>

namespace Lumo::UIA::PictureCombinerFunctors {
namespace K = PictureCombinerKernels;
namespace {

// Shifts 0, 8 and 16 give the colour channels and shift 24 gives alpha; the mask makes the result
// 0..255 whatever the shift.
std::uint32_t channel(std::uint32_t value, int shift) {
    return (value >> shift) & 0xFF;
}

// (v + (v >> 8) + 1) >> 8: v / 255, rounded, for v up to 255 × 255.
std::uint32_t div255(std::uint32_t v) {
    // Worked example: v = 255 × 128 = 32640; 32640 >> 8 = 127, and (32640 + 127 + 1) >> 8 = 128,
    // which is exactly 32640 / 255.
    return (v + (v >> 8) + 1) >> 8;
}

// Blends each colour channel of the destination with the colour with weight
// t, keeping the destination alpha.
std::uint32_t blendColour(std::uint32_t d, std::uint32_t colour, std::uint32_t t) {
    // The alpha byte is copied as it is, and the loop ORs in only the three colour bytes.
    std::uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // With t ≤ 255 the sum is at most 255 × (255 − t) + 255 × t = 65025, which stays inside
        // div255's range.
        const std::uint32_t v = channel(d, shift) * (255 - t) + channel(colour, shift) * t;
        out |= div255(v) << shift;
    }
    return out;
}

} // namespace

// The plain set is always available. SSE2 and AVX2 are available only when the x86 kernels are
// compiled in and the GCC/Clang builtin reports the feature; otherwise the default case returns
// false.
bool isAvailable(eKernelSet set) {
    switch (set) {
    case eKernelSet::ePlain:
        return true;
#ifdef LUMO_PICTURE_X86_KERNELS
    case eKernelSet::eSse2:
        return __builtin_cpu_supports("sse2");
    case eKernelSet::eAvx2:
        return __builtin_cpu_supports("avx2");
#endif
    default:
        return false;
    }
}

eKernelSet bestKernelSet() {
    // A static local, so the processor is queried once; later calls return the cached set. The
    // sets are tried in the order AVX2, SSE2, plain.
    static const eKernelSet best = isAvailable(eKernelSet::eAvx2)   ? eKernelSet::eAvx2
                                   : isAvailable(eKernelSet::eSse2) ? eKernelSet::eSse2
                                                                    : eKernelSet::ePlain;
    return best;
}

// Colour = (Sc·Sa + Dc/255·(255−Sa)·Da) / 255, rounded by lrint. Example: with an opaque source
// (Sa = 255), kept is 0 and v ≈ Sc, so the source colour is returned with alpha 255.
std::uint32_t CopySource::pixel(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t sa = s >> 24, da = d >> 24;
    const float fsa = float(sa), fda = float(da), finv = float(255 - sa);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Left to right, each product rounded to single precision.
        const float source = float(channel(s, shift)) * fsa;
        // The SIMD kernels perform these same multiplications in this order. Regrouping them here
        // would change the float rounding and make the kernel sets disagree.
        const float kept = ((float(channel(d, shift)) * K::kInv255) * finv) * fda;
        const float v = (source + kept) * K::kInv255;
        // lrint rounds in the current rounding mode, which is nearest-even by default. v cannot
        // exceed 255, since Sc·Sa + Dc·(255−Sa)·Da/255 ≤ 255·255.
        out |= std::uint32_t(std::lrint(v)) << shift;
    }
    // Alpha = Sa + e/255, rounded in integer arithmetic. Example: Sa = 128, Da = 255 gives e =
    // 32385; (32385 + 127 + 128) >> 8 = 127, so alpha = 255.
    const std::uint32_t e = (255 - sa) * da;
    return out | ((sa + ((e + ((e + 128) >> 8) + 128) >> 8)) << 24);
}

std::uint32_t BlendUsingAlpha::pixel(std::uint32_t d, std::uint32_t s) {
    // The weight is Sa·Da/255, so both pictures must be opaque for full weight. Example: Sa = 255,
    // Da = 128 gives a weight of 128.
    return blendColour(d, s, div255((s >> 24) * (d >> 24)));
}

std::uint32_t DyeUsingAlphaMask::pixel(std::uint32_t d, std::uint32_t mask, std::uint32_t dye) {
    // Only the mask's alpha is used; its colour channels are ignored. The weight also scales with
    // the dye's own alpha.
    return blendColour(d, dye, div255((mask >> 24) * (dye >> 24)));
}

namespace {

// The three row functions of one kernel set.
struct tKernels {
    tRowFunction copy, blend, dye;
};

tKernels kernels(eKernelSet set) {
    // An unavailable set is replaced by the plain one, so asking for AVX2 on a processor without
    // it still returns callable kernels.
    if (!isAvailable(set))
        set = eKernelSet::ePlain;
    switch (set) {
#ifdef LUMO_PICTURE_X86_KERNELS
    case eKernelSet::eSse2:
        return {&K::Sse2::copySource, &K::Sse2::blendUsingAlpha, &K::Sse2::dyeUsingAlphaMask};
    case eKernelSet::eAvx2:
        return {&K::Avx2::copySource, &K::Avx2::blendUsingAlpha, &K::Avx2::dyeUsingAlphaMask};
#endif
    default:
        return {&K::Plain::copySource, &K::Plain::blendUsingAlpha, &K::Plain::dyeUsingAlphaMask};
    }
}

} // namespace

tRowFunction CopySource::row(eKernelSet set) {
    return kernels(set).copy;
}
// Same as row(set), using the fastest set this processor has.
tRowFunction CopySource::row() {
    return row(bestKernelSet());
}
tRowFunction BlendUsingAlpha::row(eKernelSet set) {
    return kernels(set).blend;
}
tRowFunction BlendUsingAlpha::row() {
    return row(bestKernelSet());
}
tRowFunction DyeUsingAlphaMask::row(eKernelSet set) {
    return kernels(set).dye;
}
tRowFunction DyeUsingAlphaMask::row() {
    return row(bestKernelSet());
}

} // namespace Lumo::UIA::PictureCombinerFunctors
