#pragma once
// A firmware file the user gives in place of the built-in image: a .dfu file
// (the firmware followed by a USB DFU 1.1 suffix, DfuSuffix) or a raw image.
// It is read once, whole, into memory: the bytes checked are the bytes sent.
// Nothing of it reaches a controller unless every check below has passed;
// otherwise the file is refused and refusal() says why.
//
// - The path is read with BoundedFileReader's care: opened once without
//   blocking and looked at through that descriptor; anything but a regular
//   file is refused, and so is an empty one or one larger than
//   kMaxFileSize, before a byte is read.
// - A .dfu file: its suffix must be whole, give DFU 1.1, match its CRC, and
//   name the controller's vendor and product (normal or DFU-mode product
//   ID), or 0xFFFF for any. The image is the file without the suffix. A
//   DfuSe file (its "DfuSe" prefix, or bcdDFU 0x011A) is refused.
// - Its release comes from the image's information block, else from the
//   suffix's bcdDevice (unless 0xFFFF), else from the user (tGivenRelease);
//   otherwise it cannot be known and the file is refused, and the reason
//   asks for the release only where the user has a way to give it. Two
//   sources that disagree (block and suffix, or the file and the user)
//   refuse it too.
// - The image then passes the checks of the built-in one (FirmwareImage:
//   size within the flash, vector table, information block), without a
//   recorded size and CRC-32. A test image is one as the built-in test
//   image is (the update logic refuses it for a real controller).
//
// - Last, its origin (FirmwareOrigin). With the maker's keys, a signature
//   beside it (FILE.minisig, read with the same care, at most
//   MinisignVerifier::kMaxSignatureFileSize bytes) must verify over every
//   byte that was read (fileBytes(), suffix included) against one of them:
//   a signature that is there and does not verify (another key, a damaged
//   signature or file, a signature that is not one, or one that cannot be
//   read) refuses the file. No signature: the file is unsigned, which the
//   update logic holds against it for a real controller. Without keys
//   (a build without -DVQ4_FIRMWARE_PUBLIC_KEYS) the origin cannot be
//   checked, and a signature beside the file is not read at all: there is
//   nothing to check it against, so what it holds changes nothing.
#include "firmware/DfuSuffix.h"
#include "firmware/FirmwareImage.h"
#include "firmware/MinisignVerifier.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Lumo {

class FirmwareFile {
public:
    // Well above the controller's flash (256 KiB) and a suffix: nothing
    // larger can be firmware for it, and nothing larger is read.
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;

    enum eFormat { eRawImage, eDfuFile };
    enum eReleaseSource { eInfoBlock, eSuffix, eGiven };

    // The keys a file's signature must come from. any: whether there are
    // keys at all; a build given keys has them even when they could not be
    // made ready (libsodium did not start), and then no signature verifies.
    struct tMakerKeys {
        std::span<const MinisignVerifier::tPublicKey> keys;
        bool any = false;

        // The keys the program was built with (MakerPublicKeys).
        static tMakerKeys ofBuild();
        static tMakerKeys of(std::span<const MinisignVerifier::tPublicKey> keys) {
            return {keys, !keys.empty()};
        }
    };

    // The release the user states for a file that carries none, where the
    // front end lets them state one: vq4-update has --release, the wizard
    // nothing. A file whose release cannot be known is refused either way;
    // the reason asks for --release only where there is one.
    struct tGivenRelease {
        std::optional<std::uint16_t> release;
        bool canBeGiven = false;

        static tGivenRelease byOption(std::optional<std::uint16_t> release = {}) {
            return {release, true};
        }
        static tGivenRelease none() { return {}; }
    };

    // Reads and checks the file at path.
    explicit FirmwareFile(std::string path, const tGivenRelease& given = tGivenRelease::none(),
                          const tMakerKeys& makerKeys = tMakerKeys::ofBuild());
    // The image refers to the bytes this object holds.
    FirmwareFile(const FirmwareFile&) = delete;
    FirmwareFile& operator=(const FirmwareFile&) = delete;

    const std::string& path() const { return m_path; }
    bool accepted() const { return m_image.has_value(); }
    // Why it was refused, in words that follow "refused: " ("it is a
    // directory", "its DFU suffix is for vendor 0x1234, not the
    // controller's 0x3A7C"); empty when accepted.
    const std::string& reason() const { return m_reason; }
    // "The firmware file F was refused: REASON." (F with its control
    // characters escaped); empty when accepted.
    std::string refusal() const;

    // Every byte that was read, suffix included.
    std::span<const std::uint8_t> fileBytes() const { return m_bytes; }
    // What was found before the refusal, if any; all of it when accepted.
    eFormat format() const { return m_suffix.kind() == DfuSuffix::eNone ? eRawImage : eDfuFile; }
    const DfuSuffix& suffix() const { return m_suffix; }
    // Of an accepted file.
    const FirmwareImage& image() const { return *m_image; }
    eReleaseSource releaseSource() const { return m_releaseSource; }
    // ".dfu file (DFU 1.1 suffix, vendor 0x3A7C, product 0x0140)" or
    // "raw image".
    std::string formatText() const;
    // "its information block", "its DFU suffix", "--release".
    std::string releaseSourceText() const;

    // Where the signature of the file at path is looked for: "path.minisig".
    static std::string signaturePath(const std::string& path);

private:
    bool readWhole();
    bool takeSuffix();
    bool findRelease(const Lhl2::FirmwareImageCheck& check, const tGivenRelease& given);
    std::optional<FirmwareOrigin> checkOrigin(const tMakerKeys& makerKeys);
    void accept(const Lhl2::FirmwareImageCheck& check, const tMakerKeys& makerKeys);
    bool refuse(std::string reason);
    std::span<const std::uint8_t> imageBytes() const;

    std::string m_path;
    std::vector<std::uint8_t> m_bytes;
    DfuSuffix m_suffix;
    std::uint16_t m_release = 0;
    eReleaseSource m_releaseSource = eGiven;
    std::string m_reason;
    std::optional<FirmwareImage> m_image;
};

} // namespace Lumo
