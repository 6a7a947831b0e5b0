#pragma once
// The USB DFU 1.1 protocol towards the controller, through its driver's DFU
// requests: the DFU capabilities read when a channel opens, DETACH (with the
// host's USB reset that a controller without bitWillDetach waits for),
// finding the controller again in DFU mode, the block-by-block download with
// status polling, manifestation (polling a tolerant controller; following a
// controller that is not tolerant until it reboots, resetting it when it
// waits for the host's reset, and finding it back), ABORT and reset.
//
// The controller's answers are taken strictly: a status or state answer of
// the wrong length fails, and so does a state DFU 1.1 does not allow at that
// point. Every wait is bounded: a busy block, the whole block transfer, the
// polls during manifestation and the search for the rebooted controller.
#include "hl/USBDevice.h"
#include "hl/driver/IoControlCodes.h"

#include <array>
#include <atomic>
#include <boost/endian/conversion.hpp>
#include <chrono>
#include <cstdint>

namespace Lumo::Lhl2 {

class DFUDevice : public USBDevice {
public:
    // The DFU interface protocol the driver reports.
    enum eDfuMode : std::uint8_t {
        eModeNone = 0,    // no DFU interface, or nothing read yet
        eModeRuntime = 1, // the controller runs its application firmware
        eModeDfu = 2,     // its DFU boot loader runs
    };

    // The 6-byte GET_STATUS answer, also the download's status output.
    struct tStatus {
        std::uint8_t bStatus = 0;
        std::uint8_t bwPollTimeout[3] = {};
        std::uint8_t bState = 0;
        std::uint8_t iString = 0;

        std::uint32_t pollTimeout() const {
            return std::uint32_t(bwPollTimeout[2]) << 16 |
                   boost::endian::load_little_u16(bwPollTimeout);
        }
    };
    static_assert(sizeof(tStatus) == 6);

    // Verdicts the download writes into bStatus (DFU 1.1 status numbers).
    // A failed download always leaves a status that is not 0.
    static constexpr std::uint8_t kNoData = 1;       // errTARGET
    static constexpr std::uint8_t kNotInDfuMode = 3; // errWRITE
    static constexpr std::uint8_t kFailed = 14;      // errUNKNOWN

    static constexpr std::uint32_t kMaxTransferSize = 8191;
    // The host waits the bwPollTimeout the controller asks for (erasing a
    // flash sector takes seconds), within these bounds. A block whose
    // dfuDNBUSY waits would add up to more than kMaxBusyPerBlock fails, before
    // a wait that would pass the bound begins; so do the status polls of one
    // manifestation.
    static constexpr std::chrono::milliseconds kMaxBusyPerBlock{60000};
    // The controller may keep the blocks of one download busy this long in
    // all, however many blocks there are (every request has its own limit).
    static constexpr std::chrono::milliseconds kMaxBusyPerDownload{600000};
    // A rebooting controller is searched for every kRebootSearchInterval; it
    // has wDetachTimeOut milliseconds after the first search to come back.
    static constexpr std::chrono::milliseconds kRebootSearchInterval{10000};

    DFUDevice() = default;

    eDfuMode dfuMode() const { return eDfuMode(m_dfuMode); }
    std::uint8_t attributes() const { return m_attributes; }
    std::uint16_t detachTimeout() const { return m_detachTimeout; }
    std::uint16_t transferSize() const { return m_transferSize; }
    std::uint8_t extraInfo() const { return m_extraInfo; }
    bool isManifestationTolerant() const;
    bool willDetach() const;
    bool canUpload() const;
    // Whether a download can use the transfer size the functional descriptor
    // gives: 1 to kMaxTransferSize. In runtime mode a runtime descriptor's
    // 0 gives none, and only a size above the limit is refused, so that a
    // controller whose blocks would be refused is never detached for nothing.
    bool transferSizeSupported() const;

