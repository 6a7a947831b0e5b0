/*
 * Builds pictures for tests, reads files whole and compares two pictures pixel for pixel.
 * makePattern fills a picture from a seeded std::mt19937, so the same seed gives the same pixels
 * on every run. samePixels reports only the first difference, either a size mismatch or the first
 * differing pixel in row order. Only on failure does it write both pictures as PNG files to the
 * temporary folder, named after the running test and the label.
 */
#include "support/PictureTestSupport.h"

#include "uia/picture/PngWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace Lumo::UIA::Testing {

std::unique_ptr<Picture> makePicture(std::int32_t width, std::int32_t height, std::uint32_t fill) {
    auto picture = std::make_unique<Picture>();
    // EXPECT_TRUE records a failed resize in the current test and carries on; the picture is still
    // filled and returned.
    EXPECT_TRUE(picture->resize(width, height));
    picture->fill(fill);
    return picture;
}

std::unique_ptr<Picture> makePattern(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                     bool opaque) {
    auto picture = makePicture(width, height);
    std::mt19937 random(seed);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            picture->setPixel(x, y, std::uint32_t(random()) | (opaque ? 0xFF000000u : 0));
    // Transparency is flagged only when the top bytes vary.
    picture->setHasTransparency(!opaque);
    return picture;
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

::testing::AssertionResult samePixels(const Picture& actual, const Picture& expected,
                                      const std::string& label) {
    std::ostringstream why;
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        why << label << ": size " << actual.width() << "x" << actual.height() << ", expected "
            << expected.width() << "x" << expected.height();
    } else {
        // The break below leaves only the inner loop; this check on why ends the outer one at the
        // first difference.
        for (std::int32_t y = 0; y < actual.height() && why.str().empty(); ++y)
            for (std::int32_t x = 0; x < actual.width(); ++x)
                if (actual.pixel(x, y) != expected.pixel(x, y)) {
                    // std::hex stays set on the stream, so the expected value is printed in hex
                    // too.
                    why << label << ": pixel (" << x << ", " << y << ") is " << std::hex
                        << actual.pixel(x, y) << ", expected " << expected.pixel(x, y);
                    break;
                }
    }
    if (why.str().empty())
        return ::testing::AssertionSuccess();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // E.g. test "Decodes" with label "icon" gives <temp>/Decodes-icon, to which -actual.png and
    // -expected.png are appended; outside a running test the stem starts with "picture".
    const std::string stem = (std::filesystem::temp_directory_path() /
                              (std::string(test ? test->name() : "picture") + "-" + label))
                                 .string();
    // The note naming the files is added only when both writes succeed.
    if (PngWriter::writeFile(actual, stem + "-actual.png") &&
        PngWriter::writeFile(expected, stem + "-expected.png"))
        why << " (written to " << stem << "-actual.png and -expected.png)";
    return ::testing::AssertionFailure() << why.str();
}

} // namespace Lumo::UIA::Testing
