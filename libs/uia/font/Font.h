#pragma once
// A TrueType font at one pixel size, as widgets measure and draw text with
// it. The font file and its rasterised glyphs live in a font registry and
// are shared with every font of the same file, size and hinting; the font
// keeps one render cache per drawing scale it has been used at. Text is
// UTF-8, read up to its end, a NUL or a malformed sequence.
//
// A font whose file is missing or unreadable has no face: it measures every
// text as 0 wide, has a line height of 10 and draws nothing.
#include "uia/font/FontDescription.h"
#include "uia/font/FontRegistry.h"
#include "uia/picture/Picture.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Lumo::GP {
class Stream;
}

namespace Lumo::UIA {

class GlyphPainter;

class Font {
public:
    // Alignment flags. Without kAlignRight lines are centred, unless
    // kAlignLeft asks for no horizontal alignment at all; without kAlignTop
    // and kAlignBottom the text is centred vertically.
    static constexpr std::uint32_t kAlignRight = 0x1;
    static constexpr std::uint32_t kAlignBottom = 0x10;
    static constexpr std::uint32_t kAlignTop = 0x100;
    static constexpr std::uint32_t kAlignLeft = 0x1000;
    // How fittingBytes treats the first code point that does not fit.
    enum eFitMode : int {
        eFitNearest = 0, // taken when it ends closer to the width than the one before
        eFitInside = 1,  // left out
        eFitOverhang = 2 // taken
    };
    static constexpr std::int32_t kLineHeightWithoutFace = 10;

    // The font file comes from the stream when one is given (read from its
    // position to the end); otherwise from the TTFd resource with the
    // description's number, or with its name when the number is 0. A file
    // is read only the first time its registry sees its key.
    explicit Font(const FontDescription& description, GP::Stream* fontFile = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Selects the render cache for the scale (pixel size = size × scale,
    // rounded), making it on first use.
    void setScale(float scale);
    float scale() const { return m_scale; }
    bool hasFace() const { return m_hasFace; }

    std::int32_t lineHeight() const;
    std::int32_t ascent() const;
    // Whole pixels, halves to even; 0 when there is no glyph.
    std::int32_t advance(char32_t codePoint);
    // Up to the first line feed.
    std::int32_t lineWidth(std::string_view text);
    // The widest of the lines.
    std::int32_t textWidth(std::string_view text);
    // Bytes of the first line whose code points fit the width.
    std::size_t fittingBytes(std::string_view text, std::int32_t width, int mode);
    // Where the first line starts in the width.
    std::int32_t alignmentOffset(std::string_view text, std::int32_t width, std::uint32_t flags);

    // Draws the text in the rectangle (drawing coordinates), clipped to it,
    // one line per line feed with extra spacing between lines.
    void drawText(Picture& target, const Picture::tRect& rect, std::string_view text,
                  std::uint32_t colour, std::uint32_t flags, std::int32_t lineSpacing);

    std::uint32_t resourceNumber() const { return m_resourceNumber; }
    const std::string& name() const { return m_name; }
    std::int32_t pixelSize() const { return m_pixelSize; }
    bool isUnderlined() const { return m_underline; }
    bool isHinted() const { return m_hinting; }
    // The cache of the current scale (null without a face).
    const FontRegistry::tCache& renderCache() const;

private:
    FontRegistry::tKey key() const;
    void loadFile(GP::Stream* fontFile);
    std::int64_t sumAdvances(std::string_view text, std::int64_t limit);
    std::int32_t lineStart(std::string_view line, const Picture::tRect& rect, std::uint32_t flags);
    void drawGlyph(Picture& target, const GlyphPainter& painter, std::int32_t x, std::int32_t y,
                   const DETAIL::FTRenderCache::tGlyphEntry& glyph, std::uint32_t colour) const;

    FontRegistry* m_registry;
    std::map<float, FontRegistry::tCache> m_caches;
    bool m_hasFace = false;
    std::uint32_t m_resourceNumber;
    std::string m_name;
    std::int32_t m_pixelSize;
    float m_scale = 1.0f;
    bool m_underline;
    bool m_hinting;
    // The current scale's cache, owned through m_caches.
    DETAIL::FTRenderCache* m_cache = nullptr;
};

} // namespace Lumo::UIA
