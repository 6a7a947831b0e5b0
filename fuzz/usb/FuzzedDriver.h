#pragma once
// A driver with one device whose every answer comes from a byte string: for
// each request, one byte picks the outcome (done at once, an error, or left
// pending) and the following bytes fill the output buffer. When the bytes
// run out, every request fails, so the engine must come to an end.
#include "hl/driver/DeviceDriver.h"

#include <cstdint>
#include <mutex>
#include <span>

namespace Lumo::Fuzz {

class FuzzedDriver : public Lhl2::DeviceDriver {
public:
    static constexpr const char* kPath =
        "fuzz#vid_3a7c&pid_0142&rev_0000#1#{7224fc92-a684-40ca-968b-6062d2713cb3}";

    explicit FuzzedDriver(std::span<const std::uint8_t> answers) : m_answers(answers) {}

    std::string name() const override { return "fuzz"; }
    std::vector<std::string> interfacePaths(const GP::Guid& interfaceClass) override;
    std::unique_ptr<Lhl2::DriverHandle> open(const std::string& path,
                                             std::uint32_t& error) override;

    // The next answer byte, or nothing when they are used up.
    bool next(std::uint8_t& byte);

private:
    std::mutex m_lock;
    std::span<const std::uint8_t> m_answers;
    std::size_t m_at = 0;
};

} // namespace Lumo::Fuzz
