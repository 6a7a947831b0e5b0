/*
 * Reads a controller's firmware back through DFU upload, either to keep it or to compare it with
 * what was written. readInstalled reads twice, trims the first read to its image and holds it to
 * the image checks, and accepts it only when both reads match. backUp passes that image to
 * FirmwareBackup::keep. verify reads once and asks only that the flash begin with the written
 * image.
 */
#include "update/FirmwareReadBack.h"

#include "hl/DfuUpload.h"
#include "hl/FirmwareImageCheck.h"
#include "hl/FirmwareImageLayout.h"
#include "update/FirmwareBackup.h"

#include <algorithm>

namespace Lumo {

const std::size_t FirmwareReadBack::kLimit = Lhl2::FirmwareImageLayout::kFlashSize;

bool FirmwareReadBack::read(Lhl2::DFUDevice& device, std::vector<std::uint8_t>& firmware,
                            std::string& problem) {
    // The upload is capped at the flash size, so a controller that sends its whole flash still
    // fits.
    const auto result = Lhl2::DfuUpload::run(device, kLimit, firmware);
    if (result == Lhl2::DfuUpload::eDone)
        return true;
    problem = std::string("the controller's firmware could not be read back (upload ") +
              Lhl2::DfuUpload::describe(result) + ")";
    return false;
}

bool FirmwareReadBack::readInstalled(Lhl2::DFUDevice& device, std::uint16_t knownRelease,
                                     std::vector<std::uint8_t>& firmware, std::uint16_t& release,
                                     std::string& problem) {
    std::vector<std::uint8_t> first, second;
    if (!read(device, first, problem))
        return false;
    // The checks come before the second read, so an image that fails them costs no second upload.
    const auto image = checkedImageOf(first, knownRelease, release, problem);
    if (!image || !read(device, second, problem))
        return false;
    // The whole reads are compared, trailing erased bytes included, not just the image.
    if (second != first) {
        const std::size_t at = std::size_t(
            std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first -
            first.begin());
        // A mismatch at the shorter length means one read is a prefix of the other: reads of 1024
        // and 1000 bytes give the size message.
        problem =
            at == std::min(first.size(), second.size())
                ? "two reads of the controller's firmware gave " + std::to_string(first.size()) +
                      " and " + std::to_string(second.size()) + " bytes"
                : "two reads of the controller's firmware differ at byte " + std::to_string(at);
        problem += ": its flash does not read back steadily";
        return false;
    }
    // Only the image is kept, not the erased bytes after it.
    firmware.assign(image->begin(), image->end());
    return true;
}

std::span<const std::uint8_t> FirmwareReadBack::imageOf(std::span<const std::uint8_t> bytes) {
    using Lhl2::FirmwareImageLayout;
    const auto info = FirmwareImageLayout::readInfoBlock(bytes);
    // Without a block, or with a stated length beyond the bytes read, nothing marks the end, so
    // all bytes count.
    if (!info || info->length > bytes.size())
        return bytes;
    // A length too short to hold the block itself leaves an "image" without
    // one, which validate would take on its vector table alone.
    const auto image = bytes.first(info->length);
    const auto valid = FirmwareImageLayout::validate(image);
    return valid && valid->hasInfoBlock ? image : bytes;
}

std::optional<std::span<const std::uint8_t>>
FirmwareReadBack::checkedImageOf(std::span<const std::uint8_t> bytes, std::uint16_t known,
                                 std::uint16_t& release, std::string& problem) {
    const auto image = imageOf(bytes);
    const auto check = Lhl2::FirmwareImageCheck::run(image);
    if (!check.passed()) {
        problem = "the firmware read back from the controller failed the image checks: " +
                  check.message();
        return std::nullopt;
    }
    // A block's release wins over the one reported before DFU mode.
    release = check.info().hasInfoBlock ? check.info().releaseNumber : known;
    return image;
}

std::string FirmwareReadBack::backUp(Lhl2::DFUDevice& device, const std::string& folder,
                                     const std::string& serial, std::uint16_t knownRelease,
                                     std::string& problem) {
    std::vector<std::uint8_t> firmware;
    std::uint16_t release = knownRelease;
    if (!readInstalled(device, knownRelease, firmware, release, problem))
        return {};
    return FirmwareBackup::keep(folder, serial, release, firmware, problem);
}

bool FirmwareReadBack::verify(Lhl2::DFUDevice& device, std::span<const std::uint8_t> image,
                              std::string& problem) {
    std::vector<std::uint8_t> flash;
    if (!read(device, flash, problem))
        return false;
    const std::size_t same =
        std::size_t(std::mismatch(image.begin(), image.end(), flash.begin(), flash.end()).first -
                    image.begin());
    if (same == image.size())
        return true;
    // Here the flash ran out first: a 4096-byte image against 3000 matching bytes gives "3000 of
    // the 4096 bytes written". A longer flash that matches the image returns true above.
    problem = same == flash.size()
                  ? "the controller gave back " + std::to_string(flash.size()) + " of the " +
                        std::to_string(image.size()) + " bytes written"
                  : "the controller's flash differs from the firmware written at byte " +
                        std::to_string(same);
    return false;
}

} // namespace Lumo
