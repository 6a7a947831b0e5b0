/*
 * Checks the PNG decoder against libpng's simplified reader on every file of the PNG conformance
 * suite in the test-data folder, and checks that corrupted files, truncated PngWriter output and
 * foreign data are refused. Each suite file is read from disk and decoded twice: once by
 * PngDecoder through a BytesStream, and once by libpng into a picture of BGRA pixels. The two
 * results are then compared pixel by pixel. Before libpng sees a file, its colour-space chunks are
 * dropped, and interlaced 16-bit files are swapped for their non-interlaced twins. The suite tests
 * skip themselves when the folder is missing.
 */
#include "uia/picture/PngDecoder.h"
#include "support/PictureTestSupport.h"
#include "uia/picture/PngWriter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>

using namespace Lumo::UIA;
using Testing::BytesStream;

namespace {

// Every suite test builds its paths from this folder, and the first three tests skip when it is
// not a directory.
const std::filesystem::path kSuite = std::filesystem::path(LUMO_TESTDATA_DIR) / "pngsuite";

// The file without its colour-space chunks (gamma, chromaticities, sRGB,
// ICC profile), so that libpng's simplified reader applies no colour
// conversion either.
std::vector<unsigned char> withoutColourChunks(const std::vector<unsigned char>& png) {
    // The 8-byte PNG signature is copied as it is; the first chunk starts right after it.
    std::vector<unsigned char> out(png.begin(), png.begin() + 8);
    // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, so a
    // chunk takes 12 + length bytes; a tail shorter than 12 bytes is dropped.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | png[at + 3];
        const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        // Clamped to the file size, so a length field that runs past the end copies only what is
        // there and ends the loop.
        const std::size_t end = std::min(png.size(), at + 12 + length);
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
            out.insert(out.end(), png.begin() + long(at), png.begin() + long(end));
        at = end;
    }
    return out;
}

// The picture libpng's simplified reader makes of the file.
std::unique_ptr<Picture> referenceDecode(const std::vector<unsigned char>& file) {
    const auto bytes = withoutColourChunks(file);
    // Zero-initialised, as libpng's simplified API requires, and given its version before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return nullptr;
    // Asks for four 8-bit samples per pixel in blue, green, red, alpha order.
    image.format = PNG_FORMAT_BGRA;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB; // 16-bit samples carry no gamma either
    auto picture = Testing::makePicture(std::int32_t(image.width), std::int32_t(image.height));
    // A row stride of 0 lets libpng use the packed stride for the width, writing straight into the
    // picture's pixel memory.
    if (!png_image_finish_read(&image, nullptr, picture->pixels(), 0, nullptr)) {
        // Frees libpng's state on the failure path only; the success path returns without calling
        // png_image_free.
        png_image_free(&image);
        return nullptr;
    }
    return picture;
}

// libpng 1.6's simplified reader garbles interlaced 16-bit images when it
// reduces them to 8 bits, so those are compared with the suite's
// non-interlaced twin of the same pixels (basi0g16 with basn0g16, ...).
std::vector<unsigned char> referenceFile(const std::filesystem::path& path,
                                         const std::vector<unsigned char>& file) {
    // Bytes 24 and 28 are the bit depth and interlace method of IHDR. They follow the 8-byte
    // signature, IHDR's 4-byte length and 4-byte type, and the 4-byte width and height. An
    // interlace value of 1 means interlaced.
    const bool interlaced16 = file.size() > 28 && file[24] == 16 && file[28] == 1;
    if (!interlaced16)
        return file;
    // substr(4) keeps the name after its first four letters and prefixes "basn", so basi0g16.png
    // is read as basn0g16.png from the same folder.
    return Testing::readFile((kSuite / ("basn" + path.filename().string().substr(4))).string());
}

std::vector<std::filesystem::path> suiteFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    // directory_iterator has no fixed order; sorting makes the files, and so the first failing
    // one, the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Decodes with PngDecoder alone, not through Picture::load. The picture is returned even when
// decoding fails, and ok tells which happened.
std::unique_ptr<Picture> decodeBytes(std::vector<unsigned char> bytes, bool* ok) {
    BytesStream stream(std::move(bytes));
    auto picture = std::make_unique<Picture>();
    *ok = PngDecoder::decode(stream, *picture);
    return picture;
}

} // namespace

