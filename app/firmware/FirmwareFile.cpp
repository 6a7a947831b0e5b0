#include "firmware/FirmwareFile.h"

#include "firmware/BoundedFileReader.h"
#include "firmware/ControllerIds.h"
#include "firmware/MakerPublicKeys.h"
#include "gp/Utf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Lumo {
namespace {

// "0.2.7 (0x0027)": a release as users read it, and as it is written.
std::string releaseText(std::uint16_t release) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u (0x%04X)", unsigned(release >> 8),
                  unsigned((release >> 4) & 0xF), unsigned(release & 0xF), unsigned(release));
    return text;
}

constexpr char kDfuSeMagic[] = "DfuSe";

} // namespace

FirmwareFile::tMakerKeys FirmwareFile::tMakerKeys::ofBuild() {
    return {MakerPublicKeys::keys(), !MakerPublicKeys::lines().empty()};
}

FirmwareFile::FirmwareFile(std::string path, const tGivenRelease& given,
                           const tMakerKeys& makerKeys)
    : m_path(std::move(path)) {
    if (!readWhole() || !takeSuffix())
        return;
    // The image's own checks come before its release is asked for: a file
    // that is no image at all says so, rather than asking for a release.
    // A .dfu file's CRC has been through the image already: its checks take
    // the image's CRC-32 from there.
    const Lhl2::FirmwareImageCheck check = Lhl2::FirmwareImageCheck::run(
        imageBytes(), {},
        m_suffix.kind() == DfuSuffix::eValid ? std::optional(m_suffix.firmwareCrc())
                                             : std::nullopt);
    if (!check.passed()) {
        refuse("the image in it failed its checks: " + check.message());
        return;
    }
    if (findRelease(check, given))
        accept(check, makerKeys);
}

bool FirmwareFile::refuse(std::string reason) {
    m_reason = std::move(reason);
    m_image.reset();
    return false;
}

std::string FirmwareFile::refusal() const {
    if (accepted())
        return {};
    return "The firmware file " + GP::Utf::escapeControls(m_path) + " was refused: " + m_reason +
           ".";
}

// Read with BoundedFileReader's care: what is read is what was judged.
bool FirmwareFile::readWhole() {
    BoundedFileReader::tRead read = BoundedFileReader::read(m_path, kMaxFileSize, "firmware file");
    if (!read.read())
        return refuse("it " + read.problem);
    m_bytes = std::move(read.bytes);
    return true;
}

bool FirmwareFile::takeSuffix() {
    if (m_bytes.size() >= 5 && std::memcmp(m_bytes.data(), kDfuSeMagic, 5) == 0)
        return refuse("it is a DfuSe file (it starts with \"DfuSe\"), a format the controller "
                      "does not take");
    m_suffix = DfuSuffix::read(m_bytes);
    if (m_suffix.kind() == DfuSuffix::eNone)
        return true;
    if (m_suffix.kind() == DfuSuffix::eMalformed)
        return refuse(m_suffix.problem());
    char text[160];
    if (m_suffix.vendor() != DfuSuffix::kAny && m_suffix.vendor() != VQ4::kControllerVendorId) {
        std::snprintf(text, sizeof text,
                      "its DFU suffix is for vendor 0x%04X, not the controller's 0x%04X",
                      unsigned(m_suffix.vendor()), unsigned(VQ4::kControllerVendorId));
        return refuse(text);
    }
    const std::uint16_t product = m_suffix.product();
    if (product != DfuSuffix::kAny && product != VQ4::kControllerProductId &&
        product != VQ4::kControllerDfuProductId) {
        std::snprintf(
            text, sizeof text,
            "its DFU suffix is for product 0x%04X, not the controller's 0x%04X (0x%04X in "
            "DFU mode)",
            unsigned(product), unsigned(VQ4::kControllerProductId),
            unsigned(VQ4::kControllerDfuProductId));
        return refuse(text);
    }
    return true;
}

std::span<const std::uint8_t> FirmwareFile::imageBytes() const {
    std::span<const std::uint8_t> bytes(m_bytes);
    return m_suffix.kind() == DfuSuffix::eValid ? bytes.first(bytes.size() - DfuSuffix::kSize)
                                                : bytes;
}

