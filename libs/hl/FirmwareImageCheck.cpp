/*
 * Checks a firmware image in a fixed order and stops at the first failure. The order is: stated
 * size, stated whole-image CRC-32, flash size, vector table, then the information block's length,
 * CRC-32, unknown flags or reserved byte, and finally the stated release. fail() records the
 * problem and the message and clears the info, so a failed result carries no image details.
 * withRelease repeats only the last check, on a copy of an earlier result.
 */
#include "hl/FirmwareImageCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <zlib.h>

namespace Lumo::Lhl2 {
namespace {

using Layout = FirmwareImageLayout;

// "0.2.7 (0x0027)": a release as users read it, and as it is configured.
std::string releaseText(std::uint16_t release) {
    // Example: 0x0027 gives "0.2.7 (0x0027)", from the high byte 0, the middle nibble 2 and the
    // low nibble 7. The longest text, "255.15.15 (0xFFFF)", fits easily.
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u (0x%04X)", unsigned(release >> 8),
                  unsigned((release >> 4) & 0xF), unsigned(release & 0xF), unsigned(release));
    return text;
}

} // namespace

std::uint32_t FirmwareImageCheck::wholeImageCrc(std::span<const std::uint8_t> image) {
    // The crc32 call with Z_NULL gives zlib's starting value. Each piece passed on is at most 2^30
    // bytes so its length fits uInt, and chaining the value gives the same result as one pass.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes 32-bit lengths; go in pieces whatever the size.
    for (std::size_t at = 0; at < image.size();) {
        const std::size_t n = std::min<std::size_t>(image.size() - at, 1u << 30);
        crc = crc32(crc, image.data() + at, uInt(n));
        at += n;
    }
    return std::uint32_t(crc);
}

// Messages are cut at 255 characters. Returning *this lets run() write "return c.fail(...)".
FirmwareImageCheck& FirmwareImageCheck::fail(eProblem problem, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_problem = problem;
    m_message = text;
    m_info = {};
    return *this;
}

FirmwareImageCheck FirmwareImageCheck::run(std::span<const std::uint8_t> image,
                                           const tStated& stated,
                                           std::optional<std::uint32_t> wholeCrc) {
    FirmwareImageCheck c;
    const std::size_t size = image.size();
    // Size is compared first: it is the cheapest check, and a mismatch skips computing the CRC.
    if (stated.size && size != *stated.size)
        return c.fail(eSizeDiffers, "it has %zu bytes, not the %u expected", size,
                      unsigned(*stated.size));
    if (stated.crc32) {
        // A CRC the caller supplied is reused; the image is only read when none was given.
        if (!wholeCrc)
            wholeCrc = wholeImageCrc(image);
        if (*wholeCrc != *stated.crc32)
            return c.fail(eChecksumDiffers,
                          "its CRC-32 is 0x%08X, not the 0x%08X expected: the image is damaged",
                          unsigned(*wholeCrc), unsigned(*stated.crc32));
    }
    if (size > Layout::kFlashSize)
        return c.fail(eTooLarge, "it has %zu bytes, more than the controller's %u bytes of flash",
                      size, unsigned(Layout::kFlashSize));
    // hasVectorTable also refuses images larger than flash, but the size check above reports that
    // case with its own message first.
    if (!Layout::hasVectorTable(image))
        return c.fail(eNoVectorTable,
                      "it does not start with a Cortex-M vector table for the controller (initial "
                      "stack pointer in its RAM, reset handler a Thumb address inside the image)");
    const std::optional<FirmwareImageInfo> info = Layout::readInfoBlock(image);
    // No information block: the image passes with only its length set. Any stated release is not
    // checked, matching withRelease, which checks only images that have a block.
    if (!info) {
        c.m_info.length = std::uint32_t(size);
        return c;
    }
    if (info->length != size)
        return c.fail(eInfoLength,
                      "its information block gives a length of %u bytes, but the image has %zu",
                      unsigned(info->length), size);
    // One pass over the image is enough for both CRC-32s.
    const std::uint32_t crc =
        wholeCrc ? Layout::imageCrcFromWhole(image, *wholeCrc) : Layout::imageCrc(image);
    // The comparison works because imageCrc counts the block's CRC field as zeros, so the value
    // stored there can match.
    if (info->crc != crc)
        return c.fail(eInfoCrc,
                      "its information block gives the CRC-32 0x%08X, but the image's is 0x%08X",
                      unsigned(info->crc), unsigned(crc));
    // kFlagTestImage is the only flag bit allowed.
    if ((info->flags & ~Layout::kFlagTestImage) != 0 || info->reserved != 0)
        return c.fail(eInfoUnknown,
                      "its information block holds what this program does not know (flags "
                      "0x%02X, reserved byte 0x%02X)",
                      unsigned(info->flags), unsigned(info->reserved));
    c.m_info = *info;
    // The release is checked last through withRelease, so run() and withRelease give the same
    // verdict for the same image.
    return stated.release ? c.withRelease(*stated.release) : c;
}

// Works on a copy. A result that already failed, or whose image has no block, comes back
// unchanged.
FirmwareImageCheck FirmwareImageCheck::withRelease(std::uint16_t release) const {
    FirmwareImageCheck c = *this;
    if (c.passed() && c.m_info.hasInfoBlock && c.m_info.releaseNumber != release)
        return c.fail(eReleaseDiffers,
                      "its information block gives the release %s, but it is stated as %s",
                      releaseText(c.m_info.releaseNumber).c_str(), releaseText(release).c_str());
    return c;
}

} // namespace Lumo::Lhl2
