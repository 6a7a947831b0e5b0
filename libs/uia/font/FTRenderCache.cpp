/*
 * Opens a FreeType face from font bytes held in memory, derives pixel line metrics from the face's
 * global values, and rasterises glyphs on demand. open checks the request and the face before the
 * private constructor takes ownership of the face. glyph looks a code point up in the map, loads
 * it through FreeType on a miss, falls back to "?" and records the outcome either way. Loaded
 * entries live in a deque and the map points into it, so an entry keeps its address while later
 * glyphs are added.
 */
#include "uia/font/FTRenderCache.h"

#include "uia/font/FreeTypeLibrary.h"

#include <cmath>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace Lumo::UIA::DETAIL {
namespace {

constexpr char32_t kQuestionMark = 63;
// A freshly made cache holds few glyphs; the table grows as text needs more.
constexpr std::size_t kInitialBuckets = 8;

// FreeType reads the face from the vector in place rather than copying it, so the bytes must
// outlive the face; the cache holds them for that reason.
FT_Face openFace(FT_Library library, const std::vector<unsigned char>& file, std::int32_t size) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file.data(), FT_Long(file.size()), 0, &face) != 0)
        return nullptr;
    // The checks run in order and stop at the first failure. A width of 0 in FT_Set_Pixel_Sizes
    // takes the same value as the height.
    const bool usable = face->units_per_EM > 0 &&
                        FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
                        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) == 0;
    if (!usable) {
        // The face is released here because no cache will own it.
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

FTRenderCache::tFaceGlobals globalsOf(FT_Face face) {
    return {face->units_per_EM, std::int32_t(face->bbox.yMin), std::int32_t(face->bbox.yMax),
            face->underline_position, face->underline_thickness};
}

// Copies an 8-bit or 1-bit bitmap into the entry as 8-bit coverage, top row
// first; false for any other pixel mode.
bool copyCoverage(const FT_Bitmap& bitmap, FTRenderCache::tGlyphEntry& entry) {
    const auto width = std::int32_t(bitmap.width), rows = std::int32_t(bitmap.rows);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return width == 0 || rows == 0;
    entry.width = width;
    entry.rows = rows;
    // Rows are packed, so the entry's pitch is its width, whatever padding FreeType's rows
    // carried.
    entry.pitch = width;
    entry.coverage.resize(std::size_t(width) * std::size_t(rows));
    // A negative pitch means the rows are stored bottom row first.
    const unsigned char* top = bitmap.buffer;
    if (bitmap.pitch < 0 && rows > 0)
        top += std::ptrdiff_t(rows - 1) * -bitmap.pitch;
    for (std::int32_t y = 0; y < rows; ++y) {
        const unsigned char* source = top + std::ptrdiff_t(y) * bitmap.pitch;
        std::uint8_t* target = entry.coverage.data() + std::size_t(y) * std::size_t(width);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Only width bytes are copied, so the source row's padding is dropped.
            std::memcpy(target, source, std::size_t(width));
            continue;
        }
        for (std::int32_t x = 0; x < width; ++x)
            target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    return true;
}

} // namespace

std::shared_ptr<FTRenderCache>
FTRenderCache::open(std::shared_ptr<FreeTypeLibrary> library,
                    std::shared_ptr<const std::vector<unsigned char>> file, tRequest request) {
    if (!library || !file || file->empty() || request.pixelSize < 1 ||
        request.pixelSize > kMaxPixelSize)
        return nullptr;
    FT_Face face = openFace(library->handle(), *file, request.pixelSize);
    if (!face)
        return nullptr;
    // The constructor is private, so this uses new rather than make_shared.
    return std::shared_ptr<FTRenderCache>(
        new FTRenderCache(std::move(library), std::move(file), face, request));
}

