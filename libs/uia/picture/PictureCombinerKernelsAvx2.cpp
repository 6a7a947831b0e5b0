// AVX2 row kernels (this file is built with -mavx2 and only called when the
// processor has AVX2): eight pixels at a time with the same arithmetic as the
// per-pixel formulas (the same single-precision operations in the same
// order, rounded to nearest even), so they give the same values.
#include "uia/picture/PictureCombinerFunctors.h"
#include "uia/picture/PictureCombinerKernels.h"

#ifdef LUMO_PICTURE_X86_KERNELS
#include <immintrin.h>

#include <cstring>

namespace Lumo::UIA::PictureCombinerKernels::Avx2 {
namespace {

using namespace PictureCombinerFunctors;

template <int Shift> __m256i overChannel(__m256i s, __m256i d, __m256 sa, __m256 inv, __m256 da) {
    const __m256i ff = _mm256_set1_epi32(0xFF);
    const __m256 k = _mm256_set1_ps(kInv255);
    const __m256 sc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(s, Shift), ff));
    const __m256 dc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(d, Shift), ff));
    const __m256 kept = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(dc, k), inv), da);
    const __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(sc, sa), kept), k);
    return _mm256_slli_epi32(_mm256_cvtps_epi32(v), Shift);
}

__m256i overPixels(__m256i s, __m256i d) {
    const __m256i sai = _mm256_srli_epi32(s, 24);
    const __m256i dai = _mm256_srli_epi32(d, 24);
    const __m256i invi = _mm256_sub_epi32(_mm256_set1_epi32(0xFF), sai);
    const __m256 sa = _mm256_cvtepi32_ps(sai), da = _mm256_cvtepi32_ps(dai),
                 inv = _mm256_cvtepi32_ps(invi);
    __m256i out = overChannel<0>(s, d, sa, inv, da);
    out = _mm256_or_si256(out, overChannel<8>(s, d, sa, inv, da));
    out = _mm256_or_si256(out, overChannel<16>(s, d, sa, inv, da));
    // Both factors are below 256, so the low 16 bits hold the whole product.
    const __m256i e = _mm256_mullo_epi16(invi, dai);
    const __m256i c128 = _mm256_set1_epi32(128);
    const __m256i rounded = _mm256_add_epi32(
        _mm256_add_epi32(e, _mm256_srli_epi32(_mm256_add_epi32(e, c128), 8)), c128);
    const __m256i alpha = _mm256_add_epi32(sai, _mm256_srli_epi32(rounded, 8));
    return _mm256_or_si256(out, _mm256_slli_epi32(alpha, 24));
}

// (v + (v >> 8) + 1) >> 8 on 16-bit lanes; v ≤ 255 × 255 cannot overflow.
__m256i div255(__m256i v) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), _mm256_set1_epi16(1)), 8);
}

// Weights t (one per pixel, in the low 16 bits of its 32-bit lane) blend the
// colour words into the destination; the destination alpha is kept.
__m256i blendWords(__m256i d, __m256i t, __m256i colourLo, __m256i colourHi) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ff = _mm256_set1_epi16(0xFF);
    const __m256i t2 = _mm256_or_si256(t, _mm256_slli_epi32(t, 16));
    const __m256i tLo = _mm256_unpacklo_epi32(t2, t2), tHi = _mm256_unpackhi_epi32(t2, t2);
    const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
    const __m256i vLo = _mm256_add_epi16(_mm256_mullo_epi16(dLo, _mm256_sub_epi16(ff, tLo)),
                                         _mm256_mullo_epi16(colourLo, tLo));
    const __m256i vHi = _mm256_add_epi16(_mm256_mullo_epi16(dHi, _mm256_sub_epi16(ff, tHi)),
                                         _mm256_mullo_epi16(colourHi, tHi));
    const __m256i packed = _mm256_packus_epi16(div255(vLo), div255(vHi));
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm256_or_si256(_mm256_andnot_si256(alphaMask, packed), _mm256_and_si256(alphaMask, d));
}

__m256i weight(__m256i a, __m256i b) {
    const __m256i x = _mm256_mullo_epi16(a, b);
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), _mm256_set1_epi32(1)), 8);
}

__m256i load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
void store(std::uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Runs a 8-pixel step along a row. The last n % 8 pixels take the same step
// through a copy of 8: the per-pixel formula costs several times as much per
// pixel, and short rows (the 22 pixels of the busy wheel) would spend most of
// their time in it.
template <class Step>
void eachGroup(std::uint32_t* d, const std::uint32_t* s, std::size_t n, Step step) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        store(d + i, step(load(s + i), load(d + i)));
    if (i == n)
        return;
    std::uint32_t dt[8] = {}, st[8] = {};
    const std::size_t rest = (n - i) * sizeof(std::uint32_t);
    std::memcpy(dt, d + i, rest);
    std::memcpy(st, s + i, rest);
    store(dt, step(load(st), load(dt)));
    std::memcpy(d + i, dt, rest);
}

} // namespace

void copySource(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) {
    eachGroup(d, s, n, [](const __m256i sv, const __m256i dv) { return overPixels(sv, dv); });
}

void blendUsingAlpha(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) {
    const __m256i zero = _mm256_setzero_si256();
    eachGroup(d, s, n, [zero](const __m256i sv, const __m256i dv) {
        const __m256i t = weight(_mm256_srli_epi32(sv, 24), _mm256_srli_epi32(dv, 24));
        return blendWords(dv, t, _mm256_unpacklo_epi8(sv, zero), _mm256_unpackhi_epi8(sv, zero));
    });
}

void dyeUsingAlphaMask(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t dye) {
    const __m256i colour =
        _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(dye)), _mm256_setzero_si256());
    const __m256i ca = _mm256_set1_epi32(static_cast<int>(dye >> 24));
    eachGroup(d, s, n, [colour, ca](const __m256i mask, const __m256i dv) {
        return blendWords(dv, weight(_mm256_srli_epi32(mask, 24), ca), colour, colour);
    });
}

} // namespace Lumo::UIA::PictureCombinerKernels::Avx2
#endif
