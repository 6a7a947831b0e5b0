/*
 * Implements a Picture's pixel block, its frame and nine-slice geometry, simple drawing and format
 * detection on load. allocate owns one heap block of kHeaderSize bytes followed by width × height
 * pixels and reuses it while it is large enough; resize also resets clipping and origin. fillRect
 * offsets by the origin and cuts to drawableArea, using CopySource's row function for translucent
 * colours. analyseTransparency combines frameRect and frameParts into one mask per frame of the
 * fully transparent parts, which partMask hands to the combiner. load runs the decoders in turn
 * over the same stream.
 */
#include "uia/picture/Picture.h"

#include "gp/IStorage.h"
#include "gp/Stream.h"
#include "uia/picture/JpegDecoder.h"
#include "uia/picture/PictureCombinerFunctors.h"
#include "uia/picture/PictureScaler.h"
#include "uia/picture/PngDecoder.h"
#include "uia/picture/TgaDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Lumo::UIA {

Picture::tRect Picture::tRect::normalised() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

// May give a reversed rectangle when the two do not overlap; isEmpty treats that as empty.
Picture::tRect Picture::tRect::intersection(const tRect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
}

Picture::tRect Picture::tRect::offset(std::int32_t dx, std::int32_t dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
}

Picture::~Picture() {
    release();
}

// A negative value clamps to 0, after which only empty sizes are accepted.
void Picture::setPixelLimit(std::int64_t pixels) {
    m_pixelLimit = std::clamp<std::int64_t>(pixels, 0, kMaxPixels);
}

// Only the pixel-count refusal is recorded. For example, with a limit of 1,000,000, a 2000 × 1000
// image is refused and kept as refusedSize, while a negative side is refused without a record. The
// product is taken in 64 bits so it cannot overflow.
bool Picture::acceptsSize(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    if (std::int64_t(width) * height > m_pixelLimit) {
        m_refusedSize = {width, height};
        return false;
    }
    return true;
}

// The size_t product stays small because acceptsSize limits it to kMaxPixels. On failure the old
// block and size stay. A new block has only its header zeroed, so its pixels are undefined until
// written.
bool Picture::allocate(std::int32_t width, std::int32_t height, bool exactFit) {
    if (!acceptsSize(width, height))
        return false;
    const std::size_t needed = std::size_t(width) * std::size_t(height) * 4 + kHeaderSize;
    if (needed > m_capacity || (exactFit && needed != m_capacity)) {
        auto* block = new (std::nothrow) unsigned char[needed];
        if (!block)
            return false;
        std::memset(block, 0, kHeaderSize);
        delete[] m_block;
        m_block = block;
        m_capacity = needed;
        // Pixels start right after the header area.
        m_pixels = reinterpret_cast<std::uint32_t*>(m_block + kHeaderSize);
    }
    m_width = width;
    m_height = height;
    return true;
}

bool Picture::resize(std::int32_t width, std::int32_t height) {
    if (!allocate(width, height))
        return false;
    m_clipping = false;
    m_origin = {};
    m_clipRect = bounds();
    return true;
}

void Picture::release() {
    delete[] m_block;
    m_block = nullptr;
    m_pixels = nullptr;
    m_width = m_height = 0;
    m_capacity = 0;
    m_clipping = false;
    m_clipRect = {};
    m_origin = {};
}

// Normalised so that corners given in any order still intersect correctly in drawableArea.
void Picture::setClipRect(const tRect& rect) {
    m_clipRect = rect.normalised();
    m_clipping = true;
}

Picture::tRect Picture::drawableArea() const {
    return m_clipping ? bounds().intersection(m_clipRect) : bounds();
}

// Integer division drops any remainder. For example, a strip 100 wide with 3 frames side by side
// gives 33-wide frames and one unused column.
Picture::tPoint Picture::frameSize() const {
    const std::int32_t n = effectiveFrameCount();
    if (frameLayout() == eFramesSideBySide)
        return {m_width / n, m_height};
    return {m_width, m_height / n};
}

// An index past the end gives the last frame; for the strip above, index 5 gives {66, 0, 99,
// height}.
Picture::tRect Picture::frameRect(std::int32_t index) const {
    const std::int32_t i = std::clamp(index, 0, effectiveFrameCount() - 1);
    const tPoint size = frameSize();
    if (frameLayout() == eFramesSideBySide)
        return {i * size.x, 0, (i + 1) * size.x, size.y};
    return {0, i * size.y, size.x, (i + 1) * size.y};
}

