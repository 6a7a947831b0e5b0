#pragma once
// How a virtual controller looks and behaves, and the faults it can show.
// Delays are in unscaled milliseconds; the controller applies the time scale.
#include "hl/driver/UsbSetupPacket.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Lumo::Lhl2 {

struct VirtualControllerFaults {
    bool refuseDetach = false; // DETACH is stalled
    // ... and then it comes back in DFU mode all the same, as a controller
    // that the user power-cycled into its update mode does.
    bool dfuAfterRefusedDetach = false;
    bool noReappearance = false;                     // after DETACH it never comes back in DFU mode
    std::optional<std::uint32_t> errorStatusAtBlock; // GET_STATUS after block k: dfuERROR
    std::uint8_t errorStatus = Dfu::kErrWrite;       // ... with this status
    std::optional<std::uint32_t> pendingAtBlock;     // DNLOAD k never completes (until cancelled)
    std::optional<std::uint32_t> disconnectAtBlock;  // unplugged during DNLOAD k (k = the number
                                                     // of data blocks: the zero-length one)
    // The first GET_STATUS or GET_STATE answer after DNLOAD k (k as above)
    // carries only its first shortAnswerBytes bytes; the request itself
    // takes its course (a status request still moves the state on).
    std::optional<std::uint32_t> shortAnswerAtBlock;
    std::uint8_t shortAnswerBytes = 0;
    // Takes data block k for the end of the image: after it, it goes into
    // manifestation (dfuMANIFEST-SYNC) as after the zero-length block, and
    // reports the manifestation states from then on.
    std::optional<std::uint32_t> manifestAfterBlock;
    bool stuckInManifest = false;     // stays in dfuMANIFEST (tolerant) / never reboots
    bool manifestSyncForever = false; // tolerant: keeps going back to dfuMANIFEST-SYNC
    bool stuckBusy = false;           // stays in dfuDNBUSY after the first block
    bool getStateFails = false;       // GET_STATE is stalled
    bool noReturnAfterReboot = false; // leaves the bus for good when it reboots out of DFU mode
    // The image it manifested does not start: it comes back from the reboot
    // in DFU mode, its boot loader reporting bootLoaderRelease.
    bool firmwareDoesNotStart = false;
    std::optional<std::uint16_t> returnRevision; // comes back reporting this release
    // Uploads (with kCanUpload): UPLOAD k is stalled / it is unplugged
    // during UPLOAD k (k counts the upload's requests from 0).
    std::optional<std::uint32_t> stallAtUploadBlock;
    std::optional<std::uint32_t> disconnectAtUploadBlock;
    // From its n-th upload on (counted from 1 over its whole life; 0:
    // never), every block it sends has its last byte changed, as a flash
    // that reads back other bytes than it holds: 1, every upload; 2, a
    // flash whose reads are not steady; 3, one whose written cells go bad
    // after two uploads (the firmware it ran reads back right, what was
    // written in its place does not).
    std::uint32_t uploadsOtherBytesFrom = 0;
    // An upload gives back the whole flash (the image, then the erased
    // bytes after it), as controllers do that know no image length.
    bool uploadsWholeFlash = false;
};

// By default the VELTRO Q4 the program updates, as its descriptors give it.
struct VirtualControllerSettings {
    std::uint16_t vendorId = 0x3A7C;
    std::uint16_t productId = 0x0140;         // normal mode; DFU mode is + 2
    std::uint16_t releaseNumber = 0x0026;     // of the firmware it runs at start
    std::uint16_t bootLoaderRelease = 0x0000; // bcdDevice in DFU mode: no firmware to report
    // What it reports after running an image without the information block
    // that carries a release (the controller's own firmware).
    std::uint16_t foreignImageRelease = 0x0027;
    std::string manufacturer = "Lumo Works";
    std::string product = "VELTRO Q4";
    std::string serialNumber = "VQ4-0001234";
    std::string location = "port1";
    bool startInDfuMode = false;
    // Not on the bus at start: whoever sets the controller up leaves out
    // its plug() (a front end simulating "no controller connected").
    bool startUnplugged = false;
    bool hasHidInterface = true;

    // Without kWillDetach, DETACH leaves it waiting (appDETACH) for the
    // host's USB reset, which must come within detachTimeout ms (scaled, but
    // never under the time a request takes); after that it goes back to
    // appIDLE and a reset merely restarts the application.
    // | kManifestationTolerant, | kCanUpload
    std::uint8_t attributes = Dfu::kCanDownload | Dfu::kWillDetach;
    // Not manifestation tolerant: after manifesting it reboots by itself
    // (false), or waits in dfuMANIFEST-WAIT-RESET for the host's USB reset
    // (true).
    bool manifestWaitsForReset = false;
    std::uint16_t detachTimeout = 1000;
    std::uint16_t runtimeTransferSize = 1024;
    std::uint16_t dfuTransferSize = 1024; // 0 and 8192 are faults the host must refuse
    std::uint32_t pollTimeoutMs = 5;      // bwPollTimeout reported in dfuDNBUSY
    std::uint32_t busyPollsPerBlock = 1;  // GET_STATUS answers in dfuDNBUSY per block
    std::uint32_t manifestPolls = 1;      // GET_STATUS answers in dfuMANIFEST
    std::size_t flashSize = 256 * 1024;
    // The firmware its flash holds at start: an image of releaseNumber of
    // this size (what an upload gives back before any download).
    std::size_t installedImageSize = 16 * 1024;
    // Benchmarks that measure only the host turn the image's CRC check off
    // (the vector table and information block are still checked).
    bool checkImageCrc = true;

    std::chrono::milliseconds detachDelay{20};          // DETACH until it leaves the bus
    std::chrono::milliseconds reenumerationDelay{1000}; // off the bus until back in DFU mode
    std::chrono::milliseconds rebootDelay{1500};        // reboot until back in runtime mode
    std::chrono::milliseconds requestLatency{0};        // 0: requests complete at once
    std::chrono::milliseconds uploadLatency{0};         // of each UPLOAD (a slow flash read)

    VirtualControllerFaults faults;
};

} // namespace Lumo::Lhl2
