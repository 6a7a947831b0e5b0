/*
 * Builds and parses the DFU suffix at the end of a firmware file. The suffix holds little-endian
 * device, product and vendor IDs, the DFU version, the "UFD" signature, the suffix length and a
 * CRC-32 over everything before the CRC field. read classifies a file as having no suffix, a
 * malformed one with a problem text, or a valid one with its fields and the firmware's own CRC.
 * file appends a suffix laid out the same way.
 */
#include "firmware/DfuSuffix.h"

#include <algorithm>
#include <boost/endian/conversion.hpp>
#include <cstdio>
#include <zlib.h>

namespace Lumo {
namespace {

using boost::endian::load_little_u16;
using boost::endian::load_little_u32;

constexpr std::size_t kSignatureAt = 8; // of the suffix: "UFD", then bLength
constexpr std::uint8_t kSignature[3] = {'U', 'F', 'D'};

// True only when all three signature bytes lie inside the file at that offset.
bool signatureAt(std::span<const std::uint8_t> file, std::size_t at) {
    return at + 3 <= file.size() && std::equal(kSignature, kSignature + 3, file.begin() + at);
}

// A suffix whose end is missing: the signature nearer the end of the file
// than a whole suffix puts it, followed by the length 16 where that is
// still there. The front of a suffix cannot be told from firmware.
bool endsWithCutSuffix(std::span<const std::uint8_t> file) {
    const std::size_t n = file.size();
    // Tries each place the signature could start when the file is cut inside the suffix: from
    // three bytes before the end up to just short of where a whole suffix puts it.
    for (std::size_t fromEnd = 3; fromEnd < DfuSuffix::kSize - kSignatureAt; ++fromEnd) {
        if (fromEnd > n || !signatureAt(file, n - fromEnd))
            continue;
        // With exactly three bytes left, the length byte is gone, so the signature alone counts.
        // Otherwise the byte after it must equal the suffix length.
        if (fromEnd == 3 || file[n - fromEnd + 3] == DfuSuffix::kSize)
            return true;
    }
    return false;
}

// The common CRC-32 of the bytes, continuing from crc (zlib's crc32).
std::uint32_t continuedCrc(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    uLong c = crc;
    for (std::size_t at = 0; at < bytes.size();) {
        // crc32 takes a uInt length, so long spans are fed in pieces of at most 2^30 bytes, each
        // continuing the previous CRC.
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        c = crc32(c, bytes.data() + at, uInt(n));
        at += n;
    }
    return std::uint32_t(c);
}

} // namespace

std::uint32_t DfuSuffix::crc(std::span<const std::uint8_t> bytes) {
    // zlib inverts at the end; DFU does not.
    return ~continuedCrc(0, bytes);
}

std::vector<std::uint8_t> DfuSuffix::file(std::span<const std::uint8_t> firmware,
                                          std::uint16_t device, std::uint16_t product,
                                          std::uint16_t vendor) {
    std::vector<std::uint8_t> bytes(firmware.begin(), firmware.end());
    // resize zero-fills the suffix space, which is then written field by field.
    bytes.resize(firmware.size() + kSize);
    std::uint8_t* suffix = bytes.data() + firmware.size();
    boost::endian::store_little_u16(suffix, device);
    boost::endian::store_little_u16(suffix + 2, product);
    boost::endian::store_little_u16(suffix + 4, vendor);
    boost::endian::store_little_u16(suffix + 6, kDfuVersion);
    suffix[8] = 'U';
    suffix[9] = 'F';
    suffix[10] = 'D';
    suffix[11] = std::uint8_t(kSize);
    // The CRC covers the firmware and every suffix byte before the CRC field itself.
    boost::endian::store_little_u32(suffix + 12, crc(std::span(bytes).first(bytes.size() - 4)));
    return bytes;
}

DfuSuffix& DfuSuffix::malformed(std::string problem) {
    // Returns *this, so read can mark the result and return it in one statement.
    m_kind = eMalformed;
    m_problem = std::move(problem);
    return *this;
}

DfuSuffix DfuSuffix::read(std::span<const std::uint8_t> file) {
    DfuSuffix s;
    const std::size_t n = file.size();
    // The signature must sit exactly kSignatureAt bytes from the end for a whole suffix. Without
    // it, a signature nearer the end means the suffix was cut.
    const bool signature = n >= kSignatureAt && signatureAt(file, n - kSignatureAt);
    if (signature ? n < kSize : endsWithCutSuffix(file))
        return s.malformed("it ends with a DFU suffix that is cut short");
    // With no signature and no cut suffix, the default-constructed result is returned.
    if (!signature)
        return s;
    const std::uint8_t* suffix = file.data() + n - kSize;
    const std::uint16_t dfuVersion = load_little_u16(suffix + 6);
    const unsigned length = suffix[11];
    char text[160];
    // DfuSe is named before the general version check, which would otherwise report it as just
    // another wrong version.
    if (dfuVersion == kDfuSeVersion)
        return s.malformed("it is a DfuSe file (its suffix gives bcdDFU 0x011A), a format the "
                           "controller does not take");
    if (dfuVersion != kDfuVersion) {
        std::snprintf(text, sizeof text,
                      "its DFU suffix gives the DFU version 0x%04X, not 0x0100 (DFU 1.1)",
                      unsigned(dfuVersion));
        return s.malformed(text);
    }
    if (length != kSize) {
        std::snprintf(text, sizeof text, "its DFU suffix gives a length of %u bytes, not 16",
                      length);
        return s.malformed(text);
    }
    // The IDs and CRC are read only after the version and length have passed.
    s.m_device = load_little_u16(suffix);
    s.m_product = load_little_u16(suffix + 2);
    s.m_vendor = load_little_u16(suffix + 4);
    s.m_crc = load_little_u32(suffix + 12);
    // dwCRC in two steps: the firmware's own CRC-32 is kept for its checks.
    s.m_firmwareCrc = continuedCrc(0, file.first(n - kSize));
    // Continuing from the firmware's CRC over the suffix bytes before the CRC field gives the same
    // value that crc() computes over the whole file minus that field.
    if (const std::uint32_t actual =
            ~continuedCrc(s.m_firmwareCrc, file.subspan(n - kSize, kSize - 4));
        actual != s.m_crc) {
        std::snprintf(text, sizeof text,
                      "its DFU suffix gives the CRC 0x%08X, but the file's is 0x%08X: the file is "
                      "damaged",
                      unsigned(s.m_crc), unsigned(actual));
        return s.malformed(text);
    }
    // m_kind becomes valid only after every check has passed. A CRC mismatch returns as malformed
    // with m_firmwareCrc already set.
    s.m_kind = eValid;
    return s;
}

} // namespace Lumo
