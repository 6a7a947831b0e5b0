/*
 * Measures and draws UTF-8 text with the render cache selected for the current scale. The
 * constructor puts the font bytes into the registry when the key is new, then asks the registry
 * for a cache. setScale swaps caches and keeps every one it has made in m_caches. Measuring walks
 * code points with Utf8Reader, summing advances rounded to whole pixels and stopping at a line
 * feed. drawText repeats this line by line, places each line with alignmentOffset and paints its
 * glyphs inside a ClipScope. Without a cache, every advance and width is 0 and nothing is drawn.
 */
#include "uia/font/Font.h"

#include "gp/ResourceStream.h"
#include "uia/font/GlyphPainter.h"
#include "uia/font/Utf8Reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Lumo::UIA {
namespace {

constexpr std::int32_t kLineFeed = 10;
constexpr std::size_t kReadChunk = 64 * 1024;

std::vector<unsigned char> readToEnd(GP::Stream& stream) {
    std::vector<unsigned char> bytes;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + kReadChunk);
        const std::size_t got = stream.read(bytes.data() + used, kReadChunk);
        bytes.resize(used + got);
        // A short read counts as the end. For example, a 100 KiB stream takes two reads, and a
        // file of exactly 64 KiB takes one more read that returns 0.
        if (got < kReadChunk)
            return bytes;
    }
}

