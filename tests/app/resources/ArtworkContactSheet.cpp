// Draws the artwork contact sheet, a PNG for reviewing the wizard's pictures
// by eye: every frame of every picture as the program links it, enlarged,
// at display scale 1 and from the double-size picture beside it, and the
// program icon at each size. The screens themselves are the real program's
// (scripts/screenshots.sh).
//
//   vq4-artwork-sheet <output.png> [<size> <icon.png>]...
#include "gp/FileStream.h"
#include "gp/ResourceStream.h"
#include "uia/font/Font.h"
#include "uia/picture/Picture.h"
#include "uia/picture/PictureCombiner.h"
#include "uia/picture/PictureScaler.h"
#include "uia/picture/PngWriter.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Lumo;
using UIA::Picture;

namespace {

using Blend = UIA::PictureCombiner<UIA::PictureCombinerFunctors::BlendUsingAlpha>;

// ARGB colours: the grey laid under every frame, the sheet's background, and the caption ink.
constexpr std::uint32_t kWindow = 0xFFF2F2F2, kSheet = 0xFFDDE2E6, kCaption = 0xFF33434F;

// Frame count and nine-slice border widths at scale 1; a default rule means one frame and no
// borders.
struct tPictureRule {
    std::int32_t frames = 1;
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
};

// The frame counts and nine-slice borders the stylesheet gives each picture.
const std::map<std::string, tPictureRule> kRules = {
    {"Bg_Header_FU.png", {}},
    {"Logo_Lumo.png", {}},
    {"Bg_Inner_FU.png", {1, 5, 5, 5, 5}},
    {"Bg_Content.png", {1, 6, 6, 6, 6}},
    {"device.png", {}},
    {"Bg_Overlay_FU.png", {}},
    {"Bg_Question_FU.png", {2, 6, 6, 6, 6}},
    {"Bg_Status.png", {3, 6, 6, 6, 6}},
    {"Icon_Big_Status.png", {2}},
    {"Busywheel.png", {12}},
    {"button_forward_FU.png", {7}},
    {"button_forward_focus_FU.png", {7}},
    {"Text_Display.png", {4, 2, 2, 0, 0}},
};

std::string nameAtScale(const std::string& name, int scale) {
    return scale == 1 ? name : name.substr(0, name.size() - 4) + "@2x.png";
}

// A linked picture with its rule applied (borders scaled), or exit.
std::shared_ptr<Picture> picture(const std::string& name, int scale = 1) {
    // Keyed by the linked name, so the scale 1 and @2x pictures are cached apart and main's
    // repeated calls decode each file once.
    static std::map<std::string, std::shared_ptr<Picture>> cache;
    const std::string linked = nameAtScale(name, scale);
    if (auto it = cache.find(linked); it != cache.end())
        return it->second;
    auto stream = GP::ResourceStream::open(linked.c_str(), GP::ResourceStream::ePicture);
    auto result = std::make_shared<Picture>();
    if (!stream || !result->load(*stream)) {
        std::fprintf(stderr, "vq4-artwork-sheet: %s is not linked or not decodable\n",
                     linked.c_str());
        std::exit(1);
    }
    // Every name that reaches here comes from kRules, so at() finds it; borders are multiplied by
    // scale to fit the double-size picture.
    const tPictureRule& rule = kRules.at(name);
    result->setFrameCount(rule.frames);
    result->setLeftMargin(rule.left * scale);
    result->setRightMargin(rule.right * scale);
    result->setTopMargin(rule.top * scale);
    result->setBottomMargin(rule.bottom * scale);
    // Nine-slice drawing in a direction is switched on only when that direction has a nonzero
    // border.
    result->setLeftRightMargins(rule.left + rule.right > 0);
    result->setTopBottomMargins(rule.top + rule.bottom > 0);
    result->analyseTransparency();
    cache.emplace(linked, result);
    return result;
}

UIA::Font& font(std::int32_t pixelSize) {
    // Fonts are held by unique_ptr, so the returned reference stays valid as the map grows.
    static std::map<std::int32_t, std::unique_ptr<UIA::Font>> fonts;
    auto& slot = fonts[pixelSize];
    if (!slot)
        slot = std::make_unique<UIA::Font>(UIA::FontDescription{"raldo.ttf", 0, pixelSize, 0});
    return *slot;
}

void text(Picture& target, Picture::tRect rect, const std::string& s, std::int32_t size,
          std::uint32_t colour, std::uint32_t flags = 0) {
    font(size).drawText(target, rect, s, colour, flags, 0);
}

// ------------------------------------------------------------ the sheet

class Sheet {
public:
    // Lays items out in rows from the top left with 24-pixel margins and keeps them until render
    // draws them all.
    explicit Sheet(std::int32_t width) : m_width(width) {}

    // Starts a new line of items under a heading.
    void heading(const std::string& s) {
        // Closes any open row first; the heading's own row is 30 pixels tall and holds only its
        // caption.
        newLine();
        m_y += 16;
        m_items.push_back({nullptr, 0, 0, {24, m_y, m_width, m_y + 24}, s, 16});
        m_y += 30;
    }

    // Places a picture (owned by the sheet) with a caption above it, left to
    // right, wrapping at the sheet's width.
    void place(std::shared_ptr<Picture> p, const std::string& caption) {
        // Wraps when the picture would pass the right margin. A picture wider than the whole row
        // still goes on a fresh row, because newLine on an empty row moves nothing.
        if (m_x + p->width() > m_width - 24)
            newLine();
        // The caption box sits above the picture and reaches 80 pixels past it, so captions wider
        // than small pictures still fit.
        m_items.push_back(
            {p, m_x, m_y + 18, {m_x, m_y, m_x + p->width() + 80, m_y + 16}, caption, 12});
        m_x += p->width() + 20;
        // The row is as tall as its tallest picture plus the 18-pixel caption strip.
        m_lineHeight = std::max(m_lineHeight, p->height() + 18);
    }

