/*
 * Checks the compositing functors on pixels packed as alpha, red, green and blue from the high
 * byte down. Each functor offers a scalar pixel() and a row(set) that returns a tRowFunction
 * taking destination, source, length and a datum. Results are compared with hand-worked values and
 * with a step-by-step reference of the over formula. Every kernel set that isAvailable reports for
 * the machine must give exactly the same results as the plain one.
 */
#include "uia/picture/PictureCombinerFunctors.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace Lumo::UIA::PictureCombinerFunctors;

namespace {

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}
std::uint32_t at(std::uint32_t v, int shift) {
    return (v >> shift) & 0xFF;
}

// The over formula written out step by step: every single-precision product
// stored (volatile keeps the compiler from fusing or reordering), left to
// right, rounded to nearest even.
std::uint32_t referenceOver(std::uint32_t d, std::uint32_t s) {
    const float k = 1.0f / 255.0f;
    const std::uint32_t sa = s >> 24, da = d >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Each colour is computed as (S·Sa + D/255·(255−Sa)·Da)/255. With Sa = 255 the kept term
        // is 0 and the result is S·255/255 = S.
        volatile float source = float(at(s, shift)) * float(sa);
        volatile float kept = float(at(d, shift)) * k;
        kept = kept * float(255 - sa);
        kept = kept * float(da);
        volatile float v = source + kept;
        v = v * k;
        // nearbyint uses the current rounding mode, which by default rounds halves to even.
        out |= std::uint32_t(std::nearbyint(v)) << shift;
    }
    const std::uint32_t e = (255 - sa) * da;
    // Output alpha is Sa plus (255−Sa)·Da divided by 255 with rounding. For Sa = 128 and Da = 255:
    // e = 32385, (e+128)>>8 = 127, and (32385+127+128)>>8 = 127, so the alpha is 128 + 127 = 255.
    return out | (sa + ((e + ((e + 128) >> 8) + 128) >> 8)) << 24;
}

std::vector<eKernelSet> availableSets() {
    std::vector<eKernelSet> sets;
    for (auto set : {eKernelSet::ePlain, eKernelSet::eSse2, eKernelSet::eAvx2})
        if (isAvailable(set))
            sets.push_back(set);
    return sets;
}

const char* name(eKernelSet set) {
    return set == eKernelSet::ePlain ? "plain" : set == eKernelSet::eSse2 ? "SSE2" : "AVX2";
}

} // namespace

TEST(PictureCombinerFunctorsTest, BlendOfHalfRedOntoOpaqueWhiteGivesTheWorkedValue) {
    EXPECT_EQ(BlendUsingAlpha::pixel(0xFFFFFFFF, argb(128, 255, 0, 0)), argb(255, 255, 127, 127));
}

TEST(PictureCombinerFunctorsTest, BlendWeighsBySourceAndDestinationAlpha) {
    // With a destination alpha of 0, even an opaque white source leaves the pixel untouched.
    EXPECT_EQ(BlendUsingAlpha::pixel(0x00123456, 0xFFFFFFFF), 0x00123456u)
        << "no colour change on a transparent destination";
    // An opaque white source on half-transparent black gives 0x80 in each colour channel and keeps
    // the destination's alpha of 0x80.
    EXPECT_EQ(BlendUsingAlpha::pixel(0x80000000, 0xFFFFFFFF), 0x80808080u);
}

