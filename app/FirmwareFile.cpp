/*
 * Reads a firmware file from a path and decides whether it may be written to the controller,
 * keeping either an accepted image or the reason it was refused. The constructor runs the steps in
 * a fixed order: readWhole loads the bytes under a size limit, takeSuffix refuses DfuSe files and
 * checks the vendor and product of any DFU suffix, and the image without its suffix is checked.
 * Then findRelease settles the release from the information block, the suffix or the caller's
 * value, and accept builds the image. Any step can end the chain by calling refuse, which records
 * the reason and drops m_image.
 */
#include "FirmwareFile.h"

#include "gp/Utf.h"
#include "hl/DeviceConfiguration.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Lumo {
namespace {

namespace Config = Lhl2::Config;

// "0.2.7 (0x0027)": a release as users read it, and as it is written.
std::string releaseText(std::uint16_t release) {
    char text[32];
    // The widest output comes from 0xFFFF, giving "255.15.15 (0xFFFF)", which is 18 characters and
    // fits the 32-byte buffer.
    std::snprintf(text, sizeof text, "%u.%u.%u (0x%04X)", unsigned(release >> 8),
                  unsigned((release >> 4) & 0xF), unsigned(release & 0xF), unsigned(release));
    return text;
}

std::string systemError(int error) {
    return std::system_category().message(error);
}

// Owns a file descriptor and closes it on destruction, so every early return in readWhole closes
// the file. Copying is deleted so that the descriptor is closed once, and a negative value from a
// failed open is never closed.
class tDescriptor {
public:
    explicit tDescriptor(int fd) : m_fd(fd) {}
    ~tDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    tDescriptor(const tDescriptor&) = delete;
    tDescriptor& operator=(const tDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Only its first five bytes are compared; the terminating null is not part of the match.
constexpr char kDfuSeMagic[] = "DfuSe";

} // namespace

FirmwareFile::FirmwareFile(std::string path, std::optional<std::uint16_t> givenRelease)
    : m_path(std::move(path)) {
    // Each of these steps calls refuse itself on failure, so the reason is already set when the
    // constructor returns here.
    if (!readWhole() || !takeSuffix())
        return;
    // The image's own checks come before its release is asked for: a file
    // that is no image at all says so, rather than asking for a release.
    const Lhl2::FirmwareImageCheck check = Lhl2::FirmwareImageCheck::run(imageBytes());
    if (!check.passed()) {
        refuse("the image in it failed its checks: " + check.message());
        return;
    }
    // accept runs only once a release is settled, and it can still refuse if the image built from
    // the bytes fails.
    if (findRelease(check, givenRelease))
        accept();
}

// Returns false so that callers can refuse and return in one statement, as in return refuse(...).
bool FirmwareFile::refuse(std::string reason) {
    m_reason = std::move(reason);
    m_image.reset();
    return false;
}

std::string FirmwareFile::refusal() const {
    if (accepted())
        return {};
    // The path is escaped for control characters before it goes into the message. An accepted file
    // gives an empty string.
    return "The firmware file " + GP::Utf::escapeControls(m_path) + " was refused: " + m_reason +
           ".";
}

// Opened without blocking and judged by its descriptor, so that what is
// read is what was judged; read up to one byte past the limit, so that a
// file that grew after the look is still caught.
bool FirmwareFile::readWhole() {
    // With O_NONBLOCK, opening a FIFO does not wait for a writer; the fstat checks below then
    // refuse it.
    const tDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return refuse("it cannot be opened (" + systemError(errno) + ")");
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return refuse("it cannot be examined (" + systemError(errno) + ")");
    if (S_ISDIR(st.st_mode))
        return refuse("it is a directory");
    if (S_ISFIFO(st.st_mode))
        return refuse("it is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return refuse("it is a device, not a regular file");
    if (!S_ISREG(st.st_mode))
        return refuse("it is not a regular file");
    const auto tooLarge = [this](unsigned long long size) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "it has %llu bytes, more than the %zu a firmware file may have", size,
                      kMaxFileSize);
        return refuse(text);
    };
    // An empty file is refused before reading. The loop checks again because the file may change
    // between fstat and read.
    if (st.st_size == 0)
        return refuse("it is empty");
    if (std::size_t(st.st_size) > kMaxFileSize)
        return tooLarge((unsigned long long)st.st_size);
    // One spare byte: if it gets filled, the file is longer than fstat reported.
    m_bytes.resize(std::size_t(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // When the buffer fills, it grows once to kMaxFileSize + 1. If that fills too, got exceeds
        // the limit and reading stops. For example, a file seen at 100 bytes that grew to 150
        // first fills 101 bytes, then grows and reads the rest.
        if (got == m_bytes.size()) {
            if (got > kMaxFileSize)
                break;
            m_bytes.resize(kMaxFileSize + 1);
        }
        const ssize_t n = ::read(fd.get(), m_bytes.data() + got, m_bytes.size() - got);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse("it cannot be read (" + systemError(errno) + ")");
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    m_bytes.resize(got);
    if (got == 0)
        return refuse("it is empty");
    // Reached only when the file grew past the limit after fstat.
    if (got > kMaxFileSize)
        return tooLarge(got);
    return true;
}

bool FirmwareFile::takeSuffix() {
    // The DfuSe signature is tested before any suffix is parsed.
    if (m_bytes.size() >= 5 && std::memcmp(m_bytes.data(), kDfuSeMagic, 5) == 0)
        return refuse("it is a DfuSe file (it starts with \"DfuSe\"), a format the controller "
                      "does not take");
    // A file without a suffix passes as a raw image. A malformed suffix is refused with the reason
    // the parser gives.
    m_suffix = DfuSuffix::read(m_bytes);
    if (m_suffix.kind() == DfuSuffix::eNone)
        return true;
    if (m_suffix.kind() == DfuSuffix::eMalformed)
        return refuse(m_suffix.problem());
    char text[160];
    // kAny in the vendor or product field matches any controller. The product may be either the
    // runtime id or the DFU-mode id.
    if (m_suffix.vendor() != DfuSuffix::kAny && m_suffix.vendor() != Config::kControllerVendorId) {
        std::snprintf(text, sizeof text,
                      "its DFU suffix is for vendor 0x%04X, not the controller's 0x%04X",
                      unsigned(m_suffix.vendor()), unsigned(Config::kControllerVendorId));
        return refuse(text);
    }
    const std::uint16_t product = m_suffix.product();
    if (product != DfuSuffix::kAny && product != Config::kControllerProductId &&
        product != Config::kControllerDfuProductId) {
        std::snprintf(
            text, sizeof text,
            "its DFU suffix is for product 0x%04X, not the controller's 0x%04X (0x%04X in "
            "DFU mode)",
            unsigned(product), unsigned(Config::kControllerProductId),
            unsigned(Config::kControllerDfuProductId));
        return refuse(text);
    }
    return true;
}

std::span<const std::uint8_t> FirmwareFile::imageBytes() const {
    std::span<const std::uint8_t> bytes(m_bytes);
    // A valid suffix is cut off the end, so the checks and the download see only the image.
    return m_suffix.kind() == DfuSuffix::eValid ? bytes.first(bytes.size() - DfuSuffix::kSize)
                                                : bytes;
}

bool FirmwareFile::findRelease(const Lhl2::FirmwareImageCheck& check,
                               std::optional<std::uint16_t> given) {
    // The release comes first from the information block, then from the suffix's device field
    // unless it is kAny, then from --release.
    std::optional<std::uint16_t> inSuffix;
    if (m_suffix.kind() == DfuSuffix::eValid && m_suffix.device() != DfuSuffix::kAny)
        inSuffix = m_suffix.device();
    const Lhl2::FirmwareImageInfo& info = check.info();
    if (info.hasInfoBlock) {
        // When both the block and the suffix give a release, they must agree.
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
        return refuse("its release cannot be known: give it with --release X.Y.Z");
    }
    // Whichever source wins, a value given with --release must match it. For example, if the block
    // gives 0x0027 and --release gives 0.2.6, the file is refused and the block is named as the
    // source.
    if (given && *given != m_release)
        return refuse(releaseSourceText() + " gives the release " + releaseText(m_release) +
                      ", not the " + releaseText(*given) + " given with --release");
    return true;
}

// Every check has passed. A signature check of fileBytes() belongs here,
// before the image is taken.
void FirmwareFile::accept() {
    m_image.emplace(imageBytes(), m_release, std::nullopt, m_path);
    // If the built image fails its own checks, the file is refused and refuse drops the image
    // again.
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

// eGiven, like any value not listed, falls through to "--release", so the switch needs no default.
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
