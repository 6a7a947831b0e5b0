#pragma once
// The USB DFU 1.1 file suffix that ends a .dfu file: its last 16 bytes, in
// file order bcdDevice, idProduct, idVendor, bcdDFU (little-endian 16-bit
// numbers; bcdDFU 0x0100), ucDfuSignature (stored reversed, so the file
// holds 'U', 'F', 'D'), bLength (16) and dwCRC (little-endian 32-bit). dwCRC
// is the CRC-32 of every byte of the file before it, with the reflected
// polynomial 0xEDB88320, the initial value 0xFFFFFFFF and no final
// inversion (the bitwise complement of the usual CRC-32). The firmware is
// what comes before the suffix; the suffix is never sent to a device.
//
// DfuSe files (bcdDFU 0x011A, with a prefix and targets of their own) are
// another format: their suffix is reported, not taken.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Lumo {

class DfuSuffix {
public:
    static constexpr std::size_t kSize = 16;
    static constexpr std::uint16_t kDfuVersion = 0x0100;
    static constexpr std::uint16_t kDfuSeVersion = 0x011A;
    // In bcdDevice, idProduct and idVendor: any.
    static constexpr std::uint16_t kAny = 0xFFFF;

    enum eKind {
        eNone,      // the file does not end with a suffix: a raw image
        eValid,     // a DFU 1.1 suffix whose CRC matches the file
        eMalformed, // it ends with a suffix that is broken (problem() says how)
    };

    // Reads the suffix at the end of a file's bytes.
    static DfuSuffix read(std::span<const std::uint8_t> file);
    // dwCRC of these bytes (the file without its last four).
    static std::uint32_t crc(std::span<const std::uint8_t> bytes);
    // A .dfu file: the firmware followed by a DFU 1.1 suffix with these
    // fields and its CRC.
    static std::vector<std::uint8_t> file(std::span<const std::uint8_t> firmware,
                                          std::uint16_t device, std::uint16_t product,
                                          std::uint16_t vendor);

    eKind kind() const { return m_kind; }
    // Why a malformed suffix is not taken, in words that follow "the file is
    // refused: " ("its DFU suffix gives a length of 12 bytes, not 16").
    const std::string& problem() const { return m_problem; }
    // Fields of a valid suffix.
    std::uint16_t device() const { return m_device; }
    std::uint16_t product() const { return m_product; }
    std::uint16_t vendor() const { return m_vendor; }
    std::uint32_t storedCrc() const { return m_crc; }
    // The common CRC-32 (as zlib's crc32 gives it) of the firmware before a
    // valid suffix, found on the way to dwCRC: the image's checks take it
    // rather than reading the firmware again.
    std::uint32_t firmwareCrc() const { return m_firmwareCrc; }

private:
    DfuSuffix& malformed(std::string problem);

    eKind m_kind = eNone;
    std::string m_problem;
    std::uint16_t m_device = kAny;
    std::uint16_t m_product = kAny;
    std::uint16_t m_vendor = kAny;
    std::uint32_t m_crc = 0;
    std::uint32_t m_firmwareCrc = 0;
};

} // namespace Lumo
