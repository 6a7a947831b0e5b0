#pragma once
// What the program does with a controller's firmware read back through DFU
// 1.1 UPLOAD (DfuUpload), with the controller in DFU mode: keeping the
// installed firmware before an update replaces it, and checking byte for
// byte what an update wrote.
#include "hl/DFUDevice.h"

#include <cstdint>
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
    // Reads the firmware to keep as a backup: what read gives, cut to
    // imageOf it, so that the backup is a firmware file that restores.
    static bool readInstalled(Lhl2::DFUDevice& device, std::vector<std::uint8_t>& firmware,
                              std::string& problem);
    // The firmware image that bytes read back start with. A controller may
    // give back its whole flash: the image, then erased bytes. When the
    // bytes start with a valid image that carries an information block, it
    // is the length the block states; otherwise (no block, or one its bytes
    // do not bear out) nothing tells where the image ends, and it is all of
    // them.
    static std::span<const std::uint8_t> imageOf(std::span<const std::uint8_t> bytes);
    // The release firmware read back carries: its information block's,
    // else known (the release the controller reported before it was
    // switched into DFU mode; FirmwareBackup::kUnknownRelease if none).
    static std::uint16_t releaseOf(std::span<const std::uint8_t> firmware, std::uint16_t known);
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
