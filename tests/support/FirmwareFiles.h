#pragma once
// Firmware files a test makes in a temporary folder of its own, removed with
// it: images from FirmwareImageLayout::makeImage, with a DFU 1.1 suffix
// added by hand (also the broken ones no tool makes) or by dfu-suffix from
// dfu-util, as makers of .dfu files add it, and signatures made with
// minisign, as the maker signs files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace FirmwareTestSupport {

class FirmwareFiles {
public:
    // The fields of a DFU 1.1 suffix in file order; crc: the one to write
    // in place of the right one.
    struct tSuffix {
        std::uint16_t device = 0xFFFF;
        std::uint16_t product = 0xFFFF;
        std::uint16_t vendor = 0xFFFF;
        std::uint16_t dfuVersion = 0x0100;
        std::uint8_t length = 16;
        std::optional<std::uint32_t> crc;
    };

    FirmwareFiles();
    ~FirmwareFiles();
    FirmwareFiles(const FirmwareFiles&) = delete;
    FirmwareFiles& operator=(const FirmwareFiles&) = delete;

    const std::string& folder() const { return m_folder; }
    // Writes the bytes to the file of that name in the folder; its path.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    static std::vector<std::uint8_t> read(const std::string& path);

    // bytes followed by the suffix, its CRC computed as DFU 1.1 does unless
    // given.
    static std::vector<std::uint8_t> withSuffix(std::vector<std::uint8_t> bytes,
                                                const tSuffix& suffix);
    // An image of the controller's firmware layout: makeImage, not a test
    // image unless asked.
    static std::vector<std::uint8_t> image(std::size_t size, std::uint16_t release,
                                           bool testImage = false);
    // The image without its information block (as the controller's own
    // firmware comes): the block's magic is wiped.
    static std::vector<std::uint8_t> withoutInfoBlock(std::vector<std::uint8_t> image);

    // Whether dfu-suffix can be run.
    static bool haveDfuSuffix();
    // Adds a suffix to the file with dfu-suffix -a; the IDs it is not given
    // stay 0xFFFF. True when it succeeded.
    static bool addSuffixWithTool(const std::string& path, std::optional<std::uint16_t> vendor,
                                  std::optional<std::uint16_t> product,
                                  std::optional<std::uint16_t> device);

    // A minisign key pair made in the folder (without a password).
    struct tKeyPair {
        std::string secretKey; // the path of its secret key file
        std::string publicKey; // its public key line (base64)
    };
    // Whether minisign can be run.
    static bool haveMinisign();
    // The pair named name (name.key, name.pub); nothing when minisign failed.
    std::optional<tKeyPair> makeKeyPair(const std::string& name) const;
    // Signs the file with the key into path.minisig, with the trusted
    // comment. True when it succeeded.
    static bool sign(const std::string& path, const tKeyPair& key,
                     const std::string& trustedComment);

private:
    std::string m_folder;
};

} // namespace FirmwareTestSupport