std::int32_t clampToInt32(std::int64_t value) {
    // Sums kept in 64 bits are clamped here, so they never wrap.
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// While text is drawn the rectangle, cut to any clip already set, is the
// target's clip rectangle; the previous clip comes back afterwards.
class ClipScope {
public:
    ClipScope(Picture& target, const Picture::tRect& rect)
        : m_target(target), m_wasClipping(target.isClipping()), m_previous(target.clipRect()) {
        const Picture::tPoint origin = target.origin();
        // The rectangle is given in drawing coordinates and moved by the target's origin into
        // picture coordinates.
        Picture::tRect clip = rect.offset(origin.x, origin.y);
        if (m_wasClipping)
            clip = clip.intersection(m_previous);
        m_empty = clip.isEmpty() || target.bounds().intersection(clip).isEmpty();
        target.setClipRect(m_empty ? Picture::tRect{} : clip);
    }
    ~ClipScope() {
        // Both the rectangle and the clipping flag are restored, so a target that was not clipping
        // ends up not clipping.
        m_target.setClipRect(m_previous);
        m_target.setClipping(m_wasClipping);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    bool empty() const { return m_empty; }

private:
    Picture& m_target;
    bool m_wasClipping;
    Picture::tRect m_previous;
    bool m_empty = false;
};

std::int64_t countLineFeeds(std::string_view text) {
    Utf8Reader reader(text);
    std::int64_t count = 0;
    // Counting stops where the reader stops, as drawText's line loop does, so both agree on the
    // number of lines.
    for (std::int32_t c; (c = reader.next()) > 0;)
        count += (c == kLineFeed);
    return count;
}

} // namespace

Font::Font(const FontDescription& description, GP::Stream* fontFile)
    : m_registry(description.registry ? description.registry : &FontRegistry::process()),
      m_resourceNumber(description.resourceNumber), m_name(description.name),
      m_pixelSize(description.pixelSize),
      m_underline((description.styleBits & FontDescription::kUnderline) != 0),
      m_hinting((description.styleBits & FontDescription::kHinting) != 0) {
    // Each key's file is read only once per registry; later fonts with the same key skip the
    // stream.
    if (!m_registry->hasFile(key()))
        loadFile(fontFile);
    FontRegistry::tCache& cache = m_caches[m_scale];
    cache = m_registry->renderCache(key(), m_pixelSize, m_hinting);
    m_cache = cache.get();
    m_hasFace = m_cache != nullptr;
}

Font::~Font() = default;

FontRegistry::tKey Font::key() const {
    // The number takes precedence over the name. The key is a variant, so the number 12 and the
    // name "12" are different keys.
    if (m_resourceNumber != 0)
        return m_resourceNumber;
    return m_name;
}

void Font::loadFile(GP::Stream* fontFile) {
    std::shared_ptr<GP::Stream> resource;
    if (!fontFile) {
        // Resource numbers are 16 bits wide; a larger number names no resource.
        if (m_resourceNumber > 0xFFFF)
            return;
        if (m_resourceNumber != 0)
            resource = GP::ResourceStream::open(std::uint16_t(m_resourceNumber), "TTFd",
                                                GP::Stream::kLittleEndian);
        else if (!m_name.empty())
            resource = GP::ResourceStream::open(m_name.c_str(), GP::ResourceStream::eFont);
        // resource lives until the end of the function, after addFile has copied the bytes.
        fontFile = resource.get();
    }
    // With no stream and no resource, no file is added, so renderCache returns null and the font
    // has no face.
    if (fontFile)
        m_registry->addFile(key(), readToEnd(*fontFile));
}

void Font::setScale(float scale) {
    // A scale that is no number cannot key the ordered map of caches.
    if (scale == m_scale || !std::isfinite(scale))
        return;
    m_scale = scale;
    FontRegistry::tCache& cache = m_caches[scale];
    // An entry that is null, because it is new or its open failed, is tried again on every switch
    // to that scale. Live caches stay held for every scale used.
    if (!cache) {
        // For example, 12 px at scale 1.25 asks for 15 px.
        const double size = double(m_pixelSize) * double(scale);
        // The bound keeps the rounded size within int32; open itself rejects sizes below 1 or
        // above kMaxPixelSize.
        if (std::fabs(size) < 1e9)
            cache = m_registry->renderCache(key(), std::int32_t(std::lround(size)), m_hinting);
    }
    m_cache = cache.get();
    m_hasFace = m_cache != nullptr;
}

const FontRegistry::tCache& Font::renderCache() const {
    // This at never throws. The constructor and setScale each insert an entry for every value they
    // give m_scale.
    return m_caches.at(m_scale);
}

std::int32_t Font::lineHeight() const {
    return m_cache ? m_cache->metrics().lineHeight : kLineHeightWithoutFace;
}

std::int32_t Font::ascent() const {
    return m_cache ? m_cache->metrics().ascent : 0;
}

std::int32_t Font::advance(char32_t codePoint) {
    if (!m_cache)
        return 0;
    const auto* glyph = m_cache->glyph(codePoint);
    return glyph ? DETAIL::FTRenderCache::wholePixels(glyph->advance) : 0;
}

std::int64_t Font::sumAdvances(std::string_view text, std::int64_t limit) {
    Utf8Reader reader(text);
    std::int64_t sum = 0;
    // The limit is checked before each code point, so the sum can pass it by one advance.
    for (std::int32_t c; sum < limit && (c = reader.next()) > 0 && c != kLineFeed;)
        sum += advance(char32_t(c));
    return sum;
}

std::int32_t Font::lineWidth(std::string_view text) {
    return clampToInt32(sumAdvances(text, std::numeric_limits<std::int64_t>::max()));
}

std::int32_t Font::textWidth(std::string_view text) {
    std::int32_t widest = 0;
    Utf8Reader reader(text);
    std::size_t lineBegin = 0;
    for (;;) {
        const std::int32_t c = reader.next();
        if (c > 0 && c != kLineFeed)
            continue;
        // For "ab\ncde" the lines are "ab\n" and "cde". The first includes its line feed, where
        // lineWidth stops anyway.
        widest = std::max(widest, lineWidth(text.substr(lineBegin, reader.position() - lineBegin)));
        if (c != kLineFeed)
            return widest;
        lineBegin = reader.position();
    }
}

std::size_t Font::fittingBytes(std::string_view text, std::int32_t width, int mode) {
    Utf8Reader reader(text);
    std::int64_t sum = 0;
    std::size_t taken = 0;
    for (std::int32_t c; (c = reader.next()) > 0 && c != kLineFeed;) {
        const std::int64_t next = sum + advance(char32_t(c));
        if (next <= width) {
            sum = next;
            // Positions come from the reader, so a multibyte code point is taken whole.
            taken = reader.position();
            continue;
        }
        // With advances of 5 and a width of 12, "abc" reaches 15 on "c". 15 - 12 = 3 is not less
        // than 12 - 10 = 2, so eFitNearest returns 2 bytes, while eFitOverhang returns 3.
        const bool closer = next - width < width - sum;
        if (mode == eFitOverhang || (mode == eFitNearest && closer))
            taken = reader.position();
        break;
    }
    return taken;
}

std::int32_t Font::alignmentOffset(std::string_view text, std::int32_t width, std::uint32_t flags) {
    if (flags & kAlignLeft)
        return 0;
    // Measuring stops at the width, since any text that reaches it gets offset 0, so the offset is
    // never negative.
    const std::int64_t sum = sumAdvances(text, width);
    if (sum >= width)
        return 0;
    if (flags & kAlignRight)
        return clampToInt32(width - sum);
    // The odd pixel goes to the left. For example, a width of 10 and text of 3 give (10 - 3 + 1) /
    // 2 = 4.
    return clampToInt32((width - sum + 1) / 2);
}

std::int32_t Font::lineStart(std::string_view line, const Picture::tRect& rect,
                             std::uint32_t flags) {
    return clampToInt32(rect.left + alignmentOffset(line, rect.width(), flags));
}

void Font::drawText(Picture& target, const Picture::tRect& rect, std::string_view text,
                    std::uint32_t colour, std::uint32_t flags, std::int32_t lineSpacing) {
    if (!m_cache || text.empty() || rect.isEmpty())
        return;
    const ClipScope clip(target, rect);
    if (clip.empty())
        return;
    const std::int64_t height = lineHeight(), lineFeeds = countLineFeeds(text);
    // Heights are computed in 64 bits. For example, 3 lines of 19 px with spacing 2 give 3 * 19 +
    // 2 * 2 = 61.
    const std::int64_t textHeight = (lineFeeds + 1) * height + lineFeeds * lineSpacing;
    std::int64_t baseline = std::int64_t(rect.top) + ascent();
    // The baseline is the first line's top plus the ascent. For bottom alignment the block ends at
    // rect.bottom; otherwise, if not top-aligned, half the spare height goes above.
    if (flags & kAlignBottom)
        baseline = std::int64_t(rect.bottom) - textHeight + ascent();
    else if (!(flags & kAlignTop))
        baseline += (rect.height() - textHeight) / 2;

    const GlyphPainter painter(target, colour);
    Utf8Reader reader(text);
    for (;;) {
        // A line whose glyphs cannot reach the rectangle is only read through.
        const bool visible =
            baseline + height >= rect.top && baseline - height - ascent() <= rect.bottom;
        // The substring runs to the end of the text, but alignmentOffset stops measuring at its
        // line feed.
        std::int32_t x = visible ? lineStart(text.substr(reader.position()), rect, flags) : 0;
        std::int32_t c;
        while ((c = reader.next()) > 0 && c != kLineFeed) {
            // Code points past the right edge are still read, so the reader reaches this line's
            // line feed.
            if (!visible || x >= rect.right)
                continue;
            // A code point with no glyph, not even "?", draws nothing and leaves x where it is.
            if (const auto* glyph = m_cache->glyph(char32_t(c))) {
                drawGlyph(target, painter, x, clampToInt32(baseline), *glyph, colour);
                x = clampToInt32(std::int64_t(x) +
                                 DETAIL::FTRenderCache::wholePixels(glyph->advance));
            }
        }
        if (c != kLineFeed)
            return;
        baseline += height + lineSpacing;
        // Lines whose baseline falls below the rectangle are not read at all.
        if (baseline > rect.bottom)
            return;
    }
}

void Font::drawGlyph(Picture& target, const GlyphPainter& painter, std::int32_t x, std::int32_t y,
                     const DETAIL::FTRenderCache::tGlyphEntry& glyph, std::uint32_t colour) const {
    if (m_underline) {
        const auto& metrics = m_cache->metrics();
        // A negative position puts the bar below the baseline. With a baseline of 15 and a
        // position of -2, its top row is 17, and it runs for the glyph's whole advance.
        const std::int32_t top = y - metrics.underlinePosition;
        const std::int32_t width = DETAIL::FTRenderCache::wholePixels(glyph.advance);
        target.fillRect({x, top, x + width, top + metrics.underlineThickness}, colour);
    }
    // The glyph is painted after the underline, so it lies over the bar.
    painter.draw(x, y, glyph);
}

} // namespace Lumo::UIA
