// A whole update at real time, as vq4-update runs it, on the virtual
// controller at time scale 1 (its requests complete at once): scan, DETACH
// and the switch into DFU mode, the worker's download and manifestation, its
// final wait, and the first look for the controller afterwards.
//
// The reference is what the update logic prescribes: every wait it makes
// (the 5 s pause, the 1 s searches, the manifestation interval, the
// bwPollTimeout waits, the 5 s reboot wait), summed by the time scale's
// sleep observer (waits_ms), plus the transfer's own time (BM_Transfer:
// the same download to a controller already in DFU mode, less its waits).
// overhead_ms is the rest of an update's time. One update takes 12 s
// (tolerant, argument 1) or 21 s.
#include "WholeUpdate.h"
#include "drivers/VirtualControllerSetup.h"
#include "firmware/FirmwareImage.h"
#include "hl/DFUDevice.h"
#include "hl/InterfaceClasses.h"

#include <cstdlib>
#include <string>

using namespace Lumo;
using namespace Lumo::Bench;

namespace {

void BM_WholeUpdate(benchmark::State& state) {
    tUpdateTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        {
            VirtualControllerSetup sim(updateController(state.range(0) != 0));
            GP::TimeScale::setFactor(1);
            VQ4UpdaterUpgradeLogic logic;
            state.ResumeTiming();
            if (!timeOneUpdate(logic, times)) {
                state.SkipWithError("the update failed");
                return;
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    times.report(state);
}

// The transfer alone: the same download to the same controller already in
// DFU mode (tolerant, so it stays on the bus), its waits taken out.
void BM_Transfer(benchmark::State& state) {
    auto s = updateController(true);
    s.startInDfuMode = true;
    VirtualControllerSetup sim(s);
    GP::TimeScale::setFactor(1);
    Lhl2::DFUDevice device;
    if (!device.open(Lhl2::USBDeviceOSHandle::fromPath(Lhl2::VirtualDriver::pathOf(
            sim.controller(), Lhl2::InterfaceClasses::controllerDfu())))) {
        state.SkipWithError("cannot open the controller");
        return;
    }
    timeTransfers(state, device, FirmwareImage::builtIn().bytes());
}

BENCHMARK(BM_WholeUpdate)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Transfer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The controller's lock lives in a folder of the run's own.
    char dir[] = "/tmp/bench-update-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    setenv("VQ4_LOCK_DIR", dir, 1);
    GP::TimeScale::setSleepObserver(countWait);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return std::system((std::string("rm -rf ") + dir).c_str()) == 0 ? 0 : 1;
}
