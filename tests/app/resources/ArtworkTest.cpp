// The wizard's pictures as the program links them: rendered from their SVG
// sources at build time and read back through the program's own decoder.
// Each picture must have the size and frame layout its style rule expects,
// the frames of a strip must show their states in one shared outline, the
// busy wheel must turn evenly, nine-slice pictures must survive being tiled
// to any size, and the text the program draws on them must stay readable.
#include "gp/FileStream.h"
#include "gp/ResourceStream.h"
#include "uia/picture/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using Lumo::GP::ResourceStream;
using Lumo::UIA::Picture;

namespace {

struct tExpectedPicture {
    const char* name;
    std::int32_t width, height, frames;
};

const tExpectedPicture kPictures[] = {
    {"Bg_Header_FU.png", 609, 38, 1},
    {"Logo_Lumo.png", 29, 21, 1},
    {"Bg_Inner_FU.png", 100, 100, 1},
    {"Bg_Content.png", 100, 100, 1},
    {"device.png", 92, 72, 1},
    {"Bg_Overlay_FU.png", 452, 277, 1},
    {"Bg_Question_FU.png", 100, 200, 2},
    {"Bg_Status.png", 100, 153, 3},
    {"Icon_Big_Status.png", 23, 46, 2},
    {"Busywheel.png", 22, 264, 12},
    {"button_forward_FU.png", 105, 231, 7},
    {"button_forward_focus_FU.png", 105, 231, 7},
    {"Text_Display.png", 100, 72, 4},
};

// "Name.png" → "Name@2x.png", the name the toolkit asks for at scale 2.
std::string nameAtScale(const std::string& name, int scale) {
    return scale == 1 ? name : name.substr(0, name.size() - 4) + "@2x.png";
}

// The linked resource decoded, or null.
std::unique_ptr<Picture> load(const std::string& name) {
    auto stream = ResourceStream::open(name.c_str(), ResourceStream::ePicture);
    if (!stream)
        return nullptr;
    auto picture = std::make_unique<Picture>();
    if (!picture->load(*stream))
        return nullptr;
    return picture;
}

std::unique_ptr<Picture> loadFramed(const std::string& name, std::int32_t frames) {
    auto picture = load(name);
    if (picture)
        picture->setFrameCount(frames);
    return picture;
}

std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}
std::uint32_t alphaOf(std::uint32_t pixel) {
    return pixel >> 24;
}

bool sameFrames(const Picture& picture, std::int32_t a, std::int32_t b) {
    const Picture::tRect ra = picture.frameRect(a), rb = picture.frameRect(b);
    for (std::int32_t y = 0; y < ra.height(); ++y)
        for (std::int32_t x = 0; x < ra.width(); ++x)
            if (picture.pixel(ra.left + x, ra.top + y) != picture.pixel(rb.left + x, rb.top + y))
                return false;
    return true;
}

// ------------------------------------------------------------ contrast

