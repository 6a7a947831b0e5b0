// The DFU engine's host-side cost per block: a whole 223,476-byte download
// to a zero-latency virtual controller through DFUDevice, against a bare
// loop that sends the same DNLOAD and GET_STATUS requests straight to the
// driver handle.
#include "BenchController.h"
#include "common/RatioReporter.h"
#include "hl/DFUDevice.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/IoControlCodes.h"

#include <cstring>
#include <sys/prctl.h>

using namespace Lumo::Lhl2;

namespace {

constexpr std::size_t kImageSize = Lumo::Bench::BenchController::kImageSize;
using Bench = Lumo::Bench::BenchController;

std::uint32_t blocks(std::uint16_t t) {
    return std::uint32_t(kImageSize / t + 1 + 1);
}

void BM_EngineDownload(benchmark::State& state) {
    const auto t = std::uint16_t(state.range(0));
    Bench bench(t);
    DFUDevice device;
    if (!device.open(USBDeviceOSHandle::fromPath(bench.path))) {
        state.SkipWithError("cannot open the virtual controller");
        return;
    }
    for (auto _ : state) {
        DFUDevice::tStatus status;
        if (!device.download(bench.image.data(), std::uint32_t(kImageSize), status)) {
            state.SkipWithError("download failed");
            return;
        }
    }
    state.counters["per_block"] =
        benchmark::Counter(double(blocks(t)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

bool bareRequest(DriverHandle& h, std::uint32_t code, const void* in, std::uint32_t inSize,
                 void* out, std::uint32_t outSize) {
    std::uint32_t bytes;
    return USBDeviceIdentity::syncRequest(h, code, in, inSize, out, outSize, bytes) == 0;
}

// The same requests and waits without the engine: DNLOAD + GET_STATUS per
// block, the zero-length block, then the manifestation polls.
bool bareDownload(DriverHandle& h, const std::vector<std::uint8_t>& image, std::uint16_t t,
                  std::vector<std::uint8_t>& block) {
    std::uint8_t status[6];
    std::uint16_t number = 0;
    std::size_t at = 0;
    for (;;) {
        auto length = std::uint16_t(std::min<std::size_t>(t, image.size() - at));
        block[0] = std::uint8_t(number);
        block[1] = std::uint8_t(number >> 8);
        block[2] = std::uint8_t(length);
        block[3] = std::uint8_t(length >> 8);
        std::memcpy(block.data() + 4, image.data() + at, length);
        if (!bareRequest(h, IoControl::kDfuDownload, block.data(), 8196, nullptr, 0) ||
            !bareRequest(h, IoControl::kDfuGetStatus, nullptr, 0, status, 6) || status[0] != 0)
            return false;
        if (length == 0)
            break;
        at += length;
        if (length == t)
            ++number; // the zero-length block repeats a short last block's number
    }
    // Manifestation as the protocol has it for a tolerant controller: read
    // the state, wait the poll interval, poll until idle.
    std::uint8_t state = 0;
    if (!bareRequest(h, IoControl::kDfuGetState, nullptr, 0, &state, 1))
        return false;
    for (int polls = 0; state != Dfu::kDfuIdle; ++polls) {
        Lumo::GP::TimeScale::sleep(std::chrono::milliseconds(1000));
        if (polls > 10 || !bareRequest(h, IoControl::kDfuGetStatus, nullptr, 0, status, 6))
            return false;
        state = status[4];
    }
    return bareRequest(h, IoControl::kDfuGetStatus, nullptr, 0, status, 6);
}

void BM_BareRequests(benchmark::State& state) {
    const auto t = std::uint16_t(state.range(0));
    Bench bench(t);
    std::uint32_t error = 0;
    auto handle = DriverRegistry::instance().open(bench.path, error);
    std::vector<std::uint8_t> block(8196);
    for (auto _ : state) {
        if (!handle || !bareDownload(*handle, bench.image, t, block)) {
            state.SkipWithError("bare download failed");
            return;
        }
    }
    state.counters["per_block"] =
        benchmark::Counter(double(blocks(t)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EngineDownload)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRequests)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The scaled waits are microseconds; keep the kernel from stretching them.
    prctl(PR_SET_TIMERSLACK, 1UL);
    return Lumo::Bench::runWithRatios(argc, argv,
                                      {{"BM_EngineDownload/1024", "BM_BareRequests/1024"},
                                       {"BM_EngineDownload/4096", "BM_BareRequests/4096"}});
}
