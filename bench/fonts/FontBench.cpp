// Drawing the wizard's longest message (the failure text, as the wizard
// fills it in) at 12 px with the stylesheet's font into the 520 x 71 message
// area: our Font from warm glyph caches against cairo drawing the same
// lines with the same font file and size into an image surface, and the
// cold cost of a first draw (face opened, every glyph rasterised).
//
// The message is broken into lines that fit 520 pixels once, before timing;
// both sides then draw the same lines at the same pen positions.
#include "common/RatioReporter.h"
#include "gp/BuiltinResources.h"
#include "uia/font/Font.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sstream>
#include <string>
#include <vector>

using namespace Lumo;
using namespace Lumo::UIA;

namespace {

const std::string kFailureText =
    "An error occurred while updating your Veltro Q4 (error -2). Please disconnect the "
    "Veltro Q4, unpower it and quit the VQ4 Updater. Then reconnect the Veltro Q4, restart "
    "VQ4 Updater and try performing the update again. Alternatively contact the Lumo "
    "Technical Support.";
constexpr int kWidth = 520, kHeight = 71, kSize = 12;
// The stylesheet's button text colour, rgba(16, 35, 49, 230).
constexpr std::uint32_t kColour = 0xE6102331;
const FontDescription kFont{"raldo.ttf", 0, kSize, 0};

// Greedy word wrap at the width, joined with line feeds.
std::string wrapped(Font& font, const std::string& text, int width) {
    std::istringstream words(text);
    std::string result, line, word;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && font.lineWidth(longer) > width) {
            result += line + "\n";
            line = word;
        } else {
            line = longer;
        }
    }
    return result + line;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct tLayout {
    std::string text;
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> pens; // per line: x, baseline
};

// Where our Font puts each line (centred both ways, no extra spacing).
tLayout layOut() {
    Font font(kFont);
    tLayout layout;
    layout.text = wrapped(font, kFailureText, kWidth);
    layout.lines = linesOf(layout.text);
    const int count = int(layout.lines.size());
    const int textHeight = count * font.lineHeight();
    int baseline = font.ascent() + (kHeight - textHeight) / 2;
    for (const std::string& line : layout.lines) {
        layout.pens.emplace_back(font.alignmentOffset(line, kWidth, 0), baseline);
        baseline += font.lineHeight();
    }
    return layout;
}

const tLayout& layout() {
    static const tLayout value = layOut();
    return value;
}

void BM_FontDrawWarm(benchmark::State& state) {
    Font font(kFont);
    Picture picture;
    picture.resize(kWidth, kHeight);
    picture.fill(0xFFF4F6F8);
    const std::string& text = layout().text;
    font.drawText(picture, picture.bounds(), text, kColour, 0, 0); // warm the glyph cache
    for (auto _ : state) {
        font.drawText(picture, picture.bounds(), text, kColour, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(layout().lines.size());
    state.counters["bytes"] = double(text.size());
}

void BM_FontDrawCold(benchmark::State& state) {
    Picture picture;
    picture.resize(kWidth, kHeight);
    picture.fill(0xFFF4F6F8);
    const std::string& text = layout().text;
    for (auto _ : state) {
        // The only font of this file and size: its render cache (face and
        // glyphs) goes with it, so each draw starts from nothing but the file.
        Font font(kFont);
        font.drawText(picture, picture.bounds(), text, kColour, 0, 0);
        benchmark::ClobberMemory();
    }
}

void BM_CairoDrawWarm(benchmark::State& state) {
    const auto bytes = GP::BuiltinResources::find("TTFd", "raldo.ttf");
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!bytes || FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), 0, &face) != 0) {
        state.SkipWithError("cannot open the font");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0xF4 / 255.0, 0xF6 / 255.0, 0xF8 / 255.0);
    cairo_paint(cr);
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, fontFace);
    cairo_set_font_size(cr, kSize);
    // Grey anti-aliasing without hinting, as our unhinted fonts render.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_set_source_rgba(cr, 16 / 255.0, 35 / 255.0, 49 / 255.0, 230 / 255.0);
    const auto draw = [&] {
        for (std::size_t i = 0; i < layout().lines.size(); ++i) {
            cairo_move_to(cr, layout().pens[i].first, layout().pens[i].second);
            cairo_show_text(cr, layout().lines[i].c_str());
        }
        cairo_surface_flush(surface);
    };
    draw(); // warm the glyph cache
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    cairo_font_options_destroy(options);
    cairo_destroy(cr);
    cairo_font_face_destroy(fontFace);
    cairo_surface_destroy(surface);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

} // namespace

BENCHMARK(BM_FontDrawWarm);
BENCHMARK(BM_CairoDrawWarm);
BENCHMARK(BM_FontDrawCold);

int main(int argc, char** argv) {
    return Bench::runWithRatios(argc, argv, {{"BM_FontDrawWarm", "BM_CairoDrawWarm"}});
}