// Relative luminance of an 8-bit sRGB colour.
double luminance(double r, double g, double b) {
    auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The picture's pixel over the window background, with the text colour
// (0xAARRGGBB) over that: the contrast ratio between text and backdrop.
double contrastUnderText(std::uint32_t pixel, std::uint32_t text) {
    constexpr double kWindow = 242.0;
    const double a = alphaOf(pixel) / 255.0;
    double back[3], ink[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        back[i] = channel(pixel, shift) * a + kWindow * (1.0 - a);
        const double t = alphaOf(text) / 255.0;
        ink[i] = channel(text, shift) * t + back[i] * (1.0 - t);
    }
    const double lb = luminance(back[0], back[1], back[2]);
    const double li = luminance(ink[0], ink[1], ink[2]);
    return (std::max(lb, li) + 0.05) / (std::min(lb, li) + 0.05);
}

// ------------------------------------------------------------ rotation

// The frame's alpha summed over twelve 30-degree sectors about its centre,
// sector 0 straight up and the others clockwise on screen. Sums over whole
// sectors do not depend on how the edges of a spoke were anti-aliased, so
// frames drawn at different angles compare fairly. The hub is left out.
std::array<double, 12> sectorWeights(const Picture& wheel, std::int32_t frame) {
    const Picture::tRect r = wheel.frameRect(frame);
    const double c = r.width() / 2.0;
    std::array<double, 12> sums{};
    for (std::int32_t y = 0; y < r.height(); ++y)
        for (std::int32_t x = 0; x < r.width(); ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            // Near the hub the spokes are closer than a sector is wide.
            if (std::hypot(dx, dy) < 0.45 * c)
                continue;
            const double degrees = std::atan2(dx, -dy) * 180.0 / M_PI; // clockwise from up
            const auto sector = std::int32_t(std::lround(degrees / 30.0) + 12) % 12;
            sums[std::size_t(sector)] += alphaOf(wheel.pixel(r.left + x, r.top + y));
        }
    return sums;
}

// ------------------------------------------------------------ nine-slice

// Where a nine-slice frame repeats its middle, the repeated band must be the
// same all along: with left and right borders every row is constant between
// them, with top and bottom borders every column is constant between them.
// Returns the first place that breaks it, or an empty string.
std::string firstNonUniform(const Picture& picture, std::int32_t frame, std::int32_t left,
                            std::int32_t right, std::int32_t top, std::int32_t bottom) {
    const Picture::tRect r = picture.frameRect(frame);
    std::ostringstream where;
    for (std::int32_t y = 0; y < r.height() && left + right > 0; ++y)
        for (std::int32_t x = left + 1; x < r.width() - right; ++x)
            if (picture.pixel(r.left + x, r.top + y) != picture.pixel(r.left + left, r.top + y)) {
                where << "row " << y << " changes at x " << x;
                return where.str();
            }
    for (std::int32_t x = 0; x < r.width() && top + bottom > 0; ++x)
        for (std::int32_t y = top + 1; y < r.height() - bottom; ++y)
            if (picture.pixel(r.left + x, r.top + y) != picture.pixel(r.left + x, r.top + top)) {
                where << "column " << x << " changes at y " << y;
                return where.str();
            }
    return {};
}

class ArtworkTest : public ::testing::TestWithParam<int> {};

} // namespace

// Sizes and frame layouts as the style rules cut them, at scale 1 and in
// the double-size pictures for scale 2; every frame holds a drawing.
TEST_P(ArtworkTest, EveryPictureHasItsSizeAndFrames) {
    const int scale = GetParam();
    for (const tExpectedPicture& expected : kPictures) {
        const std::string name = nameAtScale(expected.name, scale);
        SCOPED_TRACE(name);
        auto picture = loadFramed(name, expected.frames);
        ASSERT_TRUE(picture) << "not linked or not decodable";
        EXPECT_EQ(picture->width(), expected.width * scale);
        EXPECT_EQ(picture->height(), expected.height * scale);
        EXPECT_EQ(picture->height() % expected.frames, 0);
        for (std::int32_t f = 0; f < expected.frames; ++f) {
            const Picture::tRect r = picture->frameRect(f);
            double ink = 0;
            for (std::int32_t y = r.top; y < r.bottom; ++y)
                for (std::int32_t x = r.left; x < r.right; ++x)
                    ink += alphaOf(picture->pixel(x, y)) / 255.0;
            EXPECT_GT(ink, 0.05 * r.width() * r.height()) << "frame " << f << " is nearly empty";
        }
    }
}

// Every state of a strip must look different from every other, and the
// highlighted buttons must differ from the plain ones in every state.
TEST_P(ArtworkTest, FramesOfAStripDiffer) {
    const int scale = GetParam();
    for (const tExpectedPicture& expected : kPictures) {
        if (expected.frames < 2)
            continue;
        const std::string name = nameAtScale(expected.name, scale);
        auto picture = loadFramed(name, expected.frames);
        ASSERT_TRUE(picture) << name;
        for (std::int32_t a = 0; a < expected.frames; ++a)
            for (std::int32_t b = a + 1; b < expected.frames; ++b)
                EXPECT_FALSE(sameFrames(*picture, a, b))
                    << name << ": frames " << a << " and " << b << " are the same";
    }
    auto plain = loadFramed(nameAtScale("button_forward_FU.png", scale), 7);
    auto focus = loadFramed(nameAtScale("button_forward_focus_FU.png", scale), 7);
    ASSERT_TRUE(plain && focus);
    for (std::int32_t f = 0; f < 7; ++f) {
        const Picture::tRect r = plain->frameRect(f);
        bool differs = false;
        for (std::int32_t y = r.top; y < r.bottom && !differs; ++y)
            for (std::int32_t x = r.left; x < r.right && !differs; ++x)
                differs = plain->pixel(x, y) != focus->pixel(x, y);
        EXPECT_TRUE(differs) << "the highlighted button looks plain in frame " << f;
    }
}

