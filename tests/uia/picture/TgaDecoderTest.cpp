/*
 * Feeds hand-built TGA files to TgaDecoder through a BytesStream and checks the pixels it
 * produces. header() builds the 18-byte file header, operator+ appends pixel data, and decode()
 * returns the success flag with the picture. Pixel data is stored blue first, and the picture
 * reports each pixel as 0xAARRGGBB.
 */
#include "uia/picture/TgaDecoder.h"
#include "support/PictureTestSupport.h"

#include <gtest/gtest.h>

using namespace Lumo::UIA;
using Testing::BytesStream;

namespace {

using Bytes = std::vector<unsigned char>;

// Width and height are stored little-endian in bytes 12 to 15, depth in byte 16 and the descriptor
// in byte 17. A descriptor of 0x20 marks rows stored top to bottom, as the tests below show.
Bytes header(int type, int width, int height, int depth, int descriptor, int idLength = 0) {
    return {std::uint8_t(idLength),
            0,
            std::uint8_t(type),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            std::uint8_t(depth),
            std::uint8_t(descriptor)};
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Decoded {
    bool ok;
    std::unique_ptr<Picture> picture;
};

Decoded decode(Bytes bytes) {
    BytesStream stream(std::move(bytes));
    auto picture = std::make_unique<Picture>();
    const bool ok = TgaDecoder::decode(stream, *picture);
    return {ok, std::move(picture)};
}

// 2 x 2 pixels of 24 bits: the first row in the data is (1,2,3) (4,5,6).
const Bytes kPixels24 = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};

} // namespace

TEST(TgaDecoderTest, BottomUpImagesComeOutUprightTopDownOnesStay) {
    // With descriptor 0 the rows are stored bottom-up, so the data's second row, (7,8,9)
    // (10,11,12), becomes the top row and (0,0) reads 0xFF070809.
    const auto bottomUp = decode(header(2, 2, 2, 24, 0) + kPixels24);
    ASSERT_TRUE(bottomUp.ok);
    EXPECT_EQ(bottomUp.picture->pixel(0, 0), 0xFF070809u);
    EXPECT_EQ(bottomUp.picture->pixel(1, 1), 0xFF040506u);
    EXPECT_FALSE(bottomUp.picture->hasTransparency());
    const auto topDown = decode(header(2, 2, 2, 24, 0x20) + kPixels24);
    ASSERT_TRUE(topDown.ok);
    EXPECT_EQ(topDown.picture->pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(topDown.picture->pixel(1, 1), 0xFF0A0B0Cu);
}

TEST(TgaDecoderTest, SixteenBitZeroIsTransparentOtherValuesExpandTheFiveBitChannels) {
    // Little-endian 0x7C00 sets all five red bits, and 31 shifted left by three gives 0xF8. 0x03FF
    // sets the green and blue bits the same way. Only the all-zero word becomes fully transparent.
    const auto d = decode(header(2, 3, 1, 16, 0x20) + Bytes{0, 0, 0x00, 0x7C, 0xFF, 0x03});
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.picture->pixel(0, 0), 0u);
    EXPECT_EQ(d.picture->pixel(1, 0), 0xFFF80000u);
    EXPECT_EQ(d.picture->pixel(2, 0), 0xFF00F8F8u);
    EXPECT_TRUE(d.picture->hasTransparency());
}

TEST(TgaDecoderTest, RunLengthPacketsRepeatOrListPixelsAcrossRows) {
    // 3 x 2: a run of 4 translucent pixels, then 2 literal pixels.
    const Bytes data = {0x83, 1, 2, 3, 0x80, 0x01, 10, 20, 30, 255, 40, 50, 60, 255};
    // Packet 0x83 is a run of 3 + 1 copies of pixel 1,2,3,0x80 (blue, green, red, alpha), and 0x01
    // lists 1 + 1 literal pixels. The run fills row 0 and spills into (0,1).
    const auto d = decode(header(10, 3, 2, 32, 0x20) + data);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.picture->pixel(0, 1), 0x80030201u);
    EXPECT_EQ(d.picture->pixel(1, 1), 0xFF1E140Au);
    EXPECT_EQ(d.picture->pixel(2, 1), 0xFF3C3228u);
    EXPECT_TRUE(d.picture->hasTransparency());
    const auto opaque = decode(header(2, 1, 1, 32, 0) + Bytes{1, 2, 3, 255});
    ASSERT_TRUE(opaque.ok);
    EXPECT_FALSE(opaque.picture->hasTransparency());
}

TEST(TgaDecoderTest, ImageIdIsSkippedBeforeThePixels) {
    // An ID length of 3 makes the decoder skip 'abc'; otherwise the first pixel would be read from
    // those bytes.
    const auto d = decode(header(2, 2, 2, 24, 0x20, 3) + Bytes{'a', 'b', 'c'} + kPixels24);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.picture->pixel(0, 0), 0xFF010203u);
}

TEST(TgaDecoderTest, UnsupportedKindsAndShortDataFail) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"colour-mapped (type 1)", header(1, 2, 2, 24, 0) + kPixels24},
        {"grey (type 3)", header(3, 2, 2, 8, 0) + Bytes(4)},
        {"run-length 24 bits", header(10, 2, 2, 24, 0) + kPixels24},
        {"8 bits", header(2, 2, 2, 8, 0) + Bytes(4)},
        {"empty", header(2, 0, 5, 24, 0)},
        {"short pixels", header(2, 2, 2, 24, 0) + Bytes(11)},
        {"short runs", header(10, 2, 2, 32, 0) + Bytes{0x81, 1, 2, 3, 4, 0x00}},
        {"size the data cannot fill", header(2, 65535, 65535, 32, 0) + Bytes(64)},
        {"short header", Bytes{0, 0, 2, 0, 0}},
    };
    // In the "size the data cannot fill" case, the header declares 65535 × 65535 pixels of 4 bytes
    // each, but only 64 bytes follow.
    for (const auto& c : cases)
        EXPECT_FALSE(decode(c.bytes).ok) << c.what;
}

TEST(TgaDecoderTest, LoadRewindsToWhereTheStreamStoodBeforeEachDecoder) {
    // The stream starts at offset 2, past two bytes belonging to no image, and load must hand the
    // TGA decoder the stream at that offset after the other decoders have read from it. pixel(1,0)
    // is the top-down first row's second pixel (4,5,6).
    BytesStream stream(Bytes{'x', 'y'} + header(2, 2, 2, 24, 0x20) + kPixels24);
    stream.memory().seek(2, Lumo::GP::IStorage::eFromStart);
    Picture picture;
    ASSERT_TRUE(picture.load(stream));
    EXPECT_EQ(picture.pixel(1, 0), 0xFF040506u);
}