    void newLine() {
        // Moves down only if the row holds something, so back-to-back calls add no empty space.
        if (m_lineHeight > 0)
            m_y += m_lineHeight + 20;
        m_x = 24;
        m_lineHeight = 0;
    }

    std::unique_ptr<Picture> render() {
        // Closes the last row so m_y includes its height before the canvas size is chosen.
        newLine();
        auto out = std::make_unique<Picture>();
        out->resize(m_width, m_y + 24);
        out->fill(kSheet);
        for (const auto& item : m_items) {
            text(*out, item.captionRect, item.caption, item.captionSize, kCaption,
                 UIA::Font::kAlignLeft | UIA::Font::kAlignTop);
            // Heading items have no picture and draw only their caption; pictures are
            // alpha-blended onto the sheet.
            if (item.picture)
                Blend(*out).drawPicture({item.x, item.y}, *item.picture, 0);
        }
        return out;
    }

private:
    // One placed thing: an optional picture with its top-left corner, and a caption with its box
    // and pixel size.
    struct tItem {
        std::shared_ptr<Picture> picture;
        std::int32_t x, y;
        Picture::tRect captionRect;
        std::string caption;
        std::int32_t captionSize;
    };
    std::int32_t m_width;
    std::int32_t m_x = 24, m_y = 0, m_lineHeight = 0;
    std::vector<tItem> m_items;
};

// One frame of a picture on a backdrop, enlarged without smoothing.
std::shared_ptr<Picture> enlargedFrame(const Picture& source, std::int32_t frame,
                                       std::int32_t factor, std::uint32_t backdrop) {
    // Copies the frame onto an opaque backdrop first, so transparent pixels show as that colour
    // after scaling.
    const Picture::tRect r = source.frameRect(frame);
    Picture one;
    one.resize(r.width(), r.height());
    one.fill(backdrop);
    Blend(one).drawPicture({0, 0}, source, frame);
    // The shared_ptr takes ownership of the picture returned by PictureScaler::scale.
    return std::shared_ptr<Picture>(UIA::PictureScaler::scale(one, factor, true));
}

std::shared_ptr<Picture> loadFile(const std::string& path) {
    // Any read or decode failure ends the program with status 1.
    auto stream = GP::FileStream::open(path, GP::IStorage::eRead);
    auto p = std::make_shared<Picture>();
    if (!stream || !p->load(*stream)) {
        std::fprintf(stderr, "vq4-artwork-sheet: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return p;
}

// The icon at every size on a light and a dark tile, and the small sizes
// enlarged to show their pixels.
void icons(Sheet& sheet, int argc, char** argv) {
    // argv holds size and path pairs from index 2; i + 1 < argc makes sure a path follows, so a
    // trailing lone size is ignored.
    sheet.heading("Program icon: 16 to 256 pixels on light and dark, small sizes enlarged 6x");
    // The same tiles are drawn on white and on dark grey, each row ended so the two backdrops stay
    // on separate lines.
    for (std::uint32_t backdrop : {0xFFFFFFFFu, 0xFF2B2F33u}) {
        for (int i = 2; i + 1 < argc; i += 2) {
            auto icon = loadFile(argv[i + 1]);
            auto tile = std::make_shared<Picture>();
            // An 8-pixel border of backdrop on every side of the icon.
            tile->resize(icon->width() + 16, icon->height() + 16);
            tile->fill(backdrop);
            Blend(*tile).drawPicture({8, 8}, *icon, 0);
            sheet.place(tile, argv[i]);
        }
        sheet.newLine();
    }
    // atoi gives 0 for a non-numeric size, so such an entry counts as small and is enlarged too.
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::atoi(argv[i]) <= 32)
            sheet.place(enlargedFrame(*loadFile(argv[i + 1]), 0, 6, 0xFFFFFFFF),
                        std::string(argv[i]) + " x6");
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 means bad usage and 1 means a file could not be read or written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: vq4-artwork-sheet <output.png> [<size> <icon.png>]...\n");
        return 2;
    }
    Sheet sheet(1340);
    sheet.heading("Every frame at display scale 1 and from the @2x picture, enlarged without "
                  "smoothing to the same size (on the window grey)");
    // std::map iterates in byte order of the names, uppercase before lowercase, not in the order
    // kRules lists them.
    for (const auto& [name, rule] : kRules) {
        // The factor depends on the scale 1 width. The @2x picture gets half the factor, so both
        // appear the same size: a 100-pixel picture at x4 and its 200-pixel @2x at x2 both come
        // out 400 wide.
        const std::int32_t factor = picture(name)->width() >= 400  ? 2
                                    : picture(name)->width() >= 90 ? 4
                                                                   : 6;
        // A multi-frame picture starts its own row so its frames stay together.
        if (rule.frames > 1)
            sheet.newLine();
        for (std::int32_t f = 0; f < rule.frames; ++f) {
            const std::string frame = rule.frames > 1 ? " [" + std::to_string(f) + "]" : "";
            sheet.place(enlargedFrame(*picture(name), f, factor, kWindow),
                        name + frame + " x" + std::to_string(factor));
            sheet.place(enlargedFrame(*picture(name, 2), f, factor / 2, kWindow),
                        "@2x" + frame + " x" + std::to_string(factor / 2));
        }
    }
    icons(sheet, argc, argv);

    // The sheet is rendered only after every item is placed, and the PNG goes to the first
    // argument.
    if (!UIA::PngWriter::writeFile(*sheet.render(), argv[1])) {
        std::fprintf(stderr, "vq4-artwork-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
