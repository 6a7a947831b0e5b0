// The DFU engine's host-side cost of reading a controller's firmware back:
// a whole upload of the 223,476-byte image its flash holds through
// DfuUpload, against a bare loop that sends the same UPLOAD requests (and
// the closing GET_STATUS) straight to the driver handle.
#include "BenchController.h"
#include "common/RatioReporter.h"
#include "gp/TimeScale.h"
#include "hl/DfuUpload.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/IoControlCodes.h"

#include <sys/prctl.h>

using namespace Lumo::Lhl2;
using Lumo::Bench::BenchController;

namespace {

std::uint32_t requests(std::uint16_t t) {
    return std::uint32_t(BenchController::kImageSize / t + 1 + 1);
}

void BM_EngineUpload(benchmark::State& state) {
    const auto t = std::uint16_t(state.range(0));
    BenchController bench(t);
    DFUDevice device;
    if (!device.open(USBDeviceOSHandle::fromPath(bench.path))) {
        state.SkipWithError("cannot open the virtual controller");
        return;
    }
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (DfuUpload::run(device, 1 << 20, bytes) != DfuUpload::eDone) {
            state.SkipWithError("upload failed");
            return;
        }
    }
    state.counters["per_request"] =
        benchmark::Counter(double(requests(t)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same requests without the engine: UPLOAD until a short block into a
// buffer that grows as the engine's does, then GET_STATUS.
bool bareUpload(DriverHandle& h, std::uint16_t t, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    for (std::uint16_t number = 0;; ++number) {
        const std::size_t have = bytes.size();
        bytes.resize(have + t);
        std::uint8_t request[2] = {std::uint8_t(number), std::uint8_t(number >> 8)};
        std::uint32_t got = 0;
        if (USBDeviceIdentity::syncRequest(h, IoControl::kDfuUpload, request, 2,
                                           bytes.data() + have, t, got) != 0)
            return false;
        bytes.resize(have + got);
        if (got < t)
            break;
    }
    std::uint8_t status[6];
    std::uint32_t got = 0;
    return USBDeviceIdentity::syncRequest(h, IoControl::kDfuGetStatus, nullptr, 0, status, 6,
                                          got) == 0 &&
           status[0] == 0;
}

void BM_BareUploadRequests(benchmark::State& state) {
    const auto t = std::uint16_t(state.range(0));
    BenchController bench(t);
    std::uint32_t error = 0;
    auto handle = DriverRegistry::instance().open(bench.path, error);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (!handle || !bareUpload(*handle, t, bytes)) {
            state.SkipWithError("bare upload failed");
            return;
        }
    }
    state.counters["per_request"] =
        benchmark::Counter(double(requests(t)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EngineUpload)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareUploadRequests)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    prctl(PR_SET_TIMERSLACK, 1UL);
    return Lumo::Bench::runWithRatios(argc, argv,
                                      {{"BM_EngineUpload/1024", "BM_BareUploadRequests/1024"},
                                       {"BM_EngineUpload/4096", "BM_BareUploadRequests/4096"}});
}
