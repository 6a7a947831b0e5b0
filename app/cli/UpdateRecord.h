#pragma once
// What one command of vq4-update found and decided, as data: the controller
// it took, the firmware image, whether an update is available, how the
// command ended and every sentence it had for the user. The commands fill
// it; the text view and the JSON view are both written from it, so they
// cannot tell different stories.
//
// list and update --all are of every controller: their record keeps one
// ControllerRecord for each, and the fields of one controller stay empty.
#include "cli/ControllerRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {
class FirmwareImage;
class FirmwareFile;
} // namespace Lumo

namespace Lumo::Cli {

struct UpdateRecord {
    enum eCommand { eNone, eList, eInfo, eUpdate, eCheck, eBackup };
    enum eLevel { eInfoLevel, eWarning, eError };

    struct tController {
        std::string product; // as the device gives it, not escaped
        std::string serialNumber;
        bool dfuMode = false; // found in DFU mode: its boot loader answered
        // The installed release ("0.2.6"); none in DFU mode.
        std::optional<std::string> installedRelease;
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
    };

    struct tImage {
        std::string release; // "0.2.7"
        std::size_t size = 0;
        std::uint32_t crc32 = 0; // of the whole image
        bool testImage = false;
        bool passedChecks = false;
        std::string problem; // why it failed its checks
        std::string origin;  // FirmwareOrigin's kind: "built_in", "maker_signed", ...
        std::string originText;
        bool needsPermission = false; // a real controller gets it only with --allow-unsigned
        std::string description;
        // Of a file, as check reads it; none otherwise.
        std::optional<std::string> format;            // "dfu" or "raw"
        std::optional<std::string> formatText;        // ".dfu file (DFU 1.1 suffix, ...)"
        std::optional<std::string> releaseSource;     // "info_block", "suffix" or "given"
        std::optional<std::string> releaseSourceText; // "its information block", ...

        static tImage of(const FirmwareImage& image);
        // With the format and where the release came from.
        static tImage of(const FirmwareFile& file);
    };

    struct tMessage {
        eLevel level = eInfoLevel;
        std::string text; // as shown, control characters of device strings escaped
    };

    eCommand command = eNone;
    std::optional<std::string> firmwareFile; // the file the user gave
    std::optional<tController> controller;
    std::optional<tImage> image;
    std::optional<bool> updateAvailable;
    // The controller's release when it came back after an update.
    std::optional<std::string> releaseAfterUpdate;
    // Bytes the controller acknowledged, once a download has started.
    std::optional<std::uint32_t> downloadedBytes;
    // The .dfu file the controller's firmware was saved to (a backup on
    // request, or the one kept before an update), and whether what was
    // written was read back and found the same (none: not read back).
    std::optional<std::string> backupFile;
    std::optional<bool> verified;
    // The serial numbers of the connected controllers when none was chosen.
    std::vector<std::string> severalControllers;
    std::optional<std::string> inUseBy;     // "another program (process N)"
    std::optional<std::string> lockProblem; // why the controller could not be locked
    std::optional<std::string> usbFailure;  // why USB could not be searched
    std::vector<tMessage> messages;
    int exitCode = 0;
    // list and update --all: every connected controller, by serial number.
    bool everyController = false;
    std::vector<ControllerRecord> controllers;

    static const char* commandName(eCommand command);
    static const char* levelName(eLevel level);
};

} // namespace Lumo::Cli
