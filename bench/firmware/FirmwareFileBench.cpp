// Reading and checking a firmware file as the programs take one: a 256 KiB
// .dfu file (its image 16 bytes shorter, the suffix made by dfu-suffix)
// with a minisign signature beside it, through FirmwareFile with the maker's
// key, against the bare work on the same bytes: the file read whole with
// read(), the DFU suffix's CRC with zlib, and the Ed25519 check of the
// signature over the file's BLAKE2b-512 hash, as minisign's prehashed ("ED")
// signatures are made.
#include "common/RatioReporter.h"
#include "firmware/ControllerIds.h"
#include "firmware/FirmwareFile.h"
#include "support/FirmwareFiles.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace Lumo;
using FirmwareTestSupport::FirmwareFiles;

namespace {

constexpr std::size_t kFileSize = 256 * 1024;
constexpr std::size_t kSuffixSize = 16;

// The signed .dfu file in a folder of its own, the maker's key, and the
// signature as the bare work takes it (decoded once, outside the timing).
struct SignedFile {
    SignedFile() {
        if (sodium_init() < 0 || !FirmwareFiles::haveDfuSuffix() || !FirmwareFiles::haveMinisign())
            return;
        path = files.write("firmware.dfu", FirmwareFiles::image(kFileSize - kSuffixSize, 0x0030));
        const auto pair = files.makeKeyPair("maker");
        if (!pair ||
            !FirmwareFiles::addSuffixWithTool(path, VQ4::kControllerVendorId,
                                              VQ4::kControllerProductId, 0x0030) ||
            !FirmwareFiles::sign(path, *pair, "firmware 0.3.0"))
            return;
        std::string problem;
        const auto key = MinisignVerifier::parsePublicKey(pair->publicKey, problem);
        if (!key)
            return;
        keys.push_back(*key);
        // The signature line: "ED", the key ID, the 64-byte signature.
        std::ifstream in(FirmwareFile::signaturePath(path));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::array<unsigned char, 74> decoded{};
        std::size_t decodedSize = 0;
        if (sodium_base642bin(decoded.data(), decoded.size(), line.data(), line.size(), nullptr,
                              &decodedSize, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
            decodedSize != decoded.size() || decoded[0] != 'E' || decoded[1] != 'D')
            return;
        std::copy(decoded.begin() + 10, decoded.end(), signature.begin());
        ready = true;
    }

    FirmwareFiles files;
    std::string path;
    std::vector<MinisignVerifier::tPublicKey> keys;
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    bool ready = false;
};

const SignedFile& signedFile() {
    static const SignedFile file;
    return file;
}

void BM_FirmwareFile(benchmark::State& state) {
    const SignedFile& file = signedFile();
    if (!file.ready) {
        state.SkipWithError("no signed .dfu file (dfu-suffix and minisign are needed)");
        return;
    }
    const auto keys = FirmwareFile::tMakerKeys::of(file.keys);
    for (auto _ : state) {
        const FirmwareFile firmware(file.path, FirmwareFile::tGivenRelease::none(), keys);
        if (!firmware.accepted() ||
            firmware.image().origin().kind() != FirmwareOrigin::eMakerSigned) {
            state.SkipWithError(("refused: " + firmware.reason()).c_str());
            return;
        }
        benchmark::DoNotOptimize(firmware.image().bytes().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize));
}

// The same bytes read, their suffix's CRC and their signature checked, and
// nothing else.
bool bareWork(const SignedFile& file) {
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    std::vector<std::uint8_t> bytes;
    bool read = ::fstat(fd, &st) == 0;
    if (read) {
        bytes.resize(std::size_t(st.st_size));
        std::size_t at = 0;
        while (read && at < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
            read = n > 0;
            at += read ? std::size_t(n) : 0;
        }
    }
    ::close(fd);
    if (!read || bytes.size() < kSuffixSize)
        return false;
    const std::size_t crcAt = bytes.size() - 4;
    const std::uint32_t crc =
        ~std::uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(crcAt)));
    const std::uint32_t stored =
        std::uint32_t(bytes[crcAt]) | std::uint32_t(bytes[crcAt + 1]) << 8 |
        std::uint32_t(bytes[crcAt + 2]) << 16 | std::uint32_t(bytes[crcAt + 3]) << 24;
    if (crc != stored)
        return false;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
    return crypto_sign_verify_detached(file.signature.data(), hash.data(), hash.size(),
                                       file.keys.front().key.data()) == 0;
}

void BM_BareWork(benchmark::State& state) {
    const SignedFile& file = signedFile();
    if (!file.ready) {
        state.SkipWithError("no signed .dfu file (dfu-suffix and minisign are needed)");
        return;
    }
    for (auto _ : state) {
        if (!bareWork(file)) {
            state.SkipWithError("the bare work refused the file");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize));
}

BENCHMARK(BM_FirmwareFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWork)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Lumo::Bench::runWithRatios(argc, argv, {{"BM_FirmwareFile", "BM_BareWork"}});
}