FTRenderCache::FTRenderCache(std::shared_ptr<FreeTypeLibrary> library,
                             std::shared_ptr<const std::vector<unsigned char>> file,
                             FT_FaceRec_* face, tRequest request)
    : m_library(std::move(library)), m_file(std::move(file)), m_face(face), m_request(request),
      m_globals(globalsOf(face)), m_metrics(deriveMetrics(m_globals, request.pixelSize)),
      m_glyphs(kInitialBuckets) {
    // With a load factor of 1, the ninth glyph is the first to make the table grow from 8 buckets.
    m_glyphs.max_load_factor(1.0f);
}

FTRenderCache::~FTRenderCache() {
    // The members are destroyed after this body runs, so the library and the bytes are still alive
    // when the face goes.
    FT_Done_Face(m_face);
}

FTRenderCache::tMetrics FTRenderCache::deriveMetrics(const tFaceGlobals& face,
                                                     std::int32_t pixelSize) {
    tMetrics m;
    if (face.unitsPerEm <= 0)
        return m;
    const double scale = double(pixelSize) / double(face.unitsPerEm);
    // With 2048 units per EM at 16 px, the scale is 1/128. A box from -500 to 1900 gives
    // lround(18.75) = 19 for the line height and 15 for the ascent. An underline at -200 gives -2,
    // and a thickness of 100 gives ceil(0.78) = 1.
    m.lineHeight = std::int32_t(std::lround(scale * (double(face.bboxYMax) - face.bboxYMin)));
    m.ascent = std::int32_t(std::lround(scale * face.bboxYMax));
    m.underlinePosition = std::int32_t(std::lround(scale * face.underlinePosition));
    m.underlineThickness = std::int32_t(std::ceil(scale * face.underlineThickness));
    // Keep room for an underline that would otherwise touch the next line.
    if (m.ascent - m.underlinePosition >= m.lineHeight)
        m.lineHeight += 1;
    return m;
}

std::int32_t FTRenderCache::wholePixels(std::int32_t advance) {
    const std::int32_t whole = advance >> 6; // floor, also below zero
    const std::int32_t fraction = advance & 63;
    // For example, 608 (9.5 px) gives 10 and 544 (8.5 px) gives 8. -32 gives whole -1, fraction
    // 32, so the result is 0.
    if (fraction > 32 || (fraction == 32 && (whole & 1)))
        return whole + 1;
    return whole;
}

const FTRenderCache::tGlyphEntry* FTRenderCache::glyph(char32_t codePoint) {
    if (const auto found = m_glyphs.find(codePoint); found != m_glyphs.end())
        return found->second;
    const tGlyphEntry* entry = load(codePoint);
    // The fallback recursion goes only one level deep, because "?" never falls back.
    if (!entry && codePoint != kQuestionMark)
        entry = glyph(kQuestionMark);
    // Misses are remembered too, so a missing glyph is not loaded again.
    m_glyphs.emplace(codePoint, entry);
    return entry;
}

const FTRenderCache::tGlyphEntry* FTRenderCache::load(char32_t codePoint) {
    // Glyph 0 is the font's "missing glyph" box: such code points count as
    // not in the font.
    const FT_UInt index = FT_Get_Char_Index(m_face, FT_ULong(codePoint));
    if (index == 0)
        return nullptr;
    // Hinted glyphs use only the font's own hinter and never the auto-hinter.
    const FT_Int32 hinting = m_request.hinting ? FT_LOAD_NO_AUTOHINT : FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | hinting) != 0)
        return nullptr;
    const FT_GlyphSlot slot = m_face->glyph;
    tGlyphEntry entry;
    // The advance stays in 26.6 units here; callers round it with wholePixels.
    entry.advance = std::int32_t(slot->advance.x);
    entry.top = slot->bitmap_top;
    entry.left = slot->bitmap_left;
    if (!copyCoverage(slot->bitmap, entry))
        return nullptr;
    // A deque keeps existing elements at their addresses on push_back, which the pointers in
    // m_glyphs rely on.
    m_entries.push_back(std::move(entry));
    return &m_entries.back();
}

} // namespace Lumo::UIA::DETAIL
