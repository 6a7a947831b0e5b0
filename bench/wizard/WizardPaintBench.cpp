// The real update wizard (its stylesheet, artwork and fonts built into this
// program as into vq4-updater) in a pane of the window's size, on its
// Updating screen with the busy wheel turning:
//
// - BM_WizardFullPaint: the whole tree painted into a 627 × 335 back buffer.
// - BM_WheelStep: one frame change of the wheel (two timer calls), the update
//   pass it asks for and the paint of the damage that pass hands over: what
//   each 80 ms costs while a download runs. The damaged area is reported.
#include "common/RatioReporter.h"
#include "support/UpdateLogicStub.h"
#include "update/FirmwareUpdaterConfig.h"
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "gp/AppIdentity.h"
#include "gp/Init_GP.h"
#include "lwl/BackgroundDrawingCanvas.h"
#include "lwl/Init_Lwl.h"
#include "lwl/ManagerContainer.h"
#include "lwl/Pane.h"
#include "uia/picture/Picture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace Lumo;

namespace {

constexpr GP::Point kWindowSize{627, 335};

// A controller at 0.2.6 that is found, switches and starts its download,
// which runs for as long as the benchmark does.
struct DownloadingController : Testing::UpdateLogicStub {
    bool scanForDevice() override { return true; }
    bool enterDfuMode() override { return true; }
    bool startUpdate(IUpdateObserver&) override { return true; }
    bool pollUpdate() override { return true; }
    tDeviceInfo deviceInfo() override {
        tDeviceInfo d;
        d.identity.serialNumber = "VQ4-0001234";
        d.installedRevision = "0.2.6";
        d.newestRevision = "0.2.7";
        d.updateAvailable = true;
        return d;
    }
};

struct Wizard {
    Wizard() {
        Lwl::Init_Lwl();
        Lwl::ManagerContainer::instance()->setStylesheetName("FirmwareUpdaterStyles.txt");
        FirmwareUpdaterConfig c;
        c.productName = "Veltro Q4";
        c.productCode = "VQ4";
        c.applicationName = "VQ4 Updater";
        c.displayName = "VELTRO Q4 UPDATER";
        c.noticeText = "(c)";
        c.version = "1.0.0";
        c.contributors = {"A", "B", "C", "D"};
        wizard = std::make_shared<UpdateWizardMainWidget>(c);
        pane.setSize(kWindowSize);
        pane.setRootWidget(wizard, "FirmwareUpdaterMainWidget");
        wizard->setLogic(logic);
        wizard->onActionClicked();
        if (wizard->state() != UpdateWizardMainWidget::eUpdating)
            throw std::runtime_error("the wizard did not reach its Updating screen");
        pane.update();
        pane.clearPendingDamage();
        buffer.resize(kWindowSize.x, kWindowSize.y);
        whole.setRect({0, 0, kWindowSize.x, kWindowSize.y});
    }
    ~Wizard() {
        pane.setRootWidget(nullptr, "");
        wizard.reset();
        Lwl::Exit_Lwl();
    }

    DownloadingController logic;
    Lwl::Pane pane;
    std::shared_ptr<UpdateWizardMainWidget> wizard;
    UIA::Picture buffer;
    GP::Region whole;
};

Wizard* g_wizard = nullptr;

void BM_WizardFullPaint(benchmark::State& state) {
    for (auto _ : state) {
        Lwl::BackgroundDrawingCanvas canvas(g_wizard->buffer);
        g_wizard->pane.paint(canvas, g_wizard->whole);
        benchmark::DoNotOptimize(g_wizard->buffer.pixels());
    }
}
BENCHMARK(BM_WizardFullPaint);

void BM_WheelStep(benchmark::State& state) {
    Lwl::Pane& pane = g_wizard->pane;
    SpinningProgressWheel& wheel = g_wizard->wizard->wheel();
    double area = 0;
    for (auto _ : state) {
        wheel.onTimer();
        wheel.onTimer();
        pane.update();
        const GP::Region& damage = pane.pendingDamage();
        const GP::Rect box = damage.bounds();
        area = double(box.right - box.left) * double(box.bottom - box.top);
        Lwl::BackgroundDrawingCanvas canvas(g_wizard->buffer);
        pane.paint(canvas, damage);
        pane.clearPendingDamage();
    }
    state.counters["damage_px"] = area;
}
BENCHMARK(BM_WheelStep);

} // namespace

int main(int argc, char** argv) {
    GP::Init_GP(GP::makeFourCC("ZR7K"), "VELTRO Q4 UPDATER");
    int result = 0;
    {
        Wizard wizard;
        g_wizard = &wizard;
        const GP::Rect wheel = wizard.wizard->wheel().absoluteRect();
        std::printf("Wheel: %d x %d at (%d, %d) of %d x %d\n", wheel.right - wheel.left,
                    wheel.bottom - wheel.top, wheel.left, wheel.top, kWindowSize.x, kWindowSize.y);
        result = Bench::runWithRatios(argc, argv, {{"BM_WheelStep", "BM_WizardFullPaint"}});
    }
    GP::Exit_GP();
    return result;
}