// The states of a strip are one shape in different colours, placed every
// frame height: their outlines (alpha) match row for row, which also shows
// that no frame is shifted against its slot. Buttons are compared above
// their lower corners, where only raised buttons show a shadow.
TEST_P(ArtworkTest, FramesShareOneOutline) {
    const int s = GetParam();
    const struct {
        const char* name;
        std::int32_t frames, rows;
    } cases[] = {
        {"Bg_Status.png", 3, 51},         {"Bg_Question_FU.png", 2, 100},
        {"Text_Display.png", 4, 18},      {"Icon_Big_Status.png", 2, 23},
        {"button_forward_FU.png", 7, 28}, {"button_forward_focus_FU.png", 7, 28},
    };
    for (const auto& c : cases) {
        const std::string name = nameAtScale(c.name, s);
        auto picture = loadFramed(name, c.frames);
        ASSERT_TRUE(picture) << name;
        const Picture::tRect first = picture->frameRect(0);
        for (std::int32_t f = 1; f < c.frames; ++f) {
            const Picture::tRect r = picture->frameRect(f);
            std::int32_t differing = 0;
            for (std::int32_t y = 0; y < c.rows * s; ++y)
                for (std::int32_t x = 0; x < r.width(); ++x)
                    differing += alphaOf(picture->pixel(x, r.top + y)) !=
                                 alphaOf(picture->pixel(x, first.top + y));
            EXPECT_EQ(differing, 0) << name << " frame " << f;
        }
    }
}

// Frame k + 1 is frame k turned clockwise by 30 degrees: what lies in a
// sector of frame k lies one sector further on in frame k + 1 (loosely, as
// the turned spokes are rasterised anew). The sectors must differ clearly,
// or the wheel would not be seen to turn at all.
TEST_P(ArtworkTest, WheelFramesMakeOneTurn) {
    auto wheel = loadFramed(nameAtScale("Busywheel.png", GetParam()), 12);
    ASSERT_TRUE(wheel);
    for (std::int32_t k = 0; k < 12; ++k) {
        const auto now = sectorWeights(*wheel, k), next = sectorWeights(*wheel, (k + 1) % 12);
        const double heaviest = *std::max_element(now.begin(), now.end());
        const double lightest = *std::min_element(now.begin(), now.end());
        EXPECT_GT(heaviest, 3 * lightest) << "frame " << k << " shows no direction";
        for (std::size_t j = 0; j < 12; ++j)
            EXPECT_NEAR(next[(j + 1) % 12], now[j], 0.08 * heaviest)
                << "sector " << j << " of frame " << k << " does not move on by one";
    }
}

