/*
 * Checks the JPEG decoder end to end: libjpeg encodes a small one-colour image in memory, and
 * Little CMS can build an ICC profile to embed in it. The bytes are decoded through a BytesStream
 * into a Picture, and the centre pixel is unpacked with alpha in the top byte, then red, green and
 * blue. The tests cover grey, RGB and CMYK input, profile conversion to sRGB, refusal by the pixel
 * limit, and truncated or non-JPEG data.
 */
#include "uia/picture/JpegDecoder.h"
#include "support/PictureTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <lcms2.h>

using namespace Lumo::UIA;
using Testing::BytesStream;

namespace {

// A 16 x 16 JPEG of one colour, written at the best quality, with an
// optional embedded ICC profile.
std::vector<unsigned char> encode(J_COLOR_SPACE space, int components,
                                  const std::vector<JSAMPLE>& colour,
                                  const std::vector<unsigned char>& profile = {}) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets its size when compression finishes; the bytes
    // are copied out and the buffer is released with std::free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = 16;
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The profile marker has to go after jpeg_start_compress and before the first scanline is
    // written.
    if (!profile.empty())
        jpeg_write_icc_profile(&info, profile.data(), unsigned(profile.size()));
    // The row repeats the colour 16 times: an RGB colour gives 48 samples and a grey one 16.
    std::vector<JSAMPLE> row;
    for (int x = 0; x < 16; ++x)
        row.insert(row.end(), colour.begin(), colour.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

std::vector<unsigned char> profileBytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// sRGB primaries and white point with a linear tone curve.
std::vector<unsigned char> linearRgbProfile() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return profileBytes(profile);
}

std::vector<unsigned char> greyProfile() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return profileBytes(profile);
}

struct Decoded {
    bool ok;
    std::unique_ptr<Picture> picture;
};

Decoded decode(std::vector<unsigned char> bytes) {
    BytesStream stream(std::move(bytes));
    auto picture = std::make_unique<Picture>();
    // The picture starts marked transparent, so a false hasTransparency afterwards shows that the
    // decoder itself cleared the flag.
    picture->setHasTransparency(true);
    const bool ok = JpegDecoder::decode(stream, *picture);
    return {ok, std::move(picture)};
}

void expectColour(const Picture& p, int r, int g, int b, int tolerance, const char* what) {
    // The centre pixel is read. Alpha must be exactly opaque, while each colour channel only has
    // to lie within the given tolerance of lossy compression.
    const std::uint32_t v = p.pixel(8, 8);
    EXPECT_EQ(v >> 24, 255u) << what;
    EXPECT_NEAR(int((v >> 16) & 0xFF), r, tolerance) << what;
    EXPECT_NEAR(int((v >> 8) & 0xFF), g, tolerance) << what;
    EXPECT_NEAR(int(v & 0xFF), b, tolerance) << what;
}

} // namespace

TEST(JpegDecoderTest, GreyColourAndCmykComeOutOpaqueInBlueGreenRedOrder) {
    const auto grey = decode(encode(JCS_GRAYSCALE, 1, {90}));
    ASSERT_TRUE(grey.ok);
    // Width and height are packed into one number: 16 × 100 + 16 = 1616.
    EXPECT_EQ(grey.picture->width() * 100 + grey.picture->height(), 1616);
    EXPECT_FALSE(grey.picture->hasTransparency());
    expectColour(*grey.picture, 90, 90, 90, 1, "grey");
    const auto colour = decode(encode(JCS_RGB, 3, {200, 40, 120}));
    ASSERT_TRUE(colour.ok);
    expectColour(*colour.picture, 200, 40, 120, 3, "colour");
    // CMYK is written with an Adobe marker, whose samples count the ink
    // left out: 255 cyan and black sample, 0 magenta and yellow = red.
    const auto cmyk = decode(encode(JCS_CMYK, 4, {255, 0, 0, 255}));
    ASSERT_TRUE(cmyk.ok);
    expectColour(*cmyk.picture, 255, 0, 0, 3, "cmyk");
}

TEST(JpegDecoderTest, MatchingColourProfileIsConvertedToSrgb) {
    // Linear 128 is sRGB 188.
    const auto converted = decode(encode(JCS_RGB, 3, {128, 128, 128}, linearRgbProfile()));
    ASSERT_TRUE(converted.ok);
    expectColour(*converted.picture, 188, 188, 188, 3, "linear profile");
    // A grey profile does not match three-channel data, so the samples are expected back
    // unconverted.
    const auto ignored = decode(encode(JCS_RGB, 3, {128, 128, 128}, greyProfile()));
    ASSERT_TRUE(ignored.ok);
    expectColour(*ignored.picture, 128, 128, 128, 2, "grey profile on colour data");
    // On grey data the same linear grey profile applies, so 128 becomes about 188 just as in the
    // RGB case.
    const auto greyConverted = decode(encode(JCS_GRAYSCALE, 1, {128}, greyProfile()));
    ASSERT_TRUE(greyConverted.ok);
    expectColour(*greyConverted.picture, 188, 188, 188, 3, "grey profile on grey data");
}

TEST(JpegDecoderTest, AnImageOverThePictureLimitIsRefusedBeforeDecoding) {
    BytesStream stream(encode(JCS_GRAYSCALE, 1, {128}));
    Picture picture;
    // The limit is one pixel short of the 256 in the header, so the image is refused. refusedSize
    // keeps 16 × 16, and a width of 0 shows that nothing was allocated.
    picture.setPixelLimit(16 * 16 - 1);
    EXPECT_FALSE(JpegDecoder::decode(stream, picture));
    EXPECT_EQ(picture.refusedSize(), (Picture::tPoint{16, 16}));
    EXPECT_EQ(picture.width(), 0);
}

TEST(JpegDecoderTest, TruncatedOrForeignDataFails) {
    const auto whole = encode(JCS_RGB, 3, {1, 2, 3});
    // The cuts cover empty input, only the first two bytes, a cut inside the headers, and data
    // that stops 40 bytes before the end.
    for (std::size_t cut : {std::size_t(0), std::size_t(2), std::size_t(100), whole.size() - 40})
        EXPECT_FALSE(decode({whole.begin(), whole.begin() + long(cut)}).ok) << "cut at " << cut;
    // A PNG signature is valid image data in the wrong format, and the JPEG decoder must reject
    // it.
    EXPECT_FALSE(decode({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}).ok);
}
