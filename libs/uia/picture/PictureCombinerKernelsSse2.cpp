// SSE2 row kernels: four pixels at a time with the same arithmetic as the
// per-pixel formulas (the same single-precision operations in the same
// order, rounded to nearest even), so they give the same values.
#include "uia/picture/PictureCombinerFunctors.h"
#include "uia/picture/PictureCombinerKernels.h"

#ifdef LUMO_PICTURE_X86_KERNELS
#include <emmintrin.h>

#include <cstring>

namespace Lumo::UIA::PictureCombinerKernels::Sse2 {
namespace {

using namespace PictureCombinerFunctors;

template <int Shift> __m128i overChannel(__m128i s, __m128i d, __m128 sa, __m128 inv, __m128 da) {
    const __m128i ff = _mm_set1_epi32(0xFF);
    const __m128 k = _mm_set1_ps(kInv255);
    const __m128 sc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(s, Shift), ff));
    const __m128 dc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(d, Shift), ff));
    const __m128 kept = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(dc, k), inv), da);
    const __m128 v = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(sc, sa), kept), k);
    return _mm_slli_epi32(_mm_cvtps_epi32(v), Shift);
}

__m128i overPixels(__m128i s, __m128i d) {
    const __m128i sai = _mm_srli_epi32(s, 24);
    const __m128i dai = _mm_srli_epi32(d, 24);
    const __m128i invi = _mm_sub_epi32(_mm_set1_epi32(0xFF), sai);
    const __m128 sa = _mm_cvtepi32_ps(sai), da = _mm_cvtepi32_ps(dai), inv = _mm_cvtepi32_ps(invi);
    __m128i out = overChannel<0>(s, d, sa, inv, da);
    out = _mm_or_si128(out, overChannel<8>(s, d, sa, inv, da));
    out = _mm_or_si128(out, overChannel<16>(s, d, sa, inv, da));
    // Both factors are below 256, so the low 16 bits hold the whole product.
    const __m128i e = _mm_mullo_epi16(invi, dai);
    const __m128i c128 = _mm_set1_epi32(128);
    const __m128i rounded =
        _mm_add_epi32(_mm_add_epi32(e, _mm_srli_epi32(_mm_add_epi32(e, c128), 8)), c128);
    const __m128i alpha = _mm_add_epi32(sai, _mm_srli_epi32(rounded, 8));
    return _mm_or_si128(out, _mm_slli_epi32(alpha, 24));
}

// (v + (v >> 8) + 1) >> 8 on 16-bit lanes; v ≤ 255 × 255 cannot overflow.
__m128i div255(__m128i v) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), _mm_set1_epi16(1)),
                          8);
}

// Weights t (one per pixel, in the low 16 bits of its 32-bit lane) blend the
// colour words into the destination; the destination alpha is kept.
__m128i blendWords(__m128i d, __m128i t, __m128i colourLo, __m128i colourHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ff = _mm_set1_epi16(0xFF);
    const __m128i t2 = _mm_or_si128(t, _mm_slli_epi32(t, 16));
    const __m128i tLo = _mm_unpacklo_epi32(t2, t2), tHi = _mm_unpackhi_epi32(t2, t2);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    const __m128i vLo =
        _mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(ff, tLo)), _mm_mullo_epi16(colourLo, tLo));
    const __m128i vHi =
        _mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(ff, tHi)), _mm_mullo_epi16(colourHi, tHi));
    const __m128i packed = _mm_packus_epi16(div255(vLo), div255(vHi));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(alphaMask, packed), _mm_and_si128(alphaMask, d));
}

__m128i weight(__m128i a, __m128i b) {
    const __m128i x = _mm_mullo_epi16(a, b);
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 8)), _mm_set1_epi32(1)),
                          8);
}

__m128i load(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store(std::uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Runs a 4-pixel step along a row. The last n % 4 pixels take the same step
// through a copy of 4: the per-pixel formula costs several times as much per
// pixel, and short rows (the 22 pixels of the busy wheel) would spend most of
// their time in it.
template <class Step>
void eachGroup(std::uint32_t* d, const std::uint32_t* s, std::size_t n, Step step) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        store(d + i, step(load(s + i), load(d + i)));
    if (i == n)
        return;
    std::uint32_t dt[4] = {}, st[4] = {};
    const std::size_t rest = (n - i) * sizeof(std::uint32_t);
    std::memcpy(dt, d + i, rest);
    std::memcpy(st, s + i, rest);
    store(dt, step(load(st), load(dt)));
    std::memcpy(d + i, dt, rest);
}

} // namespace

void copySource(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) {
    eachGroup(d, s, n, [](const __m128i sv, const __m128i dv) { return overPixels(sv, dv); });
}

void blendUsingAlpha(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) {
    const __m128i zero = _mm_setzero_si128();
    eachGroup(d, s, n, [zero](const __m128i sv, const __m128i dv) {
        const __m128i t = weight(_mm_srli_epi32(sv, 24), _mm_srli_epi32(dv, 24));
        return blendWords(dv, t, _mm_unpacklo_epi8(sv, zero), _mm_unpackhi_epi8(sv, zero));
    });
}

void dyeUsingAlphaMask(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t dye) {
    const __m128i colour =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(dye)), _mm_setzero_si128());
    const __m128i ca = _mm_set1_epi32(static_cast<int>(dye >> 24));
    eachGroup(d, s, n, [colour, ca](const __m128i mask, const __m128i dv) {
        return blendWords(dv, weight(_mm_srli_epi32(mask, 24), ca), colour, colour);
    });
}

} // namespace Lumo::UIA::PictureCombinerKernels::Sse2
#endif