// Pictures drawn nine-slice repeat their edges and middle to fill larger
// widgets; those bands must not change along the repeat, or the tiles show.
TEST_P(ArtworkTest, NineSliceBandsAreUniform) {
    const int s = GetParam();
    const struct {
        const char* name;
        std::int32_t frames, left, right, top, bottom;
    } cases[] = {
        {"Bg_Inner_FU.png", 1, 5, 5, 5, 5},  {"Bg_Content.png", 1, 6, 6, 6, 6},
        {"Bg_Status.png", 3, 6, 6, 6, 6},    {"Bg_Question_FU.png", 2, 6, 6, 6, 6},
        {"Text_Display.png", 4, 2, 2, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string name = nameAtScale(c.name, s);
        auto picture = loadFramed(name, c.frames);
        ASSERT_TRUE(picture) << name;
        for (std::int32_t f = 0; f < c.frames; ++f)
            EXPECT_EQ(
                firstNonUniform(*picture, f, c.left * s, c.right * s, c.top * s, c.bottom * s), "")
                << name << " frame " << f;
    }
}

// The program draws its texts on these pictures in the stylesheet's
// colours; behind the text every pixel must leave a contrast of at least
// 4.5 : 1. Disabled buttons are meant to look faint and are left out.
TEST_P(ArtworkTest, TextStaysReadable) {
    const int s = GetParam();
    constexpr std::uint32_t kButtonFont = 0xE6102331, kButtonFontOver = 0xFF46647A,
                            kLabel = 0xE60A141A, kBlack = 0xFF000000;
    const struct {
        const char* name;
        std::int32_t frames, firstFrame, lastFrame;
        Picture::tRect textArea; // at scale 1, inside one frame
        std::uint32_t text;
    } cases[] = {
        {"button_forward_FU.png", 7, 0, 3, {8, 7, 97, 26}, kButtonFont},
        {"button_forward_FU.png", 7, 4, 5, {8, 7, 97, 26}, kButtonFontOver},
        {"button_forward_focus_FU.png", 7, 0, 3, {8, 7, 97, 26}, kButtonFont},
        {"button_forward_focus_FU.png", 7, 4, 5, {8, 7, 97, 26}, kButtonFontOver},
        {"Text_Display.png", 4, 0, 3, {2, 2, 98, 16}, kButtonFont},
        {"Bg_Status.png", 3, 0, 2, {6, 6, 94, 45}, kButtonFont},
        {"Bg_Content.png", 1, 0, 0, {6, 6, 94, 94}, kLabel},
        {"Bg_Header_FU.png", 1, 0, 0, {150, 8, 459, 30}, kButtonFont},
        {"Bg_Overlay_FU.png", 1, 0, 0, {8, 8, 444, 268}, kBlack},
        {"Bg_Question_FU.png", 2, 0, 1, {6, 6, 94, 92}, kButtonFont},
    };
    for (const auto& c : cases) {
        const std::string name = nameAtScale(c.name, s);
        auto picture = loadFramed(name, c.frames);
        ASSERT_TRUE(picture) << name;
        for (std::int32_t f = c.firstFrame; f <= c.lastFrame; ++f) {
            const Picture::tRect frame = picture->frameRect(f);
            double worst = 21.0;
            for (std::int32_t y = c.textArea.top * s; y < c.textArea.bottom * s; ++y)
                for (std::int32_t x = c.textArea.left * s; x < c.textArea.right * s; ++x)
                    worst = std::min(
                        worst,
                        contrastUnderText(picture->pixel(frame.left + x, frame.top + y), c.text));
            EXPECT_GE(worst, 4.5) << name << " frame " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scale, ArtworkTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

// Every picture the wizard's stylesheet names is linked, except the small
// status icon, which no rule of the wizard uses.
TEST(ArtworkStylesheetTest, EveryNamedPictureIsLinked) {
    std::ifstream file(VQ4_WIZARD_STYLESHEET);
    ASSERT_TRUE(file) << VQ4_WIZARD_STYLESHEET;
    std::stringstream text;
    text << file.rdbuf();
    const std::string sheet = text.str();
    const std::regex url(R"re(url\s*\(\s*"([^"]+\.png)"\s*\))re", std::regex::icase);
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), url);
         it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    named.erase("Icon_Small_Status.png");
    EXPECT_EQ(named.size(), std::size(kPictures));
    for (const std::string& name : named)
        EXPECT_TRUE(load(name)) << name << " is named by the stylesheet but not linked";
}

// The program icon at every size packaging installs: square at its size,
// solid in the middle, rounded off at the corners.
TEST(ArtworkIconTest, IconIsRenderedAtEverySize) {
    const std::filesystem::path dir = VQ4_ICON_THEME_DIR;
    for (std::int32_t size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string path =
            (dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "vq4-updater.png")
                .string();
        SCOPED_TRACE(path);
        auto stream = Lumo::GP::FileStream::open(path, Lumo::GP::IStorage::eRead);
        ASSERT_TRUE(stream);
        Picture icon;
        ASSERT_TRUE(icon.load(*stream));
        EXPECT_EQ(icon.width(), size);
        EXPECT_EQ(icon.height(), size);
        EXPECT_EQ(alphaOf(icon.pixel(size / 2, size / 2)), 255u);
        EXPECT_LT(alphaOf(icon.pixel(0, 0)), 32u);
    }
}
