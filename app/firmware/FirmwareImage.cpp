/*
 * Defines the built-in image and how any image is checked and described. Each constructor stores
 * the span without copying the bytes and settles m_check once: the first runs
 * Lhl2::FirmwareImageCheck over the bytes, and the second reuses a caller's earlier check with the
 * release applied. passedChecks(), problem() and isTestImage() read that stored result, and
 * description() turns it into one line for users.
 */
#include "firmware/FirmwareImage.h"

#include "gp/Utf.h"
#include "vq4_firmware_record.h"

#include <cstdio>
#include <cstring>

// The image's length is the distance from the first symbol to the second.
extern "C" const std::uint8_t vq4_firmware_image[];
extern "C" const std::uint8_t vq4_firmware_image_end[];

namespace Lumo {

const FirmwareImage& FirmwareImage::builtIn() {
    // A function-local static, so it is made and checked once, on the first call, against the
    // release, size and CRC-32 the build recorded.
    static const FirmwareImage image(
        {vq4_firmware_image, static_cast<std::size_t>(vq4_firmware_image_end - vq4_firmware_image)},
        VQ4_FIRMWARE_RELEASE, tRecord{VQ4_FIRMWARE_SIZE, VQ4_FIRMWARE_CRC32});
    return image;
}

namespace {

// release is always stated; size and crc32 come only from a record, so an image without one is
// checked with tStated's own defaults for them.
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
                             std::optional<tRecord> record, std::string file, FirmwareOrigin origin)
    : m_bytes(bytes), m_release(releaseNumber), m_record(record), m_file(std::move(file)),
      m_origin(std::move(origin)),
      m_check(Lhl2::FirmwareImageCheck::run(bytes, stated(releaseNumber, record))) {}

// m_record stays empty here, and withRelease checks the release against the earlier result instead
// of reading the bytes again.
FirmwareImage::FirmwareImage(std::span<const std::uint8_t> bytes, std::uint16_t releaseNumber,
                             const Lhl2::FirmwareImageCheck& check, std::string file,
                             FirmwareOrigin origin)
    : m_bytes(bytes), m_release(releaseNumber), m_file(std::move(file)),
      m_origin(std::move(origin)), m_check(check.withRelease(releaseNumber)) {}

// A release prints as three fields: 0x0027 gives 0 (r >> 8), 2 ((r >> 4) & 0xF) and 7 (r & 0xF),
// so "0.2.7".
std::string FirmwareImage::description() const {
    const unsigned r = m_release;
    const std::string from =
        isFromFile() ? " from the file " + GP::Utf::escapeControls(m_file) : "";
    // Room for the longest fixed sentence plus the path; snprintf cuts off anything beyond it.
    std::string text(512 + from.size(), '\0');
    if (!passedChecks())
        std::snprintf(text.data(), text.size(),
                      "a firmware image of %u.%u.%u (%zu bytes)%s that failed its checks and is "
                      "never written: %s",
                      r >> 8, (r >> 4) & 0xF, r & 0xF, size(), from.c_str(), problem().c_str());
    else if (isTestImage() && isFromFile())
        std::snprintf(text.data(), text.size(),
                      "a test image of %u.%u.%u (%zu bytes)%s, for the virtual controller only",
                      r >> 8, (r >> 4) & 0xF, r & 0xF, size(), from.c_str());
    else if (isTestImage())
        std::snprintf(text.data(), text.size(),
                      "a generated test image of %u.%u.%u (%zu bytes) for the virtual controller "
                      "only; build with -DVQ4_FIRMWARE_IMAGE=FILE to carry the controller's "
                      "firmware",
                      r >> 8, (r >> 4) & 0xF, r & 0xF, size());
    else
        std::snprintf(text.data(), text.size(), "controller firmware %u.%u.%u (%zu bytes)%s",
                      r >> 8, (r >> 4) & 0xF, r & 0xF, size(), from.c_str());
    // Drops the unused zero bytes after the text snprintf wrote.
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace Lumo
