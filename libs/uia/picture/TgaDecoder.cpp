/*
 * Reads a TGA header and checks the image type and pixel depth, then skips the image ID and colour
 * map. It decodes raw or run-length pixels into 0xAARRGGBB words, flips bottom-up images and sets
 * the transparency flag. Before the picture is resized, decode compares the fewest bytes the
 * pixels could need with the bytes the stream has left. A header that claims a huge size therefore
 * cannot make a short file allocate a huge picture.
 */
#include "uia/picture/TgaDecoder.h"

#include "gp/IStorage.h"
#include "gp/Stream.h"

#include <algorithm>
#include <vector>

namespace Lumo::UIA {
namespace {

// The bytes left in the stream, or -1 when the storage cannot tell.
std::int64_t bytesLeft(GP::Stream& stream) {
    GP::IStorage* storage = stream.storage();
    const std::int64_t here = storage->position64();
    if (here < 0)
        return -1;
    // Seeking to the end and back measures the remainder; restoring the position lets the caller
    // read on from where it was.
    storage->seek64(0, GP::IStorage::eFromEnd);
    const std::int64_t end = storage->position64();
    storage->seek64(here, GP::IStorage::eFromStart);
    return end < here ? -1 : end - here;
}

std::uint32_t from16(std::uint32_t v) {
    // Only the value 0 becomes transparent; every other 16-bit pixel is opaque.
    if (v == 0)
        return 0; // transparent black
    // Five bits per channel, with the top bit ignored, each shifted up to 8 bits: 0x7C00 gives red
    // 248, so 0xFFF80000.
    const std::uint32_t r = ((v >> 10) & 31) << 3, g = ((v >> 5) & 31) << 3, b = (v & 31) << 3;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

std::uint32_t fromBytes(const std::uint8_t* p, int bytes) {
    switch (bytes) {
    case 2:
        return from16(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8);
    case 3:
        // The file stores blue, green, red; 24-bit pixels get full alpha.
        return 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    default:
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 |
               p[0];
    }
}

bool anyTranslucent(const Picture& picture) {
    const std::uint32_t* p = picture.pixels();
    const std::size_t n = std::size_t(picture.width()) * std::size_t(picture.height());
    // Any alpha other than 255 counts, so the flag stays off only when all pixels are fully
    // opaque.
    return std::any_of(p, p + n, [](std::uint32_t v) { return (v >> 24) != 0xFF; });
}

} // namespace

bool TgaDecoder::readHeader(GP::Stream& stream, tHeader& h) {
    h.idLength = stream.read8();
    h.colourMapType = stream.read8();
    h.imageType = stream.read8();
    h.colourMapStart = stream.read16();
    h.colourMapLength = stream.read16();
    h.colourMapDepth = stream.read8();
    h.xOrigin = stream.read16();
    h.yOrigin = stream.read16();
    h.width = stream.read16();
    h.height = stream.read16();
    h.pixelDepth = stream.read8();
    h.descriptor = stream.read8();
    // The twelve reads take 18 bytes; the header counts as read when the storage is left in the
    // good or end state.
    const std::int32_t state = stream.storage()->state();
    return state == GP::IStorage::eGood || state == GP::IStorage::eEnd;
}

bool TgaDecoder::decode(GP::Stream& stream, Picture& picture) {
    tHeader h;
    if (!stream.storage() || !readHeader(stream, h))
        return false;
    const bool runLength = h.imageType == eRunLengthTrueColour;
    if ((h.imageType != eTrueColour && !runLength) || h.colourMapType > 1)
        return false;
    // A depth of 32 passes for both types; 16 and 24 pass only for uncompressed images.
    if (h.pixelDepth != 32 && (runLength || (h.pixelDepth != 16 && h.pixelDepth != 24)))
        return false;
    if (h.width == 0 || h.height == 0 || !picture.acceptsSize(h.width, h.height))
        return false;
    // The image ID and an (unused) colour map come before the pixels.
    const std::size_t skip =
        h.idLength +
        (h.colourMapType ? std::size_t(h.colourMapLength) * ((h.colourMapDepth + 7u) / 8u) : 0);
    // Colour map entries are rounded up to whole bytes: 256 entries of 15 bits take 512 bytes.
    std::vector<std::uint8_t> skipped(skip);
    if (skip && stream.read(skipped.data(), skip) != skip)
        return false;
    // Refuse sizes the data cannot fill before allocating for them: a
    // run-length packet of 5 bytes covers at most 128 pixels.
    const std::int64_t pixels = std::int64_t(h.width) * h.height;
    // Example: 100 by 100 run-length pixels need at least (10000 + 127) / 128 * 5 = 395 bytes;
    // 24-bit uncompressed ones need exactly 30000.
    const std::int64_t needed = runLength ? (pixels + 127) / 128 * 5 : pixels * (h.pixelDepth / 8);
    const std::int64_t left = bytesLeft(stream);
    // When the remainder is unknown (-1) this check is skipped, and the reads below still fail on
    // short data.
    if (left >= 0 && left < needed)
        return false;
    if (!picture.resize(h.width, h.height))
        return false;
    if (!(runLength ? readRunLength(stream, picture) : readUncompressed(stream, h, picture)))
        return false;
    // Without the top-down bit, the rows are stored bottom row first.
    if (!(h.descriptor & kTopDown))
        flip(picture);
    picture.setHasTransparency(anyTranslucent(picture));
    return true;
}

bool TgaDecoder::readUncompressed(GP::Stream& stream, const tHeader& h, Picture& picture) {
    const int bytes = h.pixelDepth / 8;
    std::vector<std::uint8_t> row(std::size_t(h.width) * std::size_t(bytes));
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        if (stream.read(row.data(), row.size()) != row.size())
            return false;
        std::uint32_t* out = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x)
            out[x] = fromBytes(&row[std::size_t(x) * std::size_t(bytes)], bytes);
    }
    return true;
}

bool TgaDecoder::readRunLength(GP::Stream& stream, Picture& picture) {
    std::uint32_t* out = picture.pixels();
    std::size_t left = std::size_t(picture.width()) * std::size_t(picture.height());
    std::uint8_t bytes[128 * 4];
    while (left > 0) {
        std::uint8_t header;
        if (stream.read(&header, 1) != 1)
            return false;
        // Packets may run on into the next row; none may run past the image.
        const std::size_t count = std::min<std::size_t>(left, (header & 0x7F) + 1u);
        const bool run = header & 0x80;
        // Four bytes per pixel, because decode accepts run-length data only at 32 bits; the
        // 512-byte buffer fits the largest raw packet of 128 pixels.
        const std::size_t size = run ? 4 : count * 4;
        if (stream.read(bytes, size) != size)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = fromBytes(run ? bytes : bytes + i * 4, 4);
        out += count;
        left -= count;
    }
    return true;
}

void TgaDecoder::flip(Picture& picture) {
    // Swaps rows in pairs from the outside in; with an odd height, the middle row stays where it
    // is.
    for (std::int32_t top = 0, bottom = picture.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.row(top), picture.row(top) + picture.width(), picture.row(bottom));
}

} // namespace Lumo::UIA