    void refreshDfuInfo();
    // DETACH; a controller without bitWillDetach then gets the USB reset it
    // waits for.
    bool detach();
    bool abort();
    // GET_STATUS / GET_STATE; an answer of any other length than 6 bytes /
    // 1 byte fails like a failed request and leaves the output unchanged.
    bool getStatus(tStatus& status);
    bool getState(std::uint8_t& state);
    bool resetDevice();
    bool download(const std::uint8_t* data, std::uint32_t size, tStatus& status);
    // One DFU_UPLOAD request (DfuUpload runs the whole upload): block number,
    // up to size bytes into data; bytes: how many the controller sent.
    bool uploadBlock(std::uint16_t number, std::uint8_t* data, std::uint16_t size,
                     std::uint32_t& bytes);
    bool waitForDfuDevice();

    // Data bytes the controller has acknowledged in the current download.
    std::uint32_t confirmedBytes() const { return m_confirmed.load(std::memory_order_acquire); }
    // Starts the count of a new download at 0 before the download itself
    // begins: the same object opens one controller after another, and a
    // count read while the next update is getting ready (saving the
    // installed firmware first, say) must not be the last controller's.
    void clearConfirmedBytes() { m_confirmed.store(0, std::memory_order_release); }
    // Whether the current download reached manifestation: every data block
    // was acknowledged and the controller took the zero-length block that
    // ends the data. From then on the flash holds the whole image, whatever
    // becomes of the rest of the manifestation.
    bool manifestationBegan() const { return m_manifesting.load(std::memory_order_acquire); }

protected:
    void onOpened() override { refreshDfuInfo(); }

private:
    // Where the manifestation phase stands, beyond the DFU states.
    struct tManifestation;

    // What a status loop accepts: after a data block only dfuDNBUSY (poll
    // again) and dfuDNLOAD-IDLE; after the zero-length block the
    // manifestation states.
    enum eLoop { eAfterDataBlock, eAfterEndOfData };

    bool send(std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
              std::uint32_t outputSize, std::uint32_t* bytes = nullptr);
    bool ask(std::uint32_t code, const char* name, void* answer, std::uint32_t size);
    bool sendReset();
    bool sendBlock(std::uint16_t number, const std::uint8_t* data, std::uint16_t length);
    bool downloadBlocks(const std::uint8_t* data, std::uint32_t size, tStatus& status);
    bool blockStep(std::uint16_t number, const std::uint8_t* data, std::uint16_t length,
                   tStatus& status);
    bool statusLoop(tStatus& status, eLoop loop);
    bool manifest(tStatus& status);
    void manifestSync(tManifestation& m, tStatus& status);
    void pollTolerant(tManifestation& m, tStatus& status);
    void pollRebooting(tManifestation& m, tStatus& status);
    void searchRebooted(tManifestation& m, tStatus& status);
    void onRebootArrival(const std::string& path, tManifestation& m);

    std::uint8_t m_dfuMode = eModeNone;
    std::uint8_t m_attributes = 0;
    std::uint16_t m_detachTimeout = 0;
    std::uint16_t m_transferSize = 0;
    std::uint8_t m_extraInfo = 0;
    std::atomic<std::uint32_t> m_confirmed{0};
    std::atomic<bool> m_manifesting{false};
    std::chrono::milliseconds m_downloadBusy{0}; // dfuDNBUSY waits of this download
    // The one request buffer of every block. Its data bytes start 4 bytes in
    // (after the block number and length); the buffer is placed so that they
    // start on a 64-byte boundary, where copying a block in is several times
    // faster than into a misaligned destination.
    static constexpr std::size_t kBlockLead = 64 - IoControl::kDownloadHeaderSize;
    std::uint8_t* block() { return m_blockStorage.data() + kBlockLead; }
    static constexpr std::size_t kBlockStorageSize = kBlockLead + IoControl::kDownloadBlockSize;
    alignas(64) std::array<std::uint8_t, kBlockStorageSize> m_blockStorage{};
};

} // namespace Lumo::Lhl2
