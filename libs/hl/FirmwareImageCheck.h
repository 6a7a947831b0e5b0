#pragma once
// The checks a firmware image passes before any of it is sent to a
// controller. They look at the image's bytes alone, so that every source of
// an image (the one built into the program, a file) is held to the same
// rules, and an image that fails any of them is never written:
// - what its source states about it, where it states it: the size and the
//   CRC-32 of the whole image recorded when it was made (the build records
//   them for the built-in image), and the release it carries;
// - a Cortex-M vector table for the controller and a size that fits its
//   flash (FirmwareImageLayout);
// - an information block, when the image has one (its magic), that matches
//   the image (length, CRC-32), holds nothing this program does not know
//   (flags other than "test image", a reserved byte that is not zero) and
//   gives the stated release.
// An image without an information block (the controller's own firmware) is
// held to the rest.
#include "hl/FirmwareImageLayout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Lumo::Lhl2 {

class FirmwareImageCheck {
public:
    enum eProblem : std::uint8_t {
        eNone,
        eSizeDiffers,     // not the stated size
        eChecksumDiffers, // not the stated CRC-32: the image is damaged
        eTooLarge,        // larger than the controller's flash
        eNoVectorTable,   // no Cortex-M vector table for the controller
        eInfoLength,      // its information block gives another length
        eInfoCrc,         // ... another CRC-32 than the image's
        eInfoUnknown,     // ... flags or a reserved byte this program does not know
        eReleaseDiffers,  // ... another release than the stated one
    };

    // What the source of an image states about it; each part is checked when
    // it is given.
    struct tStated {
        std::optional<std::uint32_t> size;
        std::optional<std::uint32_t> crc32; // wholeImageCrc of the image
        std::optional<std::uint16_t> release;
    };

    // wholeCrc: wholeImageCrc of these very bytes, when the caller has
    // computed it already (a .dfu file's CRC covers them); it is taken as
    // the bytes' own, not checked as a statement, and spares reading them
    // again.
    static FirmwareImageCheck run(std::span<const std::uint8_t> image, const tStated& stated = {},
                                  std::optional<std::uint32_t> wholeCrc = std::nullopt);
    // This result with a release stated too: what run() with that release
    // stated gives for the same image, without reading the image again.
    FirmwareImageCheck withRelease(std::uint16_t release) const;
    // The CRC-32 (IEEE 802.3, as zlib computes it) of every byte of an image.
    static std::uint32_t wholeImageCrc(std::span<const std::uint8_t> image);

    bool passed() const { return m_problem == eNone; }
    eProblem problem() const { return m_problem; }
    // What the image states about itself (from its information block, when
    // it has one); read only from an image that passed.
    const FirmwareImageInfo& info() const { return m_info; }
    // What is wrong, in words for users that follow "the image failed its
    // checks: " ("its CRC-32 is 0x..., not the 0x... expected: ..."); empty
    // when it passed.
    const std::string& message() const { return m_message; }

private:
    FirmwareImageCheck& fail(eProblem problem, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    eProblem m_problem = eNone;
    FirmwareImageInfo m_info;
    std::string m_message;
};

} // namespace Lumo::Lhl2