bool FirmwareFile::findRelease(const Lhl2::FirmwareImageCheck& check,
                               const tGivenRelease& givenRelease) {
    const std::optional<std::uint16_t>& given = givenRelease.release;
    std::optional<std::uint16_t> inSuffix;
    if (m_suffix.kind() == DfuSuffix::eValid && m_suffix.device() != DfuSuffix::kAny)
        inSuffix = m_suffix.device();
    const Lhl2::FirmwareImageInfo& info = check.info();
    if (info.hasInfoBlock) {
        if (inSuffix && *inSuffix != info.releaseNumber)
            return refuse("its information block gives the release " +
                          releaseText(info.releaseNumber) + ", but its DFU suffix gives " +
                          releaseText(*inSuffix));
        m_release = info.releaseNumber;
        m_releaseSource = eInfoBlock;
    } else if (inSuffix) {
        m_release = *inSuffix;
        m_releaseSource = eSuffix;
    } else if (given) {
        m_release = *given;
        m_releaseSource = eGiven;
    } else {
        return refuse(givenRelease.canBeGiven
                          ? "its release cannot be known: give it with --release X.Y.Z"
                          : "its release cannot be known: it carries none this program can "
                            "read (a DFU suffix with bcdDevice, or the image's information "
                            "block)");
    }
    if (given && *given != m_release)
        return refuse(releaseSourceText() + " gives the release " + releaseText(m_release) +
                      ", not the " + releaseText(*given) + " given with --release");
    return true;
}

std::string FirmwareFile::signaturePath(const std::string& path) {
    return path + ".minisig";
}

// The signature speaks for the bytes that were read, not for the file as it
// may be by now: it is verified over fileBytes(), and read once.
std::optional<FirmwareOrigin> FirmwareFile::checkOrigin(const tMakerKeys& makerKeys) {
    std::string signature = signaturePath(m_path);
    // Anything under the signature's name is one, a symbolic link to
    // nothing included: only where there is nothing at all is the file
    // unsigned.
    struct stat st {};
    const bool present = ::lstat(signature.c_str(), &st) == 0;
    if (!makerKeys.any)
        return FirmwareOrigin::uncheckable(signature, present);
    const std::string named = "its signature " + GP::Utf::escapeControls(signature);
    BoundedFileReader::tRead read = BoundedFileReader::read(
        signature, MinisignVerifier::kMaxSignatureFileSize, "signature file");
    if (read.openError == ENOENT && !present)
        return FirmwareOrigin::unsignedFile(std::move(signature));
    if (read.openError == ENOENT && S_ISLNK(st.st_mode)) {
        refuse(named + " is a symbolic link to nothing (its target does not exist)");
        return std::nullopt;
    }
    if (!read.read()) {
        refuse(named + " " + read.problem);
        return std::nullopt;
    }
    const MinisignVerifier::tVerification verification = MinisignVerifier::verify(
        m_bytes, {reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()},
        makerKeys.keys);
    if (!verification.verified()) {
        refuse(named + " does not verify: " + verification.reason);
        return std::nullopt;
    }
    return FirmwareOrigin::makerSigned(std::move(signature), verification.keyId,
                                       verification.trustedComment);
}

// Every other check has passed; the origin comes last, before the image is
// taken. The image's checks were made on these bytes already: the image
// takes their result (with the release now known) rather than reading the
// bytes once more.
void FirmwareFile::accept(const Lhl2::FirmwareImageCheck& check, const tMakerKeys& makerKeys) {
    std::optional<FirmwareOrigin> origin = checkOrigin(makerKeys);
    if (!origin)
        return;
    m_image.emplace(imageBytes(), m_release, check, m_path, std::move(*origin));
    if (!m_image->passedChecks())
        refuse("the image in it failed its checks: " + m_image->problem());
}

std::string FirmwareFile::formatText() const {
    if (format() == eRawImage)
        return "raw image";
    char text[96];
    std::snprintf(text, sizeof text, ".dfu file (DFU 1.1 suffix, vendor 0x%04X, product 0x%04X)",
                  unsigned(m_suffix.vendor()), unsigned(m_suffix.product()));
    return text;
}

std::string FirmwareFile::releaseSourceText() const {
    switch (m_releaseSource) {
    case eInfoBlock:
        return "its information block";
    case eSuffix:
        return "its DFU suffix";
    case eGiven:
        break;
    }
    return "--release";
}

} // namespace Lumo
