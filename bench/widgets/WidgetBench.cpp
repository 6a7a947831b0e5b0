// The widget tree of the update wizard (about 40 widgets, the real
// stylesheet, pictures of our own at the stylesheet's sizes) in a pane of
// the window's size, painted into a back-buffer picture of 627 × 335:
//
// - BM_UpdateNothingChanged: the pane's update pass when no widget asked
//   for anything (what every 40 ms tick costs on a quiet screen).
// - BM_FullLayout: every widget's geometry marked changed, then the update
//   pass: positions, every bar's layout, clip rectangles, damage.
// - BM_FullPaint: painting the whole tree into the back buffer.
// - BM_DirectDrawing: the floor: the same fills, pictures and texts drawn
//   straight with the picture and font calls (DirectDrawing.h).
// - BM_LabelRepaint: one label's text changed, the update pass and the
//   paint of the damage it hands over.
#include "DirectDrawing.h"
#include "WizardWidgetTree.h"
#include "common/RatioReporter.h"
#include "support/StyleTestSupport.h"

#include "lwl/BackgroundDrawingCanvas.h"
#include "lwl/ManagerContainer.h"
#include "lwl/Pane.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

using namespace Lumo;
using namespace Lumo::Lwl;

namespace {

constexpr GP::Point kWindowSize{627, 335};

struct Wizard {
    Wizard() {
        Bench::registerWizardPictures();
        ManagerContainer::instance()->setStylesheetName("FirmwareUpdaterStyles.txt");
        if (ManagerContainer::instance()->defaultStyleSheet().name() != "FirmwareUpdaterStyles.txt")
            throw std::runtime_error("the wizard's stylesheet did not load");
        tree = Bench::makeWizardTree();
        pane.setSize(kWindowSize);
        pane.setRootWidget(tree.root, "FirmwareUpdaterMainWidget");
        pane.update();
        pane.clearPendingDamage();
        buffer.resize(kWindowSize.x, kWindowSize.y);
        whole.setRect({0, 0, kWindowSize.x, kWindowSize.y});
    }

    void paintAll() {
        BackgroundDrawingCanvas canvas(buffer);
        pane.paint(canvas, whole);
    }

    Testing::ToolkitScope toolkit;
    Pane pane;
    Bench::tWizardTree tree;
    UIA::Picture buffer;
    GP::Region whole;
};

Wizard* g_wizard = nullptr;

void markAll(Widget& widget) {
    widget.requestUpdate();
    for (const auto& child : widget.children())
        markAll(*child);
}

void BM_UpdateNothingChanged(benchmark::State& state) {
    for (auto _ : state)
        g_wizard->pane.update();
}
BENCHMARK(BM_UpdateNothingChanged);

void BM_FullLayout(benchmark::State& state) {
    for (auto _ : state) {
        markAll(*g_wizard->tree.root);
        g_wizard->pane.update();
        g_wizard->pane.clearPendingDamage();
    }
}
BENCHMARK(BM_FullLayout);

void BM_FullPaint(benchmark::State& state) {
    for (auto _ : state) {
        g_wizard->paintAll();
        benchmark::DoNotOptimize(g_wizard->buffer.pixels());
    }
}
BENCHMARK(BM_FullPaint);

void BM_DirectDrawing(benchmark::State& state) {
    const Bench::DirectDrawing direct(*g_wizard->tree.root);
    for (auto _ : state) {
        direct.draw(g_wizard->buffer);
        benchmark::DoNotOptimize(g_wizard->buffer.pixels());
    }
    state.counters["calls"] = double(direct.size());
}
BENCHMARK(BM_DirectDrawing);

void BM_LabelRepaint(benchmark::State& state) {
    Pane& pane = g_wizard->pane;
    Label& label = *g_wizard->tree.installedValue;
    bool flip = false;
    for (auto _ : state) {
        label.setText((flip = !flip) ? "0.2.7" : "0.2.6");
        pane.update();
        BackgroundDrawingCanvas canvas(g_wizard->buffer);
        pane.paint(canvas, pane.pendingDamage());
        pane.clearPendingDamage();
    }
}
BENCHMARK(BM_LabelRepaint);

// The floor draws what the toolkit draws: the two pictures must agree.
void checkTheFloor() {
    g_wizard->paintAll();
    UIA::Picture floor;
    floor.resize(kWindowSize.x, kWindowSize.y);
    floor.fill(0xFF000000);
    Bench::DirectDrawing(*g_wizard->tree.root).draw(floor);
    int differing = 0;
    for (std::int32_t y = 0; y < kWindowSize.y; ++y)
        for (std::int32_t x = 0; x < kWindowSize.x; ++x)
            differing += g_wizard->buffer.pixel(x, y) != floor.pixel(x, y);
    std::printf("Widgets: %d; pixels differing from the floor: %d\n", g_wizard->tree.widgetCount,
                differing);
    if (differing)
        throw std::runtime_error("the floor does not draw what the toolkit draws");
}

} // namespace

int main(int argc, char** argv) {
    Wizard wizard;
    g_wizard = &wizard;
    wizard.buffer.fill(0xFF000000);
    checkTheFloor();
    const GP::Rect label = wizard.tree.installedValue->absoluteRect();
    std::printf("Repainted label: %d x %d of %d x %d\n", label.right - label.left,
                label.bottom - label.top, kWindowSize.x, kWindowSize.y);
    return Bench::runWithRatios(
        argc, argv, {{"BM_FullPaint", "BM_DirectDrawing"}, {"BM_LabelRepaint", "BM_FullPaint"}});
}
