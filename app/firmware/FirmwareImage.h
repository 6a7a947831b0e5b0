#pragma once
// A controller firmware image to download: a Cortex-M flash image and the
// release it carries. The program carries one in its read-only data, made by
// the build: the controller's real firmware (-DVQ4_FIRMWARE_IMAGE=FILE) or,
// without it, a generated test image whose information block marks it as
// such. A test image updates the virtual controller only. A user may give
// one in a file instead (FirmwareFile), which holds the bytes; a file's
// image carries what its signature says of its origin (FirmwareOrigin).
//
// An image is checked when it is made (Lhl2::FirmwareImageCheck, against
// its declared release and, for the built-in one, the size and CRC-32 the
// build recorded): one that fails is never written to any controller, so a
// damaged program file refuses instead of writing damaged firmware.
#include "firmware/FirmwareOrigin.h"
#include "hl/FirmwareImageCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Lumo {

class FirmwareImage {
public:
    // The size of the controller firmware the updater was made for; the
    // generated test image has it too.
    static constexpr std::size_t kStandardSize = 223476;

    // What the build recorded about an image when it made the program.
    struct tRecord {
        std::uint32_t size = 0;
        std::uint32_t crc32 = 0; // Lhl2::FirmwareImageCheck::wholeImageCrc
    };

    // The image built into the program.
    static const FirmwareImage& builtIn();

    // bytes stay the caller's and must outlive the image. file: the path of
    // the file the image was read from, or empty for the built-in one, and
    // origin what the file's signature says.
    FirmwareImage(std::span<const std::uint8_t> bytes, std::uint16_t releaseNumber,
                  std::optional<tRecord> record = std::nullopt, std::string file = {},
                  FirmwareOrigin origin = {});
    // A file's image whose bytes have had their checks (check: what
    // Lhl2::FirmwareImageCheck::run gave for exactly these bytes, nothing
    // stated): the release is checked against it, and the bytes are not
    // read again.
    FirmwareImage(std::span<const std::uint8_t> bytes, std::uint16_t releaseNumber,
                  const Lhl2::FirmwareImageCheck& check, std::string file, FirmwareOrigin origin);

    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    std::uint16_t releaseNumber() const { return m_release; }
    // What the build recorded about it (the built-in image has a record).
    const std::optional<tRecord>& record() const { return m_record; }
    // The file it was read from; empty for the built-in image.
    const std::string& file() const { return m_file; }
    bool isFromFile() const { return !m_file.empty(); }
    const FirmwareOrigin& origin() const { return m_origin; }
    // Whether it passed its checks; only then may it be written.
    bool passedChecks() const { return m_check.passed(); }
    // Why it failed them ("its CRC-32 is ..."), or empty.
    const std::string& problem() const { return m_check.message(); }
    // Marked as a test image in its information block (and passed its
    // checks).
    bool isTestImage() const { return m_check.passed() && m_check.info().testImage; }
    // One line for users: which image this is ("controller firmware 0.2.7
    // (223476 bytes)", then "from the file F" for a file's image; a test
    // image and, built in, how to carry the real one; or an image that
    // failed its checks and why).
    std::string description() const;

private:
    std::span<const std::uint8_t> m_bytes;
    std::uint16_t m_release;
    std::optional<tRecord> m_record;
    std::string m_file;
    FirmwareOrigin m_origin;
    Lhl2::FirmwareImageCheck m_check;
};

} // namespace Lumo
