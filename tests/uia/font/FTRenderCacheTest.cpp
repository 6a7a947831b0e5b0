/*
 * Tests a per-font, per-size glyph cache on FreeType. It derives pixel metrics from a face's
 * design-unit values and rounds 1/64-pixel advances to whole pixels. It rasterises each code point
 * once into an entry that keeps its own coverage, and maps code points missing from the font to
 * the question mark's entry. It also refuses unusable files, a null library and sizes out of
 * range. The fixture makes one FreeType library and loads the regular built-in font by number. The
 * metric and rounding tests call static helpers and need neither.
 */
#include "uia/font/FTRenderCache.h"

#include "gp/BuiltinResources.h"
#include "uia/font/FreeTypeLibrary.h"

#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

using namespace Lumo;
using Lumo::UIA::DETAIL::FreeTypeLibrary;
using Lumo::UIA::DETAIL::FTRenderCache;

namespace {

using tFile = std::shared_ptr<const std::vector<unsigned char>>;

// Looks up a "TTFd" resource by name when one is given, otherwise by number. A missing resource
// records a failure and returns an empty vector, so later opens fail rather than read a null
// pointer. The bytes are copied into a shared vector because the cache takes shared ownership of
// the file.
tFile builtinFont(const char* name, std::uint16_t number) {
    const auto bytes = name ? GP::BuiltinResources::find("TTFd", name)
                            : GP::BuiltinResources::find("TTFd", number);
    EXPECT_TRUE(bytes) << "built-in font missing";
    if (!bytes)
        return std::make_shared<const std::vector<unsigned char>>();
    return std::make_shared<const std::vector<unsigned char>>(bytes->begin(), bytes->end());
}

class FTRenderCacheTest : public testing::Test {
protected:
    std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::create();
    tFile regular = builtinFont(nullptr, 1);
};

} // namespace

namespace Lumo::UIA::DETAIL {
// Defined in the type's own namespace so GoogleTest finds it by argument-dependent lookup and
// prints mismatched metrics readably.
void PrintTo(const FTRenderCache::tMetrics& m, std::ostream* out) {
    *out << "{line height " << m.lineHeight << ", ascent " << m.ascent << ", underline "
         << m.underlinePosition << " / " << m.underlineThickness << "}";
}
} // namespace Lumo::UIA::DETAIL

// Line height comes from the bounding box height times size / units per EM, rounded. Ascent comes
// from yMax, the underline position is rounded and the thickness is rounded up. The line height
// grows by one when ascent minus underline position reaches it.
TEST(FTRenderCacheMetricsTest, DerivesPixelMetricsFromFaceGlobals) {
    const struct {
        FTRenderCache::tFaceGlobals face;
        std::int32_t size;
        FTRenderCache::tMetrics expected;
    } cases[] = {
        // 12 × 2701 / 2048 = 15.83; 12 × 2146 / 2048 = 12.57; -1.20; 0.60 up to 1.
        {{2048, -555, 2146, -205, 102}, 12, {16, 13, -1, 1}},
        // Halves round away from zero (-2.5 → -3); ascent 8 + 3 reaches the line
        // height 10, which grows by one.
        {{1000, -200, 800, -250, 50}, 10, {11, 8, -3, 1}},
        // Thickness 1.01 rounds up to 2; no extra line (9 + 1 < 12).
        {{1000, -300, 900, -100, 101}, 10, {12, 9, -1, 2}},
        // 2.5 rounds away from zero in line height and ascent alike; the
        // ascent then reaches the line height, which grows to 4.
        {{1000, 0, 250, 0, 0}, 10, {4, 3, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FTRenderCache::deriveMetrics(c.face, c.size), c.expected) << c.size;
}

// wholePixels divides by 64 and rounds halves to even: 32 is 0.5 and gives 0, 96 is 1.5 and gives
// 2, and 160 is 2.5 and gives 2. Anything past a half, such as 33 or 161, rounds up, and negative
// values mirror the positive ones.
TEST(FTRenderCacheMetricsTest, WholePixelAdvancesRoundHalvesToEven) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0},   {31, 0},  {32, 0},  {33, 1},   {64, 1},   {96, 2},    {160, 2},
        {161, 3}, {224, 4}, {-32, 0}, {-33, -1}, {-96, -2}, {-160, -2},
    };
    for (const auto& [advance, pixels] : cases)
        EXPECT_EQ(FTRenderCache::wholePixels(advance), pixels) << advance;
}

