#pragma once
// The DFU-mode function of the virtual controller: the DFU 1.1 download state
// machine (dfuIDLE, dfuDNLOAD-SYNC, dfuDNBUSY, dfuDNLOAD-IDLE,
// dfuMANIFEST-SYNC, dfuMANIFEST, dfuMANIFEST-WAIT-RESET, dfuERROR) with
// block-number checks, a flash buffer and validation of the manifested image,
// and, for a controller with bitCanUpload, the upload of the firmware the
// flash holds (dfuUPLOAD-IDLE between full blocks, a short block at the end).
#include "hl/FirmwareImageLayout.h"
#include "hl/driver/virtual/VirtualControllerSettings.h"

#include <vector>

namespace Lumo::Lhl2 {

class VirtualDfuFunction {
public:
    enum eOutcome { eAck, eStall, ePending, eDisconnect };
    // What the controller must do after a request.
    enum eEffect { eNoEffect, eRebootNow };

    explicit VirtualDfuFunction(const VirtualControllerSettings& settings);

    // A DFU class request in DFU mode. bytes: device-to-host bytes returned.
    eOutcome request(const UsbSetupPacket& setup, const std::uint8_t* out, std::uint8_t* in,
                     std::uint32_t& bytes, eEffect& effect);
    // A fresh start of the boot loader (after a reset or re-enumeration).
    void restart();

    std::uint8_t state() const { return m_state; }
    std::uint8_t status() const { return m_status; }
    const std::vector<std::uint8_t>& flash() const { return m_flash; }
    std::size_t imageLength() const { return m_written; }
    std::uint32_t blocksReceived() const { return m_blocks; }
    std::uint32_t uploadRequests() const { return m_uploadBlock; }
    // Every DNLOAD request seen: (wBlockNum, wLength).
    const std::vector<std::pair<std::uint16_t, std::uint16_t>>& downloadLog() const {
        return m_log;
    }
    // The image that was manifested successfully, if any.
    const std::optional<FirmwareImageInfo>& manifested() const { return m_manifested; }
    // Whether the flash holds a complete, valid application.
    bool applicationValid() const { return m_applicationValid; }

private:
    eOutcome download(const UsbSetupPacket& setup, const std::uint8_t* data);
    eOutcome upload(const UsbSetupPacket& setup, std::uint8_t* in, std::uint32_t& bytes);
    eOutcome getStatus(std::uint8_t* in, std::uint32_t& bytes, eEffect& effect);
    void fail(std::uint8_t status);
    // How many bytes of a full answer the host gets (a fault may cut one).
    std::uint32_t answerLength(std::uint32_t full);
    void finishManifestation();

    const VirtualControllerSettings& m_settings;
    std::uint8_t m_state = Dfu::kDfuIdle;
    std::uint8_t m_status = Dfu::kOk;
    std::vector<std::uint8_t> m_flash;
    std::size_t m_written = 0;
    std::uint32_t m_blocks = 0;        // data blocks accepted since the download began
    std::uint32_t m_expectedBlock = 0; // wBlockNum of the next data block
    std::uint32_t m_uploadBlock = 0;   // requests of the upload under way
    std::size_t m_uploaded = 0;        // bytes it has sent
    std::uint32_t m_uploads = 0;       // uploads begun since it was made
    std::uint32_t m_busyLeft = 0;
    std::uint32_t m_manifestLeft = 0;
    bool m_downloading = false;
    bool m_shortAnswerDue = false;
    bool m_applicationValid = true;
    std::optional<FirmwareImageInfo> m_manifested;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_log;
};

} // namespace Lumo::Lhl2
