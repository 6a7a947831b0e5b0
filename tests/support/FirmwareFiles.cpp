/*
 * Builds firmware test files in a mkdtemp folder that the destructor removes with all its
 * contents: images from FirmwareImageLayout, DFU suffixes appended by hand, and suffixes or
 * signatures made by running dfu-suffix and minisign. Every external tool goes through runs, which
 * starts it via env with LD_PRELOAD unset and counts only a normal exit with status 0 as success.
 * If mkdtemp fails, m_folder stays empty and the destructor removes nothing.
 */
#include "support/FirmwareFiles.h"

#include "hl/FirmwareImageLayout.h"
#include "support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <zlib.h>

namespace FirmwareTestSupport {

using Lumo::Lhl2::FirmwareImageLayout;

FirmwareFiles::FirmwareFiles() {
    // mkdtemp rewrites the trailing XXXXXX in place, so name must be a writable buffer ending in
    // those six characters.
    std::string name = (std::filesystem::temp_directory_path() / "vq4-firmware-XXXXXX").string();
    if (::mkdtemp(name.data()))
        m_folder = name;
}

FirmwareFiles::~FirmwareFiles() {
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
}

std::string FirmwareFiles::write(const std::string& name,
                                 const std::vector<std::uint8_t>& bytes) const {
    const std::string path = m_folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Failing to open or write is not reported; the path is returned either way.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<std::uint8_t> FirmwareFiles::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> FirmwareFiles::withSuffix(std::vector<std::uint8_t> bytes,
                                                    const tSuffix& s) {
    // Each 16-bit field goes in low byte first, e.g. 0x0100 as 0x00 then 0x01.
    auto le16 = [&bytes](std::uint16_t v) {
        bytes.push_back(std::uint8_t(v));
        bytes.push_back(std::uint8_t(v >> 8));
    };
    le16(s.device);
    le16(s.product);
    le16(s.vendor);
    le16(s.dfuVersion);
    // The three signature bytes and the length byte; with the eight ID bytes before them and the
    // four CRC bytes after, the default length of 16 covers the whole suffix.
    bytes.insert(bytes.end(), {'U', 'F', 'D', s.length});
    // The usual CRC-32 without its final inversion.
    const std::uint32_t crc = s.crc.value_or(
        ~std::uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size()))));
    // The CRC, taken over the firmware and the first twelve suffix bytes, is appended low byte
    // first; a given s.crc is written as it is, which lets a test build a suffix with a wrong CRC.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(std::uint8_t(crc >> shift));
    return bytes;
}

std::vector<std::uint8_t> FirmwareFiles::image(std::size_t size, std::uint16_t release,
                                               bool testImage) {
    return FirmwareImageLayout::makeImage(size, release, testImage);
}

std::vector<std::uint8_t> FirmwareFiles::withoutInfoBlock(std::vector<std::uint8_t> image) {
    // at() throws std::out_of_range when the image is too short to hold the four bytes at
    // kInfoOffset.
    for (std::size_t i = 0; i < 4; ++i)
        image.at(FirmwareImageLayout::kInfoOffset + i) = 0;
    return image;
}

namespace {

// Runs the tool to its end; whether it started and succeeded. The tools
// are not ours: they run without what a test program may be preloaded with
// (umockdev's library, a sanitizer runtime whose leak check would fail a
// tool that leaves its memory to the end of the process).
bool runs(std::vector<std::string> argv) {
    // env becomes the program started and the tool its argument; a tool that cannot be found makes
    // env exit non-zero, so the result is false just as when the tool fails.
    argv.insert(argv.begin(), {"env", "-u", "LD_PRELOAD"});
    ClipboardTestSupport::ChildProcess tool(argv);
    tool.wait();
    // started() comes first because exitStatus stays -1 when spawning failed and wait returned
    // without reaping.
    return tool.started() && WIFEXITED(tool.exitStatus()) && WEXITSTATUS(tool.exitStatus()) == 0;
}

} // namespace

bool FirmwareFiles::haveDfuSuffix() {
    return runs({"dfu-suffix", "--version"});
}

bool FirmwareFiles::addSuffixWithTool(const std::string& path, std::optional<std::uint16_t> vendor,
                                      std::optional<std::uint16_t> product,
                                      std::optional<std::uint16_t> device) {
    std::vector<std::string> args{"dfu-suffix"};
    auto id = [&args](const char* option, std::optional<std::uint16_t> value) {
        if (!value)
            return;
        char text[8];
        // Four hex digits with the prefix, e.g. 0x1234 as "0x1234"; those six characters and the
        // terminator fit the eight-byte buffer.
        std::snprintf(text, sizeof text, "0x%04x", unsigned(*value));
        // The insert copies text into std::string objects, so the local buffer may go out of scope
        // afterwards.
        args.insert(args.end(), {option, text});
    };
    id("-v", vendor);
    id("-p", product);
    id("-d", device);
    args.insert(args.end(), {"-a", path});
    return runs(args);
}

bool FirmwareFiles::haveMinisign() {
    return runs({"minisign", "-v"});
}

std::optional<FirmwareFiles::tKeyPair> FirmwareFiles::makeKeyPair(const std::string& name) const {
    tKeyPair pair;
    pair.secretKey = m_folder + "/" + name + ".key";
    const std::string publicFile = m_folder + "/" + name + ".pub";
    // -W makes a key without a password, so minisign asks for nothing while it runs.
    if (!runs({"minisign", "-G", "-W", "-p", publicFile, "-s", pair.secretKey}))
        return std::nullopt;
    // The .pub file: an untrusted comment, then the key line.
    std::ifstream in(publicFile);
    // The first getline reads the comment line and the second overwrites it with the key; a file
    // with fewer than two lines leaves publicKey empty, which is caught below.
    std::getline(in, pair.publicKey);
    std::getline(in, pair.publicKey);
    if (pair.publicKey.empty())
        return std::nullopt;
    return pair;
}

bool FirmwareFiles::sign(const std::string& path, const tKeyPair& key,
                         const std::string& trustedComment) {
    // The trusted comment is passed with -t and goes into the signature.
    return runs({"minisign", "-S", "-s", key.secretKey, "-m", path, "-t", trustedComment});
}

} // namespace FirmwareTestSupport