TEST(PngDecoderTest, ConformanceSuiteDecodesLikeLibpngsSimplifiedReader) {
    if (!std::filesystem::is_directory(kSuite))
        GTEST_SKIP() << "PNG conformance suite not found at " << kSuite;
    int checked = 0;
    for (const auto& path : suiteFiles()) {
        // Names starting with x are left to the corrupted-file test below.
        if (path.filename().string()[0] == 'x')
            continue;
        const auto file = Testing::readFile(path.string());
        // Only the reference may come from a twin file; PngDecoder always gets the original bytes.
        const auto expected = referenceDecode(referenceFile(path, file));
        ASSERT_TRUE(expected) << path;
        bool ok = false;
        const auto picture = decodeBytes(file, &ok);
        ASSERT_TRUE(ok) << path;
        EXPECT_TRUE(Testing::samePixels(*picture, *expected, path.stem().string())) << path;
        ++checked;
    }
    // Guards against a folder that exists but holds few files, which would let the loop pass while
    // checking almost nothing.
    EXPECT_GT(checked, 100);
}

TEST(PngDecoderTest, CorruptedSuiteFilesAreRejectedByEveryDecoder) {
    if (!std::filesystem::is_directory(kSuite))
        GTEST_SKIP() << "PNG conformance suite not found at " << kSuite;
    int checked = 0;
    for (const auto& path : suiteFiles()) {
        if (path.filename().string()[0] != 'x')
            continue;
        bool ok = true;
        // Both PngDecoder itself and Picture::load, which tries its decoders in turn, must refuse
        // each corrupted file.
        decodeBytes(Testing::readFile(path.string()), &ok);
        EXPECT_FALSE(ok) << path;
        BytesStream stream(Testing::readFile(path.string()));
        Picture picture;
        EXPECT_FALSE(picture.load(stream)) << path;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST(PngDecoderTest, TransparencyIsMarkedOnlyWhenAPixelIsNotOpaque) {
    if (!std::filesystem::is_directory(kSuite))
        GTEST_SKIP() << "PNG conformance suite not found at " << kSuite;
    const struct {
        const char* file;
        bool transparent;
    } cases[] = {{"basn6a08.png", true},  {"basn4a08.png", true},  {"tp1n3p08.png", true},
                 {"basn3p08.png", false}, {"basn0g08.png", false}, {"basn2c16.png", false},
                 {"tbrn2c08.png", true},  {"tbbn0g04.png", true},  {"tp0n2c08.png", false}};
    // The flag follows the decoded pixels: a file is expected transparent only when at least one
    // pixel comes out with alpha below 255.
    for (const auto& c : cases) {
        bool ok = false;
        const auto picture = decodeBytes(Testing::readFile((kSuite / c.file).string()), &ok);
        ASSERT_TRUE(ok) << c.file;
        EXPECT_EQ(picture->hasTransparency(), c.transparent) << c.file;
    }
}

TEST(PngDecoderTest, OpaqueTrueColourWithAlphaIsMarkedOpaque) {
    // The source carries an alpha channel with only opaque pixels. The decoded picture must match
    // it and still be marked opaque, so carrying alpha alone does not set the flag.
    auto source = Testing::makePattern(7, 5, 9, true);
    Lumo::GP::MemoryStorage memory;
    ASSERT_TRUE(memory.create(0, 4096, 0));
    Lumo::GP::Stream out(&memory);
    ASSERT_TRUE(PngWriter::write(*source, out));
    bool ok = false;
    // After writing, position() is the number of bytes PngWriter produced.
    const auto picture = decodeBytes({memory.data(), memory.data() + memory.position()}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(picture->hasTransparency());
    EXPECT_TRUE(Testing::samePixels(*picture, *source));
}

TEST(PngDecoderTest, TruncatedAndForeignDataFail) {
    auto source = Testing::makePattern(40, 30, 3);
    Lumo::GP::MemoryStorage memory;
    ASSERT_TRUE(memory.create(0, 4096, 0));
    Lumo::GP::Stream out(&memory);
    ASSERT_TRUE(PngWriter::write(*source, out));
    const std::vector<unsigned char> whole(memory.data(), memory.data() + memory.position());
    for (std::size_t cut :
         {std::size_t(0), std::size_t(7), std::size_t(20), whole.size() / 2, whole.size() - 1}) {
        bool ok = true;
        decodeBytes({whole.begin(), whole.begin() + long(cut)}, &ok);
        EXPECT_FALSE(ok) << "cut at " << cut;
    }
    bool ok = true;
    // Ten bytes that open like a GIF file must be refused by their signature.
    decodeBytes({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, &ok);
    EXPECT_FALSE(ok);
}
