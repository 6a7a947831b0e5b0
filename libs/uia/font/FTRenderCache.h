#pragma once
// One FreeType face of a font file at one pixel size and hinting setting,
// with the line metrics derived from the face and the glyphs rasterised so
// far. Shared by every font that uses the same file, size and hinting; the
// face and the glyphs go with the last holder.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace Lumo::UIA::DETAIL {

class FreeTypeLibrary;

class FTRenderCache {
public:
    struct tRequest {
        std::int32_t pixelSize = 0;
        bool hinting = false;
    };
    // In pixels. The ascent is the distance from the top of a line to its
    // baseline; the underline position is signed, negative below the baseline.
    struct tMetrics {
        std::int32_t lineHeight = 0;
        std::int32_t ascent = 0;
        std::int32_t underlinePosition = 0;
        std::int32_t underlineThickness = 0;
        bool operator==(const tMetrics&) const = default;
    };
    // The face's global values, in font units.
    struct tFaceGlobals {
        std::int32_t unitsPerEm = 0;
        std::int32_t bboxYMin = 0;
        std::int32_t bboxYMax = 0;
        std::int32_t underlinePosition = 0;
        std::int32_t underlineThickness = 0;
    };
    // A rasterised glyph with its own copy of the 8-bit coverage, rows top
    // to bottom, pitch bytes apart.
    struct tGlyphEntry {
        std::int32_t advance = 0; // 26.6 fixed point
        std::int32_t top = 0;     // rows above the baseline
        std::int32_t left = 0;
        std::int32_t width = 0;
        std::int32_t rows = 0;
        std::int32_t pitch = 0;
        std::vector<std::uint8_t> coverage;
    };

    // The largest pixel size a face is opened at; larger requests (from a
    // runaway size or scale) get no cache rather than giant glyph bitmaps.
    static constexpr std::int32_t kMaxPixelSize = 2048;

    // Opens face 0 of the file bytes with the Unicode character map at the
    // requested size; null when the face cannot be opened, has no Unicode
    // map or rejects the size. The cache keeps the library and the bytes.
    static std::shared_ptr<FTRenderCache>
    open(std::shared_ptr<FreeTypeLibrary> library,
         std::shared_ptr<const std::vector<unsigned char>> file, tRequest request);
    ~FTRenderCache();
    FTRenderCache(const FTRenderCache&) = delete;
    FTRenderCache& operator=(const FTRenderCache&) = delete;

    static tMetrics deriveMetrics(const tFaceGlobals& face, std::int32_t pixelSize);
    // A 26.6 advance in whole pixels, halves rounded to even.
    static std::int32_t wholePixels(std::int32_t advance26_6);

    const tRequest& request() const { return m_request; }
    const tMetrics& metrics() const { return m_metrics; }
    const tFaceGlobals& faceGlobals() const { return m_globals; }

    // The glyph of a code point, rasterised on first use; the glyph of "?"
    // when the font has none for it; null when not even "?" can be had.
    const tGlyphEntry* glyph(char32_t codePoint);
    std::size_t glyphCount() const { return m_entries.size(); }

private:
    FTRenderCache(std::shared_ptr<FreeTypeLibrary> library,
                  std::shared_ptr<const std::vector<unsigned char>> file, FT_FaceRec_* face,
                  tRequest request);
    const tGlyphEntry* load(char32_t codePoint);

    std::shared_ptr<FreeTypeLibrary> m_library;
    std::shared_ptr<const std::vector<unsigned char>> m_file;
    FT_FaceRec_* m_face;
    tRequest m_request;
    tFaceGlobals m_globals;
    tMetrics m_metrics;
    std::unordered_map<char32_t, const tGlyphEntry*> m_glyphs;
    std::deque<tGlyphEntry> m_entries;
};

} // namespace Lumo::UIA::DETAIL
