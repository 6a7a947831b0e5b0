#include "update/FirmwareReadBack.h"

#include "hl/DfuUpload.h"
#include "hl/FirmwareImageLayout.h"
#include "update/FirmwareBackup.h"

#include <algorithm>

namespace Lumo {

const std::size_t FirmwareReadBack::kLimit = Lhl2::FirmwareImageLayout::kFlashSize;

bool FirmwareReadBack::read(Lhl2::DFUDevice& device, std::vector<std::uint8_t>& firmware,
                            std::string& problem) {
    const auto result = Lhl2::DfuUpload::run(device, kLimit, firmware);
    if (result == Lhl2::DfuUpload::eDone)
        return true;
    problem = std::string("the controller's firmware could not be read back (upload ") +
              Lhl2::DfuUpload::describe(result) + ")";
    return false;
}

bool FirmwareReadBack::readInstalled(Lhl2::DFUDevice& device, std::vector<std::uint8_t>& firmware,
                                     std::string& problem) {
    if (!read(device, firmware, problem))
        return false;
    firmware.resize(imageOf(firmware).size());
    return true;
}

std::span<const std::uint8_t> FirmwareReadBack::imageOf(std::span<const std::uint8_t> bytes) {
    using Lhl2::FirmwareImageLayout;
    const auto info = FirmwareImageLayout::readInfoBlock(bytes);
    if (!info || info->length > bytes.size())
        return bytes;
    // A length too short to hold the block itself leaves an "image" without
    // one, which validate would take on its vector table alone.
    const auto image = bytes.first(info->length);
    const auto valid = FirmwareImageLayout::validate(image);
    return valid && valid->hasInfoBlock ? image : bytes;
}

std::uint16_t FirmwareReadBack::releaseOf(std::span<const std::uint8_t> firmware,
                                          std::uint16_t known) {
    if (const auto info = Lhl2::FirmwareImageLayout::readInfoBlock(firmware))
        return info->releaseNumber;
    return known;
}

std::string FirmwareReadBack::backUp(Lhl2::DFUDevice& device, const std::string& folder,
                                     const std::string& serial, std::uint16_t knownRelease,
                                     std::string& problem) {
    std::vector<std::uint8_t> firmware;
    if (!readInstalled(device, firmware, problem))
        return {};
    return FirmwareBackup::keep(folder, serial, releaseOf(firmware, knownRelease), firmware,
                                problem);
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
    problem = same == flash.size()
                  ? "the controller gave back " + std::to_string(flash.size()) + " of the " +
                        std::to_string(image.size()) + " bytes written"
                  : "the controller's flash differs from the firmware written at byte " +
                        std::to_string(same);
    return false;
}

} // namespace Lumo
