/*
 * Simulates one device whose every reply comes from a fixed byte span: interfacePaths and each
 * submit take bytes through next, which moves a cursor shared by every handle under a lock. submit
 * spends one byte to choose failure, pending or immediate completion, then copies more bytes into
 * the output buffer. Pending requests stay in the handle until cancel or the destructor completes
 * them as aborted.
 */
#include "FuzzedDriver.h"

#include "gp/ErrorCodes.h"

#include <vector>

namespace Lumo::Fuzz {
namespace {

namespace Err = GP::Err;

class FuzzedHandle : public Lhl2::DriverHandle {
public:
    explicit FuzzedHandle(FuzzedDriver& driver) : m_driver(driver) {}
    ~FuzzedHandle() override {
        for (auto* r : m_pending)
            r->complete(Err::kOperationAborted, 0);
    }

    std::uint32_t submit(Lhl2::IoRequest& request) override {
        std::uint8_t pick = 0;
        if (!m_driver.next(pick))
            return Err::kDeviceNotConnected;
        // pick % 8 chooses the outcome: 0 and 2 fail, 1 parks the request (a pick of 9 also
        // pends), and 3 to 7 complete at once.
        switch (pick % 8) {
        case 0:
            return Err::kGenFailure;
        case 1:
            m_pending.push_back(&request);
            return Err::kIoPending;
        case 2:
            return Err::kDeviceNotConnected;
        default:
            break;
        }
        auto* out = static_cast<std::uint8_t*>(request.output);
        std::uint32_t bytes = 0;
        // A span that runs out mid-buffer still completes with success and the shorter byte count.
        for (; bytes < request.outputSize; ++bytes)
            if (!m_driver.next(out[bytes]))
                break;
        request.complete(Err::kSuccess, bytes);
        return Err::kSuccess;
    }
    std::uint32_t cancel(Lhl2::IoRequest& request) override {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (*it == &request) {
                m_pending.erase(it);
                request.complete(Err::kOperationAborted, 0);
                break;
            }
        }
        // Reports success even when the request was not pending.
        return Err::kSuccess;
    }
    // The answers are in memory and a request left pending is never answered:
    // its wait may end at once instead of costing the fuzzer a quarter second.
    std::chrono::nanoseconds answerFloor() const override { return {}; }
    std::uint32_t hidAttributes(Lhl2::HidAttributes&) override { return Err::kNotSupported; }
    std::uint32_t hidString(eHidString, std::u16string&) override { return Err::kNotSupported; }

private:
    FuzzedDriver& m_driver;
    std::vector<Lhl2::IoRequest*> m_pending;
};

} // namespace

std::vector<std::string> FuzzedDriver::interfacePaths(const GP::Guid&) {
    std::uint8_t present = 0;
    // A byte divisible by four, such as 8, hides the device, and so does having no byte left.
    if (!next(present) || present % 4 == 0)
        return {};
    return {kPath};
}

std::unique_ptr<Lhl2::DriverHandle> FuzzedDriver::open(const std::string& path,
                                                       std::uint32_t& error) {
    if (path != kPath) {
        error = Err::kFileNotFound;
        return nullptr;
    }
    return std::make_unique<FuzzedHandle>(*this);
}

bool FuzzedDriver::next(std::uint8_t& byte) {
    std::lock_guard lock(m_lock);
    if (m_at >= m_answers.size())
        return false;
    byte = m_answers[m_at++];
    return true;
}

} // namespace Lumo::Fuzz
