// Compositing a translucent 628 x 336 picture (the wizard's window size)
// with BlendUsingAlpha and CopySource against pixman's OVER operator on the
// same pixels; nine-slice drawing of a 100 x 100 frame with margins 6 into
// 570 x 71; decoding a generated 452 x 277 RGBA PNG.
#include "gp/MemoryStorage.h"
#include "gp/Stream.h"
#include "uia/picture/PictureCombiner.h"
#include "uia/picture/PngWriter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <pixman.h>
#include <random>
#include <vector>

using namespace Lumo;
using namespace Lumo::UIA;
using namespace Lumo::UIA::PictureCombinerFunctors;

namespace {

constexpr int kWidth = 628, kHeight = 336;

std::unique_ptr<Picture> picture(int width, int height) {
    auto p = std::make_unique<Picture>();
    p->resize(width, height);
    return p;
}

// Every pixel translucent (alpha 1 to 254), colours random.
std::unique_ptr<Picture> translucentSource(int width, int height) {
    auto p = picture(width, height);
    // A fixed seed, so every run and every benchmark that uses this helper composites the same
    // pixels.
    std::mt19937 random(42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p->setPixel(x, y, (std::uint32_t(1 + random() % 254) << 24) | (random() & 0xFFFFFF));
    p->setHasTransparency(true);
    return p;
}

std::unique_ptr<Picture> opaqueTarget() {
    auto p = picture(kWidth, kHeight);
    p->fill(0xFF336699);
    return p;
}

// Calls the row kernel of the chosen set directly, row by row, without PictureCombiner, so only
// the kernel is timed. The target is written in place, so from the second iteration on the source
// is blended onto pixels that were already blended.
template <typename Functor> void compositeWith(benchmark::State& state, eKernelSet set) {
    const auto source = translucentSource(kWidth, kHeight);
    const auto target = opaqueTarget();
    const tRowFunction row = Functor::row(set);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            row(target->row(y), source->row(y), kWidth, 0);
        // Makes the writes to the target count as observable, so the row loop is not optimised
        // away.
        benchmark::ClobberMemory();
    }
    // One item per pixel: 628 * 336 = 211,008 per iteration.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Uses the same pixels as compositeWith, but goes through PictureCombiner::drawPicture at the
// origin, so the combiner's own work around the row kernels is included.
template <typename Functor> void BM_Combiner(benchmark::State& state) {
    const auto source = translucentSource(kWidth, kHeight);
    const auto target = opaqueTarget();
    PictureCombiner<Functor> combiner(*target);
    for (auto _ : state) {
        combiner.drawPicture({0, 0}, *source, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_BlendUsingAlphaPlain(benchmark::State& state) {
    compositeWith<BlendUsingAlpha>(state, eKernelSet::ePlain);
}
void BM_CopySourcePlain(benchmark::State& state) {
    compositeWith<CopySource>(state, eKernelSet::ePlain);
}
void BM_CopySourceSse2(benchmark::State& state) {
    compositeWith<CopySource>(state, eKernelSet::eSse2);
}
void BM_BlendUsingAlphaSse2(benchmark::State& state) {
    compositeWith<BlendUsingAlpha>(state, eKernelSet::eSse2);
}

// pixman works on premultiplied pixels: the same source, premultiplied.
void BM_PixmanOver(benchmark::State& state) {
    const auto source = translucentSource(kWidth, kHeight);
    std::vector<std::uint32_t> premultiplied(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < premultiplied.size(); ++i) {
        // Premultiplies each colour channel by a / 255, rounding to nearest through the + 127. For
        // example, a channel of 200 with alpha 128 gives (25600 + 127) / 255 = 100.
        const std::uint32_t v = source->pixels()[i], a = v >> 24;
        std::uint32_t out = a << 24;
        for (int shift = 0; shift < 24; shift += 8)
            out |= (((v >> shift) & 0xFF) * a + 127) / 255 << shift;
        premultiplied[i] = out;
    }
    const auto target = opaqueTarget();
    // pixman_image_create_bits uses the given buffers in place, with a stride of kWidth * 4 bytes.
    // So premultiplied and the target's pixels must outlive both images, which are unreferenced
    // before these go out of scope.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                   premultiplied.data(), kWidth * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target->pixels(), kWidth * 4);
    for (auto _ : state) {
        // OVER with no mask, over the whole image, with every origin at 0.
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A 100 x 100 frame with margins 6: a translucent rim around an opaque
// centre, as a panel background would be.
void BM_NineSlice(benchmark::State& state) {
    auto frame = translucentSource(100, 100);
    // Forces the alpha of the interior from 6 to 93 to 0xFF. Only the 6-pixel rim keeps its
    // translucent alpha.
    for (int y = 6; y < 94; ++y)
        for (int x = 6; x < 94; ++x)
            frame->setPixel(x, y, frame->pixel(x, y) | 0xFF000000);
    frame->setTopBottomMargins(true);
    frame->setLeftRightMargins(true);
    // Calls each margin setter through a member pointer, giving all four margins 6.
    for (auto set : {&Picture::setTopMargin, &Picture::setBottomMargin, &Picture::setLeftMargin,
                     &Picture::setRightMargin})
        (frame.get()->*set)(6);
    frame->analyseTransparency();
    auto target = picture(kWidth, kHeight);
    target->fill(0xFF336699);
    PictureCombiner<CopySource> combiner(*target);
    for (auto _ : state) {
        // The rectangle runs from 20 to 590 and from 40 to 111, that is 570 x 71, the area counted
        // below.
        combiner.drawPictureInRect({20, 40, 590, 111}, *frame, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 570 * 71);
}

// A generated 452 x 277 panel: a rounded translucent rectangle with a soft
// shadow, a vertical gradient and a little noise, similar in make-up and
// compressed size to the largest of the program's pictures.
std::vector<unsigned char> panelPng() {
    const int w = 452, h = 277;
    auto p = picture(w, h);
    std::mt19937 random(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // dx and dy are how far the pixel lies beyond a rectangle inset 20 from each edge.
            const double dx = std::max({0.0, 20.0 - x, x - (w - 21.0)});
            const double dy = std::max({0.0, 20.0 - y, y - (h - 21.0)});
            const double outside = std::hypot(dx, dy) - 12;
            // Inside the rounded rectangle of radius 12 the alpha is 235. Outside, it falls from
            // 90 by 12 per pixel. For example, at x = 5 mid-height, dx = 15, outside = 3 and alpha
            // = 54. At the corner (0, 0), outside is about 16.3, so the alpha is 0.
            double alpha = outside <= 0 ? 235 : std::max(0.0, 90 - outside * 12);
            const int noise = random() % 48 == 0 ? 1 : 0; // sparse dither
            // y * 60 / h runs from 0 to 59 (276 * 60 / 277), so the shade stays from 40 to 100 and
            // blue (shade + 20) stays within a byte.
            const int shade = 40 + y * 60 / h + noise;
            p->setPixel(x, y,
                        std::uint32_t(alpha) << 24 | std::uint32_t(shade) << 16 |
                            std::uint32_t(shade + 8) << 8 | std::uint32_t(shade + 20));
        }
    GP::MemoryStorage memory;
    memory.create(0, 65536, 0);
    GP::Stream stream(&memory);
    PngWriter::write(*p, stream);
    // Copies only the bytes written, up to the stream's position, which is the PNG's length.
    return {memory.data(), memory.data() + memory.position()};
}

void BM_DecodePanelPng(benchmark::State& state) {
    const auto bytes = panelPng();
    state.counters["png_bytes"] = double(bytes.size());
    Picture target;
    for (auto _ : state) {
        GP::MemoryStorage memory;
        // A fresh storage each iteration, so every decode reads the PNG from its start. The target
        // Picture is reused across iterations.
        memory.attach(bytes.data(), bytes.size());
        GP::Stream stream(&memory);
        if (!target.load(stream))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(target.pixels());
    }
}

} // namespace

BENCHMARK(BM_PixmanOver);
BENCHMARK(BM_Combiner<BlendUsingAlpha>);
BENCHMARK(BM_Combiner<CopySource>);
BENCHMARK(BM_BlendUsingAlphaSse2);
BENCHMARK(BM_CopySourceSse2);
BENCHMARK(BM_BlendUsingAlphaPlain);
BENCHMARK(BM_CopySourcePlain);
BENCHMARK(BM_NineSlice);
BENCHMARK(BM_DecodePanelPng);
BENCHMARK_MAIN();