// For example, a 20-wide frame with left margin 15 and right margin 10 clamps right to 5, so xs is
// {0, 15, 15, 20} and the middle column is empty.
void Picture::frameParts(tRect parts[9]) const {
    const bool tb = marginFlags() & eTopBottomMargins;
    const bool lr = marginFlags() & eLeftRightMargins;
    const tPoint size = frameSize();
    // Margins are kept inside the frame, so every part lies within it; margins
    // that leave no centre give an empty centre part.
    const std::int32_t left = std::clamp(lr ? leftMargin() : 0, 0, size.x);
    const std::int32_t right = std::clamp(lr ? rightMargin() : 0, 0, size.x - left);
    const std::int32_t top = std::clamp(tb ? topMargin() : 0, 0, size.y);
    const std::int32_t bottom = std::clamp(tb ? bottomMargin() : 0, 0, size.y - top);
    const std::int32_t xs[4] = {0, left, size.x - right, size.x};
    const std::int32_t ys[4] = {0, top, size.y - bottom, size.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            parts[row * 3 + col] = {xs[col], ys[row], xs[col + 1], ys[row + 1]};
}

void Picture::analyseTransparency() {
    // Cleared first so that masks of an earlier layout never outlive a change.
    m_partMasks.clear();
    if (!marginFlags() || !hasTransparency() || !m_pixels)
        return;
    tRect parts[9];
    frameParts(parts);
    for (std::int32_t f = 0; f < effectiveFrameCount(); ++f) {
        const tRect frame = frameRect(f);
        std::uint32_t mask = kAllPartsEmpty;
        for (int p = 0; p < 9; ++p) {
            // Moves the part into this frame of the strip and cuts it to the picture.
            const tRect r = parts[p].offset(frame.left, frame.top).intersection(bounds());
            // Once a visible pixel has cleared the part's bit, the row loop ends and the break
            // ends the column loop.
            for (std::int32_t y = r.top; y < r.bottom && (mask & (1u << p)); ++y)
                for (std::int32_t x = r.left; x < r.right; ++x)
                    if (pixel(x, y) >> 24) {
                        mask &= ~(1u << p);
                        break;
                    }
        }
        m_partMasks.push_back(mask);
    }
}

std::uint32_t Picture::partMask(std::int32_t frame) const {
    if (m_partMasks.empty())
        return 0;
    // A negative frame reads mask 0 and one past the end reads the last, as frameRect clamps.
    return m_partMasks[std::clamp<std::size_t>(frame < 0 ? 0 : std::size_t(frame), 0,
                                               m_partMasks.size() - 1)];
}

void Picture::fill(std::uint32_t value) {
    // Ignores the origin and clip rectangle as well.
    std::fill_n(m_pixels, std::size_t(m_width) * std::size_t(m_height), value);
}

void Picture::fillRect(const tRect& rect, std::uint32_t colour) {
    const std::uint32_t alpha = colour >> 24;
    if (alpha == 0)
        return;
    // Normalised in drawing coordinates, moved by the origin, then cut to what may be drawn.
    const tRect r = rect.normalised().offset(m_origin.x, m_origin.y).intersection(drawableArea());
    if (r.isEmpty())
        return;
    if (alpha == 255) {
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            std::fill(row(y) + r.left, row(y) + r.right, colour);
        return;
    }
    // The colour acts as a translucent source pixel of the over operator.
    constexpr std::size_t kChunk = 256;
    // A run of identical source pixels, applied in 256-pixel chunks. For example, a 600-pixel row
    // takes 256, 256 and 88.
    std::uint32_t source[kChunk];
    std::fill_n(source, kChunk, colour);
    const auto over = PictureCombinerFunctors::CopySource::row();
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        for (std::int32_t x = r.left; x < r.right; x += kChunk) {
            const auto n = std::min<std::size_t>(kChunk, std::size_t(r.right - x));
            over(row(y) + x, source, n, 0);
        }
    }
}

void Picture::drawHLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t colour) {
    fillRect({x1, y, x2, y + 1}, colour);
}

void Picture::drawVLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t colour) {
    fillRect({x, y1, x + 1, y2}, colour);
}

void Picture::drawRect(const tRect& rect, std::uint32_t colour) {
    const tRect r = rect.normalised();
    if (r.isEmpty())
        return;
    // Each pixel once: top and bottom rows full width, the sides between them.
    drawHLine(r.left, r.right, r.top, colour);
    if (r.height() > 1)
        drawHLine(r.left, r.right, r.bottom - 1, colour);
    drawVLine(r.left, r.top + 1, r.bottom - 1, colour);
    if (r.width() > 1)
        drawVLine(r.right - 1, r.top + 1, r.bottom - 1, colour);
}

std::unique_ptr<Picture> Picture::scaled(double factor, bool nearestNeighbour) const {
    return PictureScaler::scale(*this, factor, nearestNeighbour);
}

bool Picture::load(GP::Stream& stream) {
    GP::IStorage* storage = stream.storage();
    if (!storage)
        return false;
    // Recorded so each later decoder can start from the same byte; a negative position cannot be
    // sought, so only the first decoder gets a try.
    const std::int64_t start = storage->position64();
    // Reset so that a refusal by this load alone stops the attempts.
    m_refusedSize = {};
    using tDecoder = bool (*)(GP::Stream&, Picture&);
    const tDecoder decoders[] = {&PngDecoder::decode, &JpegDecoder::decode, &TgaDecoder::decode};
    bool first = true;
    for (tDecoder decode : decoders) {
        if (!first) {
            if (start < 0)
                return false;
            storage->seek64(start, GP::IStorage::eFromStart);
        }
        first = false;
        if (decode(stream, *this))
            return true;
        // The data was an image of this decoder's format, only too large:
        // another decoder would only misread it.
        if (m_refusedSize != tPoint{})
            return false;
    }
    return false;
}

} // namespace Lumo::UIA
