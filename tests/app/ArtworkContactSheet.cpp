// Draws the artwork contact sheet, a PNG for reviewing the wizard's pictures
// by eye: the wizard's screens and its about panel put together from the
// linked pictures with the toolkit's own nine-slice drawing and the
// built-in font (positions as the stylesheet lays them out), one screen at
// display scale 2 from the double-size pictures, every frame of every
// picture enlarged, and the program icon at each size.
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
#include <sstream>
#include <string>
#include <vector>

using namespace Lumo;
using UIA::Picture;

namespace {

using Blend = UIA::PictureCombiner<UIA::PictureCombinerFunctors::BlendUsingAlpha>;

// Pixel values used as fill, caption and text colours throughout the sheet.
constexpr std::uint32_t kWindow = 0xFFF2F2F2, kSheet = 0xFFDDE2E6, kButtonFont = 0xE6102331,
                        kButtonFontOver = 0xFF46647A, kLabel = 0xE60A141A, kBlack = 0xFF000000,
                        kCaption = 0xFF33434F;

// The frame count and the nine-slice borders, in pixels at scale 1.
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
    // The cache is keyed by the linked name, so the scale-1 and scale-2 versions each load once
    // and are shared by every screen that uses them.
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
    // The rule is looked up by the base name with at(), which throws for a name missing from
    // kRules.
    const tPictureRule& rule = kRules.at(name);
    result->setFrameCount(rule.frames);
    // Borders are multiplied by the scale, so Bg_Content's 6-pixel borders become 12 in its @2x
    // picture.
    result->setLeftMargin(rule.left * scale);
    result->setRightMargin(rule.right * scale);
    result->setTopMargin(rule.top * scale);
    result->setBottomMargin(rule.bottom * scale);
    // Stretching is switched on per axis only when that axis has a border; Text_Display stretches
    // horizontally only.
    result->setLeftRightMargins(rule.left + rule.right > 0);
    result->setTopBottomMargins(rule.top + rule.bottom > 0);
    result->analyseTransparency();
    cache.emplace(linked, result);
    return result;
}

UIA::Font& font(std::int32_t pixelSize) {
    static std::map<std::int32_t, std::unique_ptr<UIA::Font>> fonts;
    // operator[] creates an empty slot for a new size. The font is made on first use and kept for
    // the rest of the run.
    auto& slot = fonts[pixelSize];
    if (!slot)
        slot = std::make_unique<UIA::Font>(UIA::FontDescription{"raldo.ttf", 0, pixelSize, 0});
    return *slot;
}

