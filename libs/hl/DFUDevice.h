#pragma once
// The USB DFU 1.1 protocol towards the controller, through its driver's DFU
// requests: the DFU capabilities read when a channel opens, DETACH, finding
// the controller again in DFU mode, the block-by-block download with status
// polling, manifestation (polling a tolerant controller, or waiting for a
// rebooting one to come back), ABORT and reset.
#include "hl/USBDevice.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Lumo::Lhl2 {

class DFUDevice : public USBDevice {
public:
    // The 6-byte GET_STATUS answer, also the download's status output.
    struct tStatus {
        std::uint8_t bStatus = 0;
        std::uint8_t bwPollTimeout[3] = {};
        std::uint8_t bState = 0;
        std::uint8_t iString = 0;

        std::uint32_t pollTimeout() const {
            return std::uint32_t(bwPollTimeout[2]) << 16 |
                   std::uint32_t(bwPollTimeout[0] | bwPollTimeout[1] << 8);
        }
    };
    static_assert(sizeof(tStatus) == 6);

    // Verdicts the download writes into bStatus (DFU 1.1 status numbers).
    static constexpr std::uint8_t kNoData = 1;       // errTARGET
    static constexpr std::uint8_t kNotInDfuMode = 3; // errWRITE
    static constexpr std::uint8_t kFailed = 14;      // errUNKNOWN

    static constexpr std::uint32_t kMaxTransferSize = 8191;
    // A controller that stays busy or manifesting longer than this fails
    // (an unbounded wait would hang the updater).
    static constexpr std::uint32_t kMaxBusyMs = 60000;

    DFUDevice() = default;

    std::uint8_t dfuMode() const { return m_dfuMode; }
    std::uint8_t attributes() const { return m_attributes; }
    std::uint16_t detachTimeout() const { return m_detachTimeout; }
    std::uint16_t transferSize() const { return m_transferSize; }
    std::uint8_t extraInfo() const { return m_extraInfo; }
    bool isManifestationTolerant() const { return (m_attributes & 4) != 0; }

    void refreshDfuInfo();
    bool detach();
    bool abort();
    bool getStatus(tStatus& status);
    bool resetDevice();
    bool download(const std::uint8_t* data, std::uint32_t size, tStatus& status);
    bool waitForDfuDevice();

    // Data bytes the controller has acknowledged in the current download.
    std::uint32_t confirmedBytes() const { return m_confirmed.load(std::memory_order_acquire); }

protected:
    void onOpened() override { refreshDfuInfo(); }

private:
    bool send(std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
              std::uint32_t outputSize, std::uint32_t* bytes = nullptr);
    bool sendBlock(std::uint16_t number, const std::uint8_t* data, std::uint16_t length);
    bool blockStep(std::uint16_t number, const std::uint8_t* data, std::uint16_t length,
                   tStatus& status);
    bool statusLoop(tStatus& status);
    bool manifest(tStatus& status);
    bool manifestStep(std::uint8_t& state, tStatus& status, std::uint32_t& elapsed);
    void onRebootArrival(const std::string& path, std::uint8_t& state);

    std::uint8_t m_dfuMode = 0;
    std::uint8_t m_attributes = 0;
    std::uint16_t m_detachTimeout = 0;
    std::uint16_t m_transferSize = 0;
    std::uint8_t m_extraInfo = 0;
    std::atomic<std::uint32_t> m_confirmed{0};
    std::array<std::uint8_t, 8196> m_block{};
};

} // namespace Lumo::Lhl2
