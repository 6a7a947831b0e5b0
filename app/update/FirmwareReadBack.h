#pragma once
// What the program does with a controller's firmware read back through DFU
// 1.1 UPLOAD (DfuUpload), with the controller in DFU mode: keeping the
// installed firmware before an update replaces it, and checking byte for
// byte what an update wrote.
#include "hl/DFUDevice.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Lumo {

class FirmwareReadBack {
public:
    // The most an upload may bring: the controller's flash.
    static const std::size_t kLimit;

    // Reads the firmware; false and why ("the controller's firmware could
    // not be read back (...)") when it could not.
    static bool read(Lhl2::DFUDevice& device, std::vector<std::uint8_t>& firmware,
                     std::string& problem);
    // Reads the firmware to keep as a backup: checkedImageOf what it gives,
    // and read a second time to be sure the flash reads back steadily (the
    // two reads must be the same). release: see checkedImageOf. False and
    // why ("the controller's firmware could not be read back (...)", "the
    // firmware read back ... failed the image checks: ...", "two reads of
    // ... differ ...").
    static bool readInstalled(Lhl2::DFUDevice& device, std::uint16_t knownRelease,
                              std::vector<std::uint8_t>& firmware, std::uint16_t& release,
                              std::string& problem);
    // The firmware image that bytes read back start with. A controller may
    // give back its whole flash: the image, then erased bytes. When the
    // bytes start with a valid image that carries an information block, it
    // is the length the block states; otherwise (no block, or one its bytes
    // do not bear out) nothing tells where the image ends, and it is all of
    // them.
    static std::span<const std::uint8_t> imageOf(std::span<const std::uint8_t> bytes);
    // imageOf the bytes when it passes the checks every firmware image
    // passes before it is written (Lhl2::FirmwareImageCheck), and its
    // release: its information block's, else known (the release the
    // controller reported before it was switched into DFU mode;
    // FirmwareBackup::kUnknownRelease if none). Nothing and why otherwise.
    static std::optional<std::span<const std::uint8_t>>
    checkedImageOf(std::span<const std::uint8_t> bytes, std::uint16_t known, std::uint16_t& release,
                   std::string& problem);
    // Reads the firmware (readInstalled) and keeps it in the folder
    // (FirmwareBackup::keep); the backup's path, or empty and why.
    static std::string backUp(Lhl2::DFUDevice& device, const std::string& folder,
                              const std::string& serial, std::uint16_t knownRelease,
                              std::string& problem);
    // Whether the controller's flash now starts with image (it may hold
    // more: the rest of its flash); false and why: where it differs, or
    // that it could not be read back.
    static bool verify(Lhl2::DFUDevice& device, std::span<const std::uint8_t> image,
                       std::string& problem);
};

} // namespace Lumo
