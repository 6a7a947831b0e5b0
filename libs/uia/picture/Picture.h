#pragma once
// A picture: 32-bit pixels (blue, green, red, alpha in memory; straight,
// not premultiplied alpha), rows top to bottom without padding, with the
// stylesheet's properties (frame strip, nine-slice margins). A picture is a
// drawing target too: it carries a clip rectangle and a drawing origin that
// every drawing operation on it honours. Drawing one picture into another
// goes through a PictureCombiner, which binds the target and the operator.
#include "uia/picture/PictureProperties.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Lumo::UIA {

class Picture : public PictureProperties {
public:
    // Right and bottom are exclusive.
    struct tRect {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        std::int32_t width() const { return right - left; }
        std::int32_t height() const { return bottom - top; }
        bool isEmpty() const { return left >= right || top >= bottom; }
        // The same rectangle with left ≤ right and top ≤ bottom.
        tRect normalised() const;
        tRect intersection(const tRect& other) const;
        tRect offset(std::int32_t dx, std::int32_t dy) const;
        bool operator==(const tRect&) const = default;
    };
    struct tPoint {
        std::int32_t x = 0, y = 0;
        bool operator==(const tPoint&) const = default;
    };

    // The area before the pixels in the pixel block, kept for a bitmap header.
    static constexpr std::size_t kHeaderSize = 40;
    // The nine parts of a nine-slice frame, as bits of a part mask: rows top,
    // middle, bottom; in each row left, middle, right.
    static constexpr std::uint32_t kAllPartsEmpty = 511;
    // The largest picture allocate accepts (256 MiB of pixels).
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26;
    static constexpr std::int32_t kMaxDimension = 65535;

    Picture() = default;
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Makes room for width × height pixels and takes that size. The block is
    // replaced when it is too small, or when exactFit asks for a block of
    // exactly the needed size. False (and nothing changed) when no block can
    // be had or the size is negative or too large (acceptsSize).
    virtual bool allocate(std::int32_t width, std::int32_t height, bool exactFit = false);
    // The most pixels this picture may hold: kMaxPixels unless lowered, for
    // pictures whose data comes from a less trusted place. Values above
    // kMaxPixels count as kMaxPixels.
    void setPixelLimit(std::int64_t pixels);
    std::int64_t pixelLimit() const { return m_pixelLimit; }
    // Whether the picture may take that size: no side negative or above
    // kMaxDimension and no more pixels than the limit. A size refused for its
    // pixel count is kept as refusedSize. The decoders ask as soon as they
    // know an image's size, before decoding anything of it.
    bool acceptsSize(std::int32_t width, std::int32_t height);
    // The last size refused for its pixel count since the last load (0 × 0
    // when none was).
    tPoint refusedSize() const { return m_refusedSize; }
    // allocate, then no clipping, origin 0 and the clip rectangle the whole picture.
    bool resize(std::int32_t width, std::int32_t height);
    // Frees the pixel block; the picture becomes 0 × 0.
    void release();

    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    std::size_t capacity() const { return m_capacity; }
    std::uint32_t headerSize() const { return m_headerSize; }
    std::uint32_t* pixels() { return m_pixels; }
    const std::uint32_t* pixels() const { return m_pixels; }
    std::uint32_t* row(std::int32_t y) { return m_pixels + std::size_t(y) * std::size_t(m_width); }
    const std::uint32_t* row(std::int32_t y) const {
        return m_pixels + std::size_t(y) * std::size_t(m_width);
    }
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const { return row(y)[x]; }
    void setPixel(std::int32_t x, std::int32_t y, std::uint32_t value) { row(y)[x] = value; }
    tRect bounds() const { return {0, 0, m_width, m_height}; }

    // Clipping and origin of drawing into this picture.
    void setClipRect(const tRect& rect);
    void setClipping(bool on) { m_clipping = on; }
    bool isClipping() const { return m_clipping; }
    const tRect& clipRect() const { return m_clipRect; }
    void setOrigin(tPoint origin) { m_origin = origin; }
    tPoint origin() const { return m_origin; }
    bool isSimpleBlend() const { return m_simpleBlend; }
    // Where drawing may touch: the picture, cut to the clip rectangle when
    // clipping is on.
    tRect drawableArea() const;

    // Frame geometry of the strip (frame count 0 counts as 1; the index is
    // clamped to the frames there are).
    tPoint frameSize() const;
    tRect frameRect(std::int32_t index) const;

    // Computes one mask per frame of the nine parts that hold no visible
    // pixel (bit set = empty); only pictures with margins and transparency
    // get masks. Without masks no part counts as empty.
    void analyseTransparency();
    std::uint32_t partMask(std::int32_t frame) const;
    const std::vector<std::uint32_t>& partMasks() const { return m_partMasks; }
    // The nine part rectangles of a frame-sized rectangle at (0, 0), in mask bit order.
    void frameParts(tRect parts[9]) const;

    // Writes the value into every pixel, ignoring clipping.
    void fill(std::uint32_t value);
    // Fills the rectangle (in drawing coordinates): an opaque colour is
    // written, a transparent one draws nothing, any other is composited over.
    void fillRect(const tRect& rect, std::uint32_t colour);
    // The four one-pixel edges inside the rectangle, with the fill rule.
    void drawRect(const tRect& rect, std::uint32_t colour);
    // Lines from x1 to x2 (or y1 to y2), end exclusive, with the fill rule.
    void drawHLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t colour);
    void drawVLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t colour);

    // A copy scaled by the factor (nearest neighbour or bilinear) with the
    // same properties and scaled margins; null when it cannot be allocated.
    std::unique_ptr<Picture> scaled(double factor, bool nearestNeighbour) const;

    // Decodes PNG, JPEG or TGA data from the stream (tried in that order,
    // the stream rewound before each further attempt). An image of more
    // pixels than the limit ends the attempts: refusedSize says how large
    // it was.
    bool load(GP::Stream& stream);

private:
    unsigned char* m_block = nullptr;
    std::uint32_t* m_pixels = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::size_t m_capacity = 0;
    std::int64_t m_pixelLimit = kMaxPixels;
    tPoint m_refusedSize;
    std::uint32_t m_headerSize = kHeaderSize;
    bool m_simpleBlend = false;
    bool m_clipping = false;
    tRect m_clipRect;
    tPoint m_origin;
    std::vector<std::uint32_t> m_partMasks;
};

} // namespace Lumo::UIA