TEST(PictureCombinerFunctorsTest, CopySourceMatchesItsFormulaForEveryAlphaPair) {
    // Every (Sa, Da) pair with a spread of colours, through every kernel set
    // in rows long enough to use the wide paths.
    const std::uint32_t colours[][2] = {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000},
                                        {0x80817F, 0x7F8081}, {0x01FE02, 0xFD03FC},
                                        {0x123456, 0xABCDEF}, {0xFFFFFF, 0xFFFFFF}};
    std::vector<std::uint32_t> sources, destinations, expected;
    // Six colour pairs times 256 × 256 alpha pairs gives 393,216 pixels, far longer than any
    // vector width.
    for (const auto& c : colours)
        for (std::uint32_t sa = 0; sa < 256; ++sa)
            for (std::uint32_t da = 0; da < 256; ++da) {
                sources.push_back(sa << 24 | c[0]);
                destinations.push_back(da << 24 | c[1]);
                expected.push_back(referenceOver(destinations.back(), sources.back()));
            }
    // The scalar function is sampled at every 997th pixel to keep the run short. Every pixel is
    // still checked through each row kernel below.
    for (std::size_t i = 0; i < sources.size(); i += 997)
        ASSERT_EQ(CopySource::pixel(destinations[i], sources[i]), expected[i]) << i;
    for (eKernelSet set : availableSets()) {
        auto out = destinations;
        // The row kernel works in place on a copy of the destinations. The datum is passed as 0.
        CopySource::row(set)(out.data(), sources.data(), out.size(), 0);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], expected[i]) << name(set) << std::hex << ": source " << sources[i]
                                           << " over " << destinations[i];
    }
}

TEST(PictureCombinerFunctorsTest, FastKernelsGiveThePlainValuesOnRandomPixels) {
    // A fixed seed makes the random pixels, and so any failure, reproducible.
    std::mt19937 random(7);
    // The dye colours cover opaque, half-transparent and fully transparent alpha.
    const std::uint32_t dyes[] = {0xFF3366CC, 0x80FFFFFF, 0x00ABCDEF};
    // The lengths sit around multiples of four and eight pixels, the counts of 32-bit pixels in
    // 128-bit and 256-bit registers, so that vector loops and scalar tails are both exercised.
    for (std::size_t length : {1u, 3u, 4u, 7u, 8u, 9u, 15u, 17u, 628u, 4099u}) {
        std::vector<std::uint32_t> source(length), destination(length);
        for (std::size_t i = 0; i < length; ++i) {
            source[i] = random();
            destination[i] = random();
        }
        for (std::uint32_t dye : dyes) {
            const tRowFunction plain[] = {CopySource::row(eKernelSet::ePlain),
                                          BlendUsingAlpha::row(eKernelSet::ePlain),
                                          DyeUsingAlphaMask::row(eKernelSet::ePlain)};
            for (eKernelSet set : availableSets()) {
                const tRowFunction fast[] = {CopySource::row(set), BlendUsingAlpha::row(set),
                                             DyeUsingAlphaMask::row(set)};
                for (int op = 0; op < 3; ++op) {
                    auto want = destination, got = destination;
                    plain[op](want.data(), source.data(), length, dye);
                    fast[op](got.data(), source.data(), length, dye);
                    // Fast kernels must match the plain kernel bit for bit, with no tolerance.
                    ASSERT_EQ(got, want) << name(set) << " operator " << op << " length " << length;
                }
            }
        }
    }
}

TEST(PictureCombinerFunctorsTest, DyeLeavesUnmaskedPixelsAndPaintsFullyMaskedOnes) {
    std::mt19937 random(11);
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t d = random(), mask = random(), dye = random();
        // A mask with alpha 0 leaves the destination unchanged, whatever the dye.
        EXPECT_EQ(DyeUsingAlphaMask::pixel(d, mask & 0x00FFFFFF, dye), d);
        // A fully opaque mask and dye replace the destination's colour bytes with the dye's, while
        // the destination keeps its own alpha.
        EXPECT_EQ(DyeUsingAlphaMask::pixel(d, mask | 0xFF000000, dye | 0xFF000000),
                  (d & 0xFF000000) | (dye & 0x00FFFFFF));
    }
}

TEST(PictureCombinerFunctorsTest, CopySourceOfAnOpaquePixelIsThatPixel) {
    for (std::uint32_t c = 0; c < 256; ++c)
        for (std::uint32_t da : {0u, 77u, 255u})
            ASSERT_EQ(
                CopySource::pixel(da << 24 | 0x102030, 0xFF000000 | c << 16 | (255 - c) << 8 | c),
                0xFF000000 | c << 16 | (255 - c) << 8 | c);
}