// Word-wrapped lines of the text that fit the width.
std::vector<std::string> wrap(UIA::Font& f, const std::string& text, std::int32_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    // Greedy wrapping: words join the current line until the next word would pass the width. A
    // word wider than the width still gets a line of its own, because an empty line always takes
    // it. Text that is empty or only whitespace gives no lines.
    while (words >> word) {
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && f.lineWidth(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void text(Picture& target, Picture::tRect rect, const std::string& s, std::int32_t size,
          std::uint32_t colour, std::uint32_t flags = 0) {
    font(size).drawText(target, rect, s, colour, flags, 0);
}

// ------------------------------------------------------------ the wizard

struct tButton {
    std::string caption; // empty: hidden
    bool highlighted = false;
    // The frame of the button picture; button() also picks the caption colour from it.
    std::int32_t frame = 0;
};

struct tScreen {
    std::string title;
    std::int32_t status = 2; // Bg_Status frame: 0 error, 1 ok, 2 info
    std::int32_t icon = 1;   // Icon_Big_Status frame, or -1 for the wheel
    std::int32_t wheelStep = 0;
    std::string message;
    std::string installed = "-";
    std::int32_t installedState = 0; // Text_Display frame
    std::string serial = "-";
    // Covers the device picture with a translucent fill.
    bool veil = false;
    tButton action, quit;
    // The about overlay is drawn last, over the whole screen.
    bool about = false;
};

// Positions follow the stylesheet: 9-pixel window margins, the body's
// 19-pixel inner margins and 18-pixel spacing, the panels' own margins.
class WizardMock {
public:
    explicit WizardMock(int scale) : m_s(scale) {}

    std::unique_ptr<Picture> draw(const tScreen& screen) const {
        auto out = std::make_unique<Picture>();
        // The logical size is 628x336 at scale 1. Every coordinate below is multiplied by the
        // scale through at() and rect().
        out->resize(628 * m_s, 336 * m_s);
        out->fill(kWindow);
        Blend blend(*out);
        // Title bar with headline and the mark.
        blend.drawPicture(at(9, 9), *pic("Bg_Header_FU.png"), 0);
        text(*out, rect(9, 9, 609, 38), "VELTRO Q4 UPDATER", 13 * m_s, kButtonFont);
        blend.drawPicture(at(579, 18), *pic("Logo_Lumo.png"), 0);
        // Body, firmware panel and its rows.
        blend.drawPictureInRect(rect(9, 56, 609, 270), *pic("Bg_Inner_FU.png"), 0);
        blend.drawPictureInRect(rect(28, 75, 571, 92), *pic("Bg_Content.png"), 0);
        row(*out, 0, "0.2.7", 0, 100, "Updater Firmware");
        row(*out, 1, screen.installed, screen.installedState, 100, "Installed Firmware");
        row(*out, 2, screen.serial, 0, 200, "Serial Number");
        blend.drawPicture(at(452, 85), *pic("device.png"), 0);
        if (screen.veil)
            out->fillRect(rect(452, 85, 95, 72), 0xD9FFFFFF);
        // Information panel.
        blend.drawPictureInRect(rect(28, 185, 570, 71), *pic("Bg_Status.png"), screen.status);
        // A negative icon selects the busy wheel instead, drawn two pixels higher, with wheelStep
        // as its frame.
        if (screen.icon >= 0)
            blend.drawPicture(at(40, 208), *pic("Icon_Big_Status.png"), screen.icon);
        else
            blend.drawPicture(at(40, 206), *pic("Busywheel.png"), screen.wheelStep);
        message(*out, screen.message);
        // Buttons, laid out right to left.
        button(*out, 494, screen.action);
        // When the action button is hidden, the quit button takes the rightmost slot; otherwise it
        // sits 112 pixels to the action button's left.
        button(*out, screen.action.caption.empty() ? 494 : 382, screen.quit);
        if (screen.about)
            about(*out);
        return out;
    }

private:
    std::shared_ptr<Picture> pic(const std::string& name) const { return picture(name, m_s); }
    Picture::tPoint at(std::int32_t x, std::int32_t y) const { return {x * m_s, y * m_s}; }
    Picture::tRect rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
        // Takes a width and a height and returns edges: rect(9, 9, 609, 38) spans x 9 to 618 and y
        // 9 to 47 at scale 1.
        return {x * m_s, y * m_s, (x + w) * m_s, (y + h) * m_s};
    }

    void row(Picture& out, std::int32_t index, const std::string& value, std::int32_t state,
             std::int32_t width, const std::string& caption) const {
        // Rows are 27 pixels apart from 85, so y is 85, 112 and 139 for the three rows.
        const std::int32_t y = 85 + index * 27;
        Blend(out).drawPictureInRect(rect(38, y, width, 18), *pic("Text_Display.png"), state);
        text(out, rect(38, y + 1, width, 17), value, 12 * m_s, kButtonFont);
        // The caption starts 9 pixels to the right of the value box.
        text(out, rect(38 + width + 9, y + 1, 128, 17), caption, 12 * m_s, kLabel,
             UIA::Font::kAlignLeft);
    }

    void message(Picture& out, const std::string& s) const {
        UIA::Font& f = font(12 * m_s);
        // Text is wrapped to 520 logical pixels and then centred vertically in the 71-pixel
        // information panel. Two lines of height 15 at scale 1 give y = 185 + (71 - 30) / 2 = 205.
        const auto lines = wrap(f, s, 520 * m_s);
        const std::int32_t h = std::int32_t(lines.size()) * f.lineHeight();
        std::int32_t y = 185 * m_s + (71 * m_s - h) / 2;
        for (const std::string& line : lines) {
            // Lines start at x 73, to the right of the status icon.
            f.drawText(out, {73 * m_s, y, 593 * m_s, y + f.lineHeight()}, line, kButtonFont,
                       UIA::Font::kAlignLeft | UIA::Font::kAlignTop, 0);
            y += f.lineHeight();
        }
    }

    void button(Picture& out, std::int32_t x, const tButton& b) const {
        // An empty caption hides the button.
        if (b.caption.empty())
            return;
        const char* name = b.highlighted ? "button_forward_focus_FU.png" : "button_forward_FU.png";
        Blend(out).drawPicture(at(x, 280), *pic(name), b.frame);
        // Frame 6 gets its own caption colour, frames 4 and 5 get the pointer-over colour, and
        // every other frame gets the normal one.
        const std::uint32_t colour = b.frame == 6                   ? 0xFFB6C3CB
                                     : b.frame == 4 || b.frame == 5 ? kButtonFontOver
                                                                    : kButtonFont;
        text(out, rect(x, 281, 105, 32), b.caption, 13 * m_s, colour);
    }

    void about(Picture& out) const {
        // The whole screen is covered before the overlay panel is drawn on top.
        out.fillRect(out.bounds(), 0x80000000);
        Blend(out).drawPicture(at(105, 41), *pic("Bg_Overlay_FU.png"), 0);
        const std::int32_t x = 118, y = 41;
        text(out, rect(x, y + 10, 340, 22), "VELTRO Q4 UPDATER", 16 * m_s, kBlack,
             UIA::Font::kAlignLeft);
        text(out, rect(x, y + 45, 200, 16), "VQ4 Updater 3.16.0", 11 * m_s, kBlack,
             UIA::Font::kAlignLeft);
        text(out, rect(x + 226, y + 45, 120, 16), "(c) Lumo Works", 11 * m_s, kBlack,
             UIA::Font::kAlignLeft);
        const char* lines[] = {"Firmware update engine: Lumo Works device team",
                               "User interface: Lumo Works desktop team",
                               "USB DFU 1.1 host and virtual controller", "Artwork: Lumo Works",
                               "Thanks to everyone who tested the VELTRO Q4"};
        for (int i = 0; i < 5; ++i)
            text(out, rect(x, y + 90 + 16 * i, 410, 16), lines[i], 11 * m_s, kBlack,
                 UIA::Font::kAlignLeft);
    }

    int m_s;
};

std::vector<tScreen> screens() {
    const std::string failed =
        "An error occurred while updating your Veltro Q4 (error -2). Please disconnect the "
        "Veltro Q4, unpower it and quit the VQ4 Updater. Then reconnect the Veltro Q4, restart "
        "VQ4 Updater and try performing the update again. Alternatively contact the Lumo "
        "Technical Support.";
    // Eight screens, each built by aggregate initialisation in tScreen's field order: title,
    // status, icon, wheelStep, message, installed, installedState, serial, veil, action, quit.
    // about keeps its default of false.
    std::vector<tScreen> list(8);
    list[0] = {"Waiting for the controller",
               2,
               1,
               0,
               "Please connect your Veltro Q4 and click RESCAN.",
               "-",
               0,
               "-",
               true,
               {"RESCAN", true, 0},
               {"QUIT", false, 0}};
    list[1] = {"Update available (pointer over QUIT)",
               2,
               1,
               0,
               "A firmware update is available for your Veltro Q4. To update the firmware now, "
               "click UPDATE. To update the firmware later, click QUIT.",
               "0.2.6",
               2,
               "Q4A1C7730215",
               false,
               {"UPDATE", true, 0},
               {"QUIT", false, 4}};
    list[2] = {"Updating (wheel step 3)",
               2,
               -1,
               3,
               "Please stand by while your Veltro Q4 is being updated and do not disconnect it "
               "from USB.",
               "0.2.6",
               0,
               "Q4A1C7730215",
               false,
               {},
               {}};
    list[3] = {"Boot failed (RETRY pressed)",
               0,
               1,
               0,
               "Your Veltro Q4 failed to boot into firmware update mode and could not be properly "
               "updated. To boot your Veltro Q4 into firmware update mode, please power-cycle it "
               "and click RETRY.",
               "0.2.6",
               0,
               "Q4A1C7730215",
               false,
               {"RETRY", true, 2},
               {"QUIT", false, 0}};
    list[4] = {"Updated",
               1,
               0,
               0,
               "The firmware of your Veltro Q4 was successfully updated.",
               "0.2.7",
               1,
               "Q4A1C7730215",
               false,
               {},
               {"FINISH", true, 0}};
    list[5] = {"Failed", 0, 1, 0, failed, "0.2.6", 0, "Q4A1C7730215", false, {}, {"QUIT", true, 0}};
    list[6] = {"Up to date (pointer over QUIT)",
               1,
               0,
               0,
               "Currently there is no newer firmware for your Veltro Q4.",
               "0.2.7",
               1,
               "Q4A1C7730215",
               false,
               {},
               {"QUIT", true, 4}};
    // The about panel reuses the up-to-date screen as its background, with QUIT set back to frame
    // 0.
    list[7] = list[6];
    list[7].title = "About panel";
    list[7].quit.frame = 0;
    list[7].about = true;
    return list;
}

// ------------------------------------------------------------ the sheet

class Sheet {
public:
    explicit Sheet(std::int32_t width) : m_width(width) {}

    // Starts a new line of items under a heading.
    void heading(const std::string& s) {
        // The open row is closed first, so a heading always starts below every picture placed so
        // far.
        newLine();
        m_y += 16;
        // A heading is an item without a picture: its caption is 24 pixels high, and the next row
        // starts 30 pixels below its top.
        m_items.push_back({nullptr, 0, 0, {24, m_y, m_width, m_y + 24}, s, 16});
        m_y += 30;
    }

    // Places a picture (owned by the sheet) with a caption above it, left to
    // right, wrapping at the sheet's width.
    void place(std::shared_ptr<Picture> p, const std::string& caption) {
        // Wraps when the picture would pass the 24-pixel right margin. A 300-wide picture at x 24
        // ends at 324, within 1340 - 24 = 1316, so it fits and the next picture starts at 344.
        if (m_x + p->width() > m_width - 24)
            newLine();
        m_items.push_back(
            {p, m_x, m_y + 18, {m_x, m_y, m_x + p->width() + 80, m_y + 16}, caption, 12});
        m_x += p->width() + 20;
        // A row is as tall as its tallest picture plus the caption space.
        m_lineHeight = std::max(m_lineHeight, p->height() + 18);
    }

    void newLine() {
        // An empty row adds no space, so repeated newLine calls, and a heading right after
        // newLine, do not stack gaps.
        if (m_lineHeight > 0)
            m_y += m_lineHeight + 20;
        m_x = 24;
        m_lineHeight = 0;
    }

    std::unique_ptr<Picture> render() {
        // Closes the last row so that m_y includes its height; the sheet ends with a 24-pixel
        // margin below.
        newLine();
        auto out = std::make_unique<Picture>();
        out->resize(m_width, m_y + 24);
        out->fill(kSheet);
        for (const auto& item : m_items) {
            // Items are drawn in placement order: each caption, then its picture, with a new
            // blender on the output.
            text(*out, item.captionRect, item.caption, item.captionSize, kCaption,
                 UIA::Font::kAlignLeft | UIA::Font::kAlignTop);
            if (item.picture)
                Blend(*out).drawPicture({item.x, item.y}, *item.picture, 0);
        }
        return out;
    }

private:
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
    // The frame is blended onto a picture of its own size filled with the backdrop, so the
    // enlarged pixels show the frame as it appears on that backdrop.
    const Picture::tRect r = source.frameRect(frame);
    Picture one;
    one.resize(r.width(), r.height());
    one.fill(backdrop);
    Blend(one).drawPicture({0, 0}, source, frame);
    // The shared pointer takes ownership of the picture the scaler returns.
    return std::shared_ptr<Picture>(UIA::PictureScaler::scale(one, factor, true));
}

std::shared_ptr<Picture> loadFile(const std::string& path) {
    auto stream = GP::FileStream::open(path, GP::IStorage::eRead);
    auto p = std::make_shared<Picture>();
    // Like a missing linked picture, an unreadable file ends the program with status 1.
    if (!stream || !p->load(*stream)) {
        std::fprintf(stderr, "vq4-artwork-sheet: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return p;
}

// The icon at every size on a light and a dark tile, and the small sizes
// enlarged to show their pixels.
void icons(Sheet& sheet, int argc, char** argv) {
    sheet.heading("Program icon: 16 to 256 pixels on light and dark, small sizes enlarged 6x");
    for (std::uint32_t backdrop : {0xFFFFFFFFu, 0xFF2B2F33u}) {
        // Arguments after the output path pair up as size and file: out.png 16 a.png 32 b.png
        // gives (16, a.png) and (32, b.png). An unpaired last argument is ignored.
        for (int i = 2; i + 1 < argc; i += 2) {
            auto icon = loadFile(argv[i + 1]);
            auto tile = std::make_shared<Picture>();
            // Each icon sits on its tile with an 8-pixel border on every side.
            tile->resize(icon->width() + 16, icon->height() + 16);
            tile->fill(backdrop);
            Blend(*tile).drawPicture({8, 8}, *icon, 0);
            sheet.place(tile, argv[i]);
        }
        // Each backdrop gets a row of its own.
        sheet.newLine();
    }
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::atoi(argv[i]) <= 32)
            sheet.place(enlargedFrame(*loadFile(argv[i + 1]), 0, 6, 0xFFFFFFFF),
                        std::string(argv[i]) + " x6");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vq4-artwork-sheet <output.png> [<size> <icon.png>]...\n");
        // Exit status 2 means the command line was wrong.
        return 2;
    }
    Sheet sheet(1340);
    sheet.heading(
        "The wizard at display scale 1 (the toolkit's nine-slice drawing, built-in font)");
    const WizardMock mock(1);
    // Every mock screen at scale 1, placed in rows across the 1340-wide sheet.
    for (const tScreen& screen : screens())
        sheet.place(std::shared_ptr<Picture>(mock.draw(screen)), screen.title);

    sheet.heading("Display scale 2 from the @2x pictures");
    // Only the update-available screen is drawn at scale 2, from the @2x pictures.
    sheet.place(std::shared_ptr<Picture>(WizardMock(2).draw(screens()[1])), "Update available");

    sheet.heading("Every frame, enlarged without smoothing (on the window grey)");
    // kRules is a std::map, so the pictures come in the byte order of their names, with capitals
    // before lower case.
    for (const auto& [name, rule] : kRules) {
        auto p = picture(name);
        // Smaller pictures are enlarged more: 400 pixels wide or more gives 2, 90 or more gives 3,
        // and anything else gives 6. A 100-wide picture therefore gets 3.
        const std::int32_t factor = p->width() >= 400 ? 2 : p->width() >= 90 ? 3 : 6;
        // A multi-frame picture starts a new row so its frames appear together.
        if (rule.frames > 1)
            sheet.newLine();
        for (std::int32_t f = 0; f < rule.frames; ++f)
            sheet.place(enlargedFrame(*p, f, factor, kWindow),
                        name + (rule.frames > 1 ? " [" + std::to_string(f) + "]" : "") + " x" +
                            std::to_string(factor));
    }
    icons(sheet, argc, argv);

    // Rendering waits until everything is placed, because only then is the sheet's height known; a
    // failed write returns 1.
    if (!UIA::PngWriter::writeFile(*sheet.render(), argv[1])) {
        std::fprintf(stderr, "vq4-artwork-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
