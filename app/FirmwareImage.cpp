/*
 * Builds a firmware image over given bytes and has it check itself once, at construction. builtIn
 * makes one image on first use, from the span between the two linked symbols and the release, size
 * and CRC32 in the generated record. The constructor passes the release, plus the record's size
 * and CRC when a record is present, to FirmwareImageCheck. description reports the outcome of that
 * check.
 */
#include "FirmwareImage.h"

#include "vq4_firmware_record.h"

#include <cstdio>

extern "C" const std::uint8_t vq4_firmware_image[];
extern "C" const std::uint8_t vq4_firmware_image_end[];

namespace Lumo {

const FirmwareImage& FirmwareImage::builtIn() {
    // A function-local static, so the image and its check are built once, on the first call.
    static const FirmwareImage image(
        {vq4_firmware_image, static_cast<std::size_t>(vq4_firmware_image_end - vq4_firmware_image)},
        VQ4_FIRMWARE_RELEASE, tRecord{VQ4_FIRMWARE_SIZE, VQ4_FIRMWARE_CRC32});
    return image;
}

namespace {

// Without a record, size and crc32 keep their tStated defaults, so only the release is stated to
// the check.
Lhl2::FirmwareImageCheck::tStated stated(std::uint16_t release,
                                         const std::optional<FirmwareImage::tRecord>& record) {
    Lhl2::FirmwareImageCheck::tStated s;
    s.release = release;
    if (record) {
        s.size = record->size;
        s.crc32 = record->crc32;
    }
    return s;
}

} // namespace

FirmwareImage::FirmwareImage(std::span<const std::uint8_t> bytes, std::uint16_t releaseNumber,
                             std::optional<tRecord> record)
    : m_bytes(bytes), m_release(releaseNumber), m_record(record),
      m_check(Lhl2::FirmwareImageCheck::run(bytes, stated(releaseNumber, record))) {}

// The release is split as in revisions, so 0x0027 prints as 0.2.7.
std::string FirmwareImage::description() const {
    char text[512];
    const unsigned r = m_release;
    if (!passedChecks())
        std::snprintf(text, sizeof text,
                      "a firmware image of %u.%u.%u (%zu bytes) that failed its checks and is "
                      "never written: %s",
                      r >> 8, (r >> 4) & 0xF, r & 0xF, size(), problem().c_str());
    else if (isTestImage())
        std::snprintf(text, sizeof text,
                      "a generated test image of %u.%u.%u (%zu bytes) for the virtual controller "
                      "only; build with -DVQ4_FIRMWARE_IMAGE=FILE to carry the controller's "
                      "firmware",
                      r >> 8, (r >> 4) & 0xF, r & 0xF, size());
    else
        std::snprintf(text, sizeof text, "controller firmware %u.%u.%u (%zu bytes)", r >> 8,
                      (r >> 4) & 0xF, r & 0xF, size());
    return text;
}

} // namespace Lumo