// The expected metrics are computed here from FreeType's own face values with the same rounding
// rules, then also pinned to fixed numbers so both fonts must agree.
TEST_F(FTRenderCacheTest, BuiltinFontsAt12PixelsMatchTheirFaceValues) {
    for (const auto& file : {regular, builtinFont("raldo.ttf", 0)}) {
        // The face's global values, read here straight from FreeType.
        FT_Face face = nullptr;
        ASSERT_EQ(
            FT_New_Memory_Face(library->handle(), file->data(), FT_Long(file->size()), 0, &face),
            0);
        // k is pixels per font unit at 12 pixels.
        const double k = 12.0 / face->units_per_EM;
        long lineHeight = std::lround(k * double(face->bbox.yMax - face->bbox.yMin));
        const long ascent = std::lround(k * double(face->bbox.yMax));
        const long underline = std::lround(k * face->underline_position);
        const long thickness = long(std::ceil(k * face->underline_thickness));
        // For example, ascent 13 minus underline -1 gives 14, which is below 16, so the line
        // height stays.
        if (ascent - underline >= lineHeight)
            ++lineHeight;
        FT_Done_Face(face);

        const auto cache = FTRenderCache::open(library, file, {12, false});
        ASSERT_TRUE(cache);
        EXPECT_EQ(cache->metrics(),
                  (FTRenderCache::tMetrics{std::int32_t(lineHeight), std::int32_t(ascent),
                                           std::int32_t(underline), std::int32_t(thickness)}));
        // Both built-in sans faces come out at these sizes.
        EXPECT_EQ(cache->metrics(), (FTRenderCache::tMetrics{16, 13, -1, 1}));
    }
}

TEST_F(FTRenderCacheTest, GlyphsAreRasterisedOnceAndCopied) {
    auto cache = FTRenderCache::open(library, regular, {12, false});
    ASSERT_TRUE(cache);
    const auto* a = cache->glyph(U'A');
    ASSERT_TRUE(a);
    EXPECT_GT(a->width, 0);
    EXPECT_GT(a->rows, 0);
    EXPECT_EQ(a->coverage.size(), std::size_t(a->pitch) * std::size_t(a->rows));
    EXPECT_GT(a->top, 0);
    EXPECT_GT(a->advance, 0);
    // The entry owns its coverage: loading other glyphs (which reuses
    // FreeType's glyph slot) leaves it alone.
    const std::vector<std::uint8_t> before = a->coverage;
    for (char32_t c = U'a'; c <= U'z'; ++c)
        cache->glyph(c);
    EXPECT_EQ(a->coverage, before);
    // A repeat lookup returns the same entry pointer, even after other entries were added.
    EXPECT_EQ(cache->glyph(U'A'), a);
    // 27 is 'A' plus the 26 lowercase letters; the space is loaded afterwards.
    EXPECT_EQ(cache->glyphCount(), 27u);
    // A space has an advance and no ink.
    const auto* space = cache->glyph(U' ');
    ASSERT_TRUE(space);
    EXPECT_GT(space->advance, 0);
}

TEST_F(FTRenderCacheTest, CodePointMissingFromTheFontGetsTheQuestionMark) {
    auto cache = FTRenderCache::open(library, regular, {12, false});
    ASSERT_TRUE(cache);
    const auto* question = cache->glyph(U'?');
    ASSERT_TRUE(question);
    // The missing code point shares the question mark's entry, and looking it up twice still adds
    // no entry, so the count stays 1.
    EXPECT_EQ(cache->glyph(U'\u4E00'), question);
    EXPECT_EQ(cache->glyph(U'\u4E00'), question);
    EXPECT_EQ(cache->glyphCount(), 1u);
}

TEST_F(FTRenderCacheTest, UnusableFilesAndSizesGiveNoCache) {
    // 4096 copies of one byte are no font, and 600 bytes cut from the front of a real font do not
    // open either.
    auto garbage = std::make_shared<const std::vector<unsigned char>>(4096, 0x5A);
    auto truncated = std::make_shared<const std::vector<unsigned char>>(regular->begin(),
                                                                        regular->begin() + 600);
    EXPECT_FALSE(FTRenderCache::open(library, garbage, {12, false}));
    EXPECT_FALSE(FTRenderCache::open(library, truncated, {12, false}));
    EXPECT_FALSE(FTRenderCache::open(library, std::make_shared<const std::vector<unsigned char>>(),
                                     {12, false}));
    EXPECT_FALSE(FTRenderCache::open(nullptr, regular, {12, false}));
    // Zero, negative and too-large sizes are refused; the largest allowed size still opens.
    for (std::int32_t size : {0, -12, FTRenderCache::kMaxPixelSize + 1})
        EXPECT_FALSE(FTRenderCache::open(library, regular, {size, false})) << size;
    EXPECT_TRUE(FTRenderCache::open(library, regular, {FTRenderCache::kMaxPixelSize, true}));
}
