#pragma once
// A controller firmware image to download: a Cortex-M flash image and the
// release it carries. The program carries one in its read-only data, made by
// the build: the controller's real firmware (-DVQ4_FIRMWARE_IMAGE=FILE) or,
// without it, a generated test image whose information block marks it as
// such. A test image updates the virtual controller only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Lumo {

class FirmwareImage {
public:
    // The size of the controller firmware the updater was made for; the
    // generated test image has it too.
    static constexpr std::size_t kStandardSize = 223476;

    // The image built into the program.
    static const FirmwareImage& builtIn();

    FirmwareImage(std::span<const std::uint8_t> bytes, std::uint16_t releaseNumber);

    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    std::uint16_t releaseNumber() const { return m_release; }
    // Marked as a test image in its information block.
    bool isTestImage() const { return m_test; }
    // One line for users: which image this is ("controller firmware 0.2.7
    // (223476 bytes)" or a test image and how to carry the real one).
    std::string description() const;

private:
    std::span<const std::uint8_t> m_bytes;
    std::uint16_t m_release;
    bool m_test;
};

} // namespace Lumo
