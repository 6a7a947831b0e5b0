// Firmware files as users give them: .dfu files with a DFU 1.1 suffix made
// by hand and by dfu-suffix, raw images, and paths that are no firmware file
// at all, with and without a signature made by minisign. Each is taken with
// the image, release and origin it holds, or refused with the reason.
#include "firmware/FirmwareFile.h"
#include "firmware/ControllerIds.h"
#include "support/FirmwareFiles.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lumo;
using FirmwareTestSupport::FirmwareFiles;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint16_t kVendor = VQ4::kControllerVendorId;
constexpr std::uint16_t kProduct = VQ4::kControllerProductId;
// 0xFFFF in a suffix field: as vendor and product it matches any device, and as device (bcdDevice)
// it gives no release, as the cases with kBare show.
constexpr std::uint16_t kAny = 0xFFFF;

// An image of 0.3.0 with its information block, and one without.
const Bytes kImage = FirmwareFiles::image(8192, 0x0030);
// The same image with its information block taken out, so its release must come from the suffix or
// from the user.
const Bytes kBare = FirmwareFiles::withoutInfoBlock(kImage);

// Builds a suffix with only the three ids set; the other fields keep tSuffix's defaults, which the
// cases take as a valid DFU 1.1 suffix.
FirmwareFiles::tSuffix suffix(std::uint16_t vendor, std::uint16_t product, std::uint16_t device) {
    FirmwareFiles::tSuffix s;
    s.vendor = vendor;
    s.product = product;
    s.device = device;
    return s;
}

// Copies the bytes and sets one of them; at() throws if the position lies past the end, so a case
// pointing outside its file fails instead of writing out of bounds.
Bytes changed(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// A suffix for the controller with no release and the given bcdDFU, for the DfuSe and DFU version
// refusals.
Bytes withDfuVersion(std::uint16_t version) {
    FirmwareFiles::tSuffix s = suffix(kVendor, kProduct, kAny);
    s.dfuVersion = version;
    return FirmwareFiles::withSuffix(kImage, s);
}

// A suffix whose length byte says the given value instead of the usual 16, for the length refusal.
Bytes withLength(std::uint8_t length) {
    FirmwareFiles::tSuffix s = suffix(kVendor, kProduct, kAny);
    s.length = length;
    return FirmwareFiles::withSuffix(kImage, s);
}

// Drops fromEnd bytes from the end, which must not exceed the size; cutting 4 bytes leaves a
// suffix without its CRC, and cutting 2 ends it inside the CRC.
Bytes cut(Bytes bytes, std::size_t fromEnd) {
    bytes.resize(bytes.size() - fromEnd);
    return bytes;
}

// The prefix goes in front of the image (GCC 12 at -O3 wrongly sees an
// out-of-bounds copy when the image is appended to a 6-byte vector).
Bytes dfuSe() {
    const std::uint8_t prefix[] = {'D', 'f', 'u', 'S', 'e', 0x01};
    Bytes bytes = kImage;
    bytes.insert(bytes.begin(), std::begin(prefix), std::end(prefix));
    return bytes;
}

// What an accepted file holds.
struct tHolds {
    // format is compared with formatText(), release with the image's release number, source with
    // releaseSource(), and imageSize with the image's size without the suffix.
    const char* format = nullptr;
    std::uint16_t release = 0;
    FirmwareFile::eReleaseSource source = FirmwareFile::eGiven;
    std::size_t imageSize = 0;
};

} // namespace

TEST(FirmwareFileTest, FilesAreTakenWithTheirImageAndReleaseOrRefusedSayingWhy) {
    // The format text for a suffix naming the controller's vendor and product, shared by several
    // cases.
    const std::string dfu0140 = ".dfu file (DFU 1.1 suffix, vendor 0x3A7C, product 0x0140)";
    // Each case gives the file's bytes and the release the user gave. It expects either a refusal
    // whose reason contains refused, or acceptance with what holds lists. The cases show the
    // precedence: the information block's release wins over the suffix's bcdDevice, which wins
    // over a given one. Any two that differ refuse the file, and a given release equal to the
    // file's counts as the file's. A suffix's CRC is checked before the image's own checks, so the
    // byte changed at 4000 is reported as a suffix CRC in one case and as an information block
    // CRC-32 in another.
    const struct {
        const char* name;
        Bytes bytes;
        std::optional<std::uint16_t> given;
        const char* refused; // the reason, or nullptr when the file is taken
        tHolds holds = {};
        bool releaseOption = true; // as vq4-update's --release; the wizard has none
    } cases[] = {
        {"suffix for the controller",
         FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, 0x0030)),
         {},
         nullptr,
         {dfu0140.c_str(), 0x0030, FirmwareFile::eInfoBlock, kImage.size()}},
        {"suffix for its DFU mode",
         FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct + 2, kAny)),
         {},
         nullptr,
         {".dfu file (DFU 1.1 suffix, vendor 0x3A7C, product 0x0142)", 0x0030,
          FirmwareFile::eInfoBlock, kImage.size()}},
        {"suffix for any device",
         FirmwareFiles::withSuffix(kImage, suffix(kAny, kAny, kAny)),
         {},
         nullptr,
         {".dfu file (DFU 1.1 suffix, vendor 0xFFFF, product 0xFFFF)", 0x0030,
          FirmwareFile::eInfoBlock, kImage.size()}},
        {"release in the suffix only",
         FirmwareFiles::withSuffix(kBare, suffix(kVendor, kProduct, 0x0031)),
         {},
         nullptr,
         {dfu0140.c_str(), 0x0031, FirmwareFile::eSuffix, kBare.size()}},
        {"release given for a suffix without one",
         FirmwareFiles::withSuffix(kBare, suffix(kVendor, kProduct, kAny)),
         0x0102,
         nullptr,
         {dfu0140.c_str(), 0x0102, FirmwareFile::eGiven, kBare.size()}},
        {"release given as the file gives it",
         FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, kAny)),
         0x0030,
         nullptr,
         {dfu0140.c_str(), 0x0030, FirmwareFile::eInfoBlock, kImage.size()}},
        {"raw image", kImage, {}, nullptr, {"raw image", 0x0030, FirmwareFile::eInfoBlock, 8192}},
        {"raw image given a release",
         kBare,
         0x0031,
         nullptr,
         {"raw image", 0x0031, FirmwareFile::eGiven, 8192}},
        {"raw image without a release",
         kBare,
         {},
         "its release cannot be known: give it with "
         "--release X.Y.Z"},
        {"suffix without a release",
         FirmwareFiles::withSuffix(kBare, suffix(kVendor, kProduct, kAny)),
         {},
         "its release cannot be known: give it with --release X.Y.Z"},
        {"without a release where none can be given",
         kBare,
         {},
         "its release cannot be known: it carries none this program can read (a DFU suffix "
         "with bcdDevice, or the image's information block)",
         {},
         false},
        {"another CRC",
         changed(FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, kAny)), 4000, 0x5A),
         {},
         "its DFU suffix gives the CRC 0x"},
        {"another vendor",
         FirmwareFiles::withSuffix(kImage, suffix(0x1234, kProduct, kAny)),
         {},
         "its DFU suffix is for vendor 0x1234, not the controller's 0x3A7C"},
        {"another product",
         FirmwareFiles::withSuffix(kImage, suffix(kVendor, 0x0150, kAny)),
         {},
         "its DFU suffix is for product 0x0150, not the controller's 0x0140 (0x0142 in DFU mode)"},
        {"block and suffix disagree",
         FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, 0x0031)),
         {},
         "its information block gives the release 0.3.0 (0x0030), but its DFU suffix gives 0.3.1 "
         "(0x0031)"},
        {"file and user disagree", kImage, 0x0031,
         "its information block gives the release 0.3.0 (0x0030), not the 0.3.1 (0x0031) given "
         "with --release"},
        {"suffix and user disagree",
         FirmwareFiles::withSuffix(kBare, suffix(kVendor, kProduct, 0x0031)), 0x0032,
         "its DFU suffix gives the release 0.3.1 (0x0031), not the 0.3.2 (0x0032) given with "
         "--release"},
        {"DfuSe prefix", dfuSe(), {}, "it is a DfuSe file (it starts with \"DfuSe\")"},
        {"DfuSe suffix",
         withDfuVersion(0x011A),
         {},
         "it is a DfuSe file (its suffix gives bcdDFU "
         "0x011A)"},
        {"another DFU version", withDfuVersion(0x0101), {}, "DFU version 0x0101, not 0x0100"},
        {"another suffix length", withLength(12), {}, "its DFU suffix gives a length of 12 bytes"},
        {"suffix without its CRC",
         cut(FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, kAny)), 4),
         {},
         "it ends with a DFU suffix that is cut short"},
        {"suffix cut in its CRC",
         cut(FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, kAny)), 2),
         {},
         "it ends with a DFU suffix that is cut short"},
        {"no vector table",
         changed(kImage, 3, 0x10),
         {},
         "the image in it failed its checks: it does not start with a Cortex-M vector table"},
        {"damaged information block",
         changed(kImage, 4000, 0x5A),
         {},
         "the image in it failed its checks: its information block gives the CRC-32 0x"},
        {"larger than the flash",
         FirmwareFiles::image(300000, 0x0030),
         {},
         "the image in it failed its checks: it has 300000 bytes, more than the controller's "
         "262144 bytes of flash"},
    };
    // Each case writes the same name, firmware.dfu, so each file takes the place of the one
    // before.
    FirmwareFiles files;
    for (const auto& c : cases) {
        // Names the case in any failure inside the loop.
        SCOPED_TRACE(c.name);
        // With releaseOption false the file is read as the wizard reads it, with no way to give a
        // release, which changes the wording of the release refusal.
        const FirmwareFile file(files.write("firmware.dfu", c.bytes),
                                c.releaseOption ? FirmwareFile::tGivenRelease::byOption(c.given)
                                                : FirmwareFile::tGivenRelease::none());
        if (c.refused) {
            EXPECT_FALSE(file.accepted());
            // Reasons are matched as substrings, so a case can pin the start of a reason, such as
            // "CRC 0x", without the computed value that follows.
            EXPECT_NE(file.reason().find(c.refused), std::string::npos) << file.reason();
            continue;
        }
        ASSERT_TRUE(file.accepted()) << file.reason();
        EXPECT_EQ(file.formatText(), c.holds.format);
        EXPECT_EQ(file.image().releaseNumber(), c.holds.release);
        EXPECT_EQ(file.releaseSource(), c.holds.source);
        // The image is the file's bytes as read, without the suffix.
        ASSERT_EQ(file.image().size(), c.holds.imageSize);
        // The image shares the storage of the bytes read from the file: its data pointer is the
        // file's, not a copy's.
        EXPECT_EQ(file.image().bytes().data(), file.fileBytes().data());
        // The image is the leading imageSize bytes of the file, which for a .dfu file are all but
        // its suffix.
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.begin() + c.holds.imageSize,
                               file.image().bytes().begin()));
        EXPECT_TRUE(file.image().passedChecks());
        // Only images made as test images are marked as such, and none of these is.
        EXPECT_FALSE(file.image().isTestImage());
    }
}

TEST(FirmwareFileTest, ATestImageInAFileStaysATestImage) {
    FirmwareFiles files;
    // The third argument of image() makes a test image of release 0x0027, which description()
    // shows as 0.2.7.
    const FirmwareFile file(files.write("test.bin", FirmwareFiles::image(8192, 0x0027, true)));
    ASSERT_TRUE(file.accepted()) << file.reason();
    EXPECT_TRUE(file.image().isTestImage());
    // The image keeps the path it was read from and names it in its description.
    EXPECT_EQ(file.image().file(), file.path());
    EXPECT_NE(file.image().description().find("a test image of 0.2.7 (8192 bytes) from the file "),
              std::string::npos)
        << file.image().description();
}

// Whatever the path names, nothing waits for a writer or a device, and
// nothing large is read.
TEST(FirmwareFileTest, PathsThatAreNoFirmwareFileAreRefusedWithoutBlocking) {
    FirmwareFiles files;
    const std::string fifo = files.folder() + "/fifo";
    // A named pipe with no writer: opening it for reading would wait for one, so the refusal must
    // come from the path's type before any read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = files.write("large.bin", {});
    // truncate makes a sparse file one byte over kMaxFileSize without writing its bytes; the
    // expected reason shows the limit as 1048576.
    ASSERT_EQ(::truncate(large.c_str(), off_t(FirmwareFile::kMaxFileSize + 1)), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {files.folder(), "it is a directory"},
        {fifo, "it is a named pipe (FIFO), not a regular file"},
        {"/dev/null", "it is a device, not a regular file"},
        {files.write("empty.bin", {}), "it is empty"},
        {large, "it has 1048577 bytes, more than the 1048576 a firmware file may have"},
        {files.folder() + "/missing.dfu", "it cannot be opened (No such file or directory)"},
    };
    // Each path is refused with exactly this reason and no bytes are kept, so nothing is read from
    // a device, a pipe or an oversized file.
    for (const auto& c : cases) {
        const FirmwareFile file(c.path);
        EXPECT_FALSE(file.accepted()) << c.path;
        EXPECT_EQ(file.reason(), c.reason) << c.path;
        EXPECT_TRUE(file.fileBytes().empty()) << c.path;
    }
    // refusal() wraps the reason in a full sentence naming the path.
    EXPECT_EQ(FirmwareFile(files.folder()).refusal(),
              "The firmware file " + files.folder() + " was refused: it is a directory.");
}

// Files whose suffix dfu-suffix (dfu-util) added, as makers of .dfu files
// add it.
TEST(FirmwareFileTest, SuffixesAddedByDfuSuffixAreRead) {
    // Skipped, not failed, when the tool is missing.
    if (!FirmwareFiles::haveDfuSuffix())
        GTEST_SKIP() << "dfu-suffix (dfu-util) is not installed; scripts/setup.sh installs it";
    FirmwareFiles files;
    const std::string forController = files.write("controller.dfu", kImage);
    ASSERT_TRUE(FirmwareFiles::addSuffixWithTool(forController, kVendor, kProduct, 0x0030));
    const std::string forAny = files.write("any.dfu", kBare);
    // Empty braces leave vendor, product and release unset, so that suffix matches any device and
    // carries no release.
    ASSERT_TRUE(FirmwareFiles::addSuffixWithTool(forAny, {}, {}, {}));
    const std::string forOther = files.write("other.dfu", kImage);
    ASSERT_TRUE(FirmwareFiles::addSuffixWithTool(forOther, 0x1234, kProduct, {}));

    const FirmwareFile controller(forController);
    ASSERT_TRUE(controller.accepted()) << controller.reason();
    EXPECT_EQ(controller.formatText(), ".dfu file (DFU 1.1 suffix, vendor 0x3A7C, product 0x0140)");
    // A DFU 1.1 suffix is 16 bytes, appended after the image.
    EXPECT_EQ(controller.fileBytes().size(), kImage.size() + 16);
    EXPECT_TRUE(std::equal(kImage.begin(), kImage.end(), controller.image().bytes().begin(),
                           controller.image().bytes().end()));
    // The hand-made suffix is the tool's, byte for byte.
    EXPECT_EQ(FirmwareFiles::read(forController),
              FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, 0x0030)));

    // Only where a release can be given does the refusal ask for one.
    EXPECT_EQ(FirmwareFile(forAny, FirmwareFile::tGivenRelease::byOption()).reason(),
              "its release cannot be known: give it with --release X.Y.Z");
    // Without the option, as in the wizard, the reason says no release can be read instead of
    // asking for one.
    EXPECT_EQ(FirmwareFile(forAny).reason(),
              "its release cannot be known: it carries none this program can read (a DFU suffix "
              "with bcdDevice, or the image's information block)");
    // The given release is used because the file carries none, and the image keeps the size of the
    // bytes before the suffix.
    const FirmwareFile given(forAny, FirmwareFile::tGivenRelease::byOption(0x0031));
    ASSERT_TRUE(given.accepted()) << given.reason();
    EXPECT_EQ(given.image().releaseNumber(), 0x0031);
    EXPECT_EQ(given.image().size(), kBare.size());

    // The vendor is checked here too, so a suffix made by the tool for another vendor is refused
    // as a hand-made one is.
    EXPECT_EQ(FirmwareFile(forOther).reason(),
              "its DFU suffix is for vendor 0x1234, not the controller's 0x3A7C");
}

namespace {

// Two key pairs made with minisign for the suite: the maker's, whose key the
// build trusts, and another one.
class FirmwareFileSignatureTest : public ::testing::Test {
protected:
    // Runs once for the suite, since making key pairs runs minisign; without minisign it leaves
    // all keys empty and SetUp skips each test.
    static void SetUpTestSuite() {
        if (!FirmwareFiles::haveMinisign())
            return;
        keys = std::make_unique<FirmwareFiles>();
        maker = keys->makeKeyPair("maker");
        other = keys->makeKeyPair("other");
        std::string problem;
        if (maker && other) {
            // The parse problem is not kept; a key that fails to parse stays empty, and SetUp's
            // assertion reports it.
            makerKey = MinisignVerifier::parsePublicKey(maker->publicKey, problem);
            otherKey = MinisignVerifier::parsePublicKey(other->publicKey, problem);
        }
    }
    // Releases the object holding the key pairs after the last test.
    static void TearDownTestSuite() { keys.reset(); }
    void SetUp() override {
        if (!FirmwareFiles::haveMinisign())
            GTEST_SKIP() << "minisign is not installed; scripts/setup.sh installs it";
        // Only reached with minisign installed, so a missing key here means making or parsing the
        // pairs went wrong.
        ASSERT_TRUE(makerKey && otherKey) << "minisign could not make the key pairs";
    }

    // Static, so the key pairs made once are shared by each test of the suite.
    static inline std::unique_ptr<FirmwareFiles> keys;
    static inline std::optional<FirmwareFiles::tKeyPair> maker, other;
    static inline std::optional<MinisignVerifier::tPublicKey> makerKey, otherKey;
};

// The signature file beside path, with its n-th line (from 0) changed by edit.
void editSignatureLine(const std::string& path, std::size_t n,
                       const std::function<void(std::string&)>& edit) {
    // The cases expect signaturePath to give the file's path followed by ".minisig".
    const std::string signature = FirmwareFile::signaturePath(path);
    const Bytes bytes = FirmwareFiles::read(signature);
    // Starts with one empty line, and each newline opens the next, so "a\nb\n" splits into "a",
    // "b" and a last empty string.
    std::vector<std::string> lines(1);
    for (std::uint8_t c : bytes) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(char(c));
    }
    edit(lines.at(n));
    std::ofstream out(signature, std::ios::binary | std::ios::trunc);
    // The last piece is skipped and each other line ends with a newline, so a file that ended with
    // one is written back with the same line ends.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        out << lines[i] << '\n';
}

// Another base64 character in the middle of the line.
void damageBase64(std::string& line) {
    // The middle character becomes 'A', or 'B' if it was 'A', so it always changes and stays a
    // base64 character; the signature still parses but no longer verifies.
    char& c = line[line.size() / 2];
    c = c == 'A' ? 'B' : 'A';
}

} // namespace

// With the maker's keys, a signature beside the file decides its origin: one
// that verifies over the whole file as read (a .dfu file's suffix included)
// makes it the maker's; one that is there and does not verify refuses the
// file, saying why (a symbolic link to nothing is a broken signature, not
// none); none leaves it unsigned. Without keys nothing is
// checked and the signature is not read: every file's origin cannot be
// checked, and no file is refused for its signature.
TEST_F(FirmwareFileSignatureTest, TheMakersSignatureDecidesTheOrigin) {
    FirmwareFiles files;
    const Bytes dfu = FirmwareFiles::withSuffix(kImage, suffix(kVendor, kProduct, 0x0030));
    // Each case makes its own file and what lies beside it, then the file is read once with the
    // maker's key and once with no keys.
    const struct {
        const char* name;
        // Makes the file and what lies beside it; returns its path.
        std::function<std::string()> make;
        // With the maker's key: the origin's text, or the refusal's reason.
        std::string withKeys;
        bool refusedWithKeys;
        // Without keys: whether a signature lies beside it.
        bool signaturePresent;
    } cases[] = {
        {"signed by the maker",
         [&] {
             const std::string path = files.write("good.dfu", dfu);
             // The text given to sign becomes the trusted comment, which the origin's text quotes.
             EXPECT_TRUE(FirmwareFiles::sign(path, *maker, "VQ4 firmware 0.3.0"));
             return path;
         },
         "signed by the maker (key id " + MinisignVerifier::keyIdText(makerKey->keyId) +
             ", \"VQ4 firmware 0.3.0\")",
         false, true},
        {"a comment with control characters",
         [&] {
             const std::string path = files.write("comment.dfu", dfu);
             // The escape character in the comment must come out as the four characters \x1b, not
             // as a raw control byte.
             EXPECT_TRUE(FirmwareFiles::sign(path, *maker, "VQ4 \x1b[2J firmware"));
             return path;
         },
         "\"VQ4 \\x1b[2J firmware\")", false, true},
        {"signed by another key",
         [&] {
             const std::string path = files.write("other.dfu", dfu);
             EXPECT_TRUE(FirmwareFiles::sign(path, *other, "VQ4 firmware 0.3.0"));
             return path;
         },
         ".minisig does not verify: signed by another key (key id " +
             MinisignVerifier::keyIdText(otherKey->keyId) + ")",
         true, true},
        {"the signature of another file",
         [&] {
             const std::string path = files.write("replaced.dfu", dfu);
             EXPECT_TRUE(FirmwareFiles::sign(path, *maker, "VQ4 firmware 0.3.0"));
             // The file is written again with another release after signing, so the signature
             // beside it is for bytes it no longer holds.
             files.write("replaced.dfu",
                         FirmwareFiles::withSuffix(FirmwareFiles::image(8192, 0x0031),
                                                   suffix(kVendor, kProduct, 0x0031)));
             return path;
         },
         ".minisig does not verify: the signature does not match the file", true, true},
        {"a damaged signature",
         [&] {
             const std::string path = files.write("damaged.dfu", dfu);
             EXPECT_TRUE(FirmwareFiles::sign(path, *maker, "VQ4 firmware 0.3.0"));
             editSignatureLine(path, 1, damageBase64);
             return path;
         },
         ".minisig does not verify: the signature does not match the file", true, true},
        {"a changed trusted comment",
         [&] {
             const std::string path = files.write("comment-changed.dfu", dfu);
             EXPECT_TRUE(FirmwareFiles::sign(path, *maker, "VQ4 firmware 0.3.0"));
             editSignatureLine(path, 2, [](std::string& line) { line += " (tested)"; });
             return path;
         },
         ".minisig does not verify: the trusted comment's signature does not match", true, true},
        {"a signature cut short",
         [&] {
             const std::string path = files.write("cut.dfu", dfu);
             // A signature file of a single line, fewer than the four minisign writes.
             files.write("cut.dfu.minisig", {'u', 'n', 't', 'r', 'u', 's', 't', 'e', 'd', '\n'});
             return path;
         },
         ".minisig does not verify: malformed signature: the signature file has 1 line, not 4",
         true, true},
        {"an empty signature",
         [&] {
             // An empty signature file is there but holds nothing to verify, so the file is
             // refused.
             files.write("empty-signature.dfu.minisig", {});
             return files.write("empty-signature.dfu", dfu);
         },
         "empty-signature.dfu.minisig is empty", true, true},
        {"a signature that is a folder",
         [&] {
             EXPECT_EQ(::mkdir((files.folder() + "/folder.dfu.minisig").c_str(), 0700), 0);
             return files.write("folder.dfu", dfu);
         },
         "folder.dfu.minisig is a directory", true, true},
        {"a signature that is a symbolic link to nothing",
         [&] {
             // The link points to a name that is never made, so the signature exists as a path but
             // cannot be read.
             EXPECT_EQ(
                 ::symlink("gone.minisig", (files.folder() + "/dangling.dfu.minisig").c_str()), 0);
             return files.write("dangling.dfu", dfu);
         },
         "dangling.dfu.minisig is a symbolic link to nothing (its target does not exist)", true,
         true},
        {"no signature", [&] { return files.write("unsigned.dfu", dfu); },
         "not signed by the maker (no signature " + files.folder() +
             "/unsigned.dfu.minisig beside it)",
         false, false},
    };
    // Only the maker's key is trusted; the other key pair signs the case that must be refused.
    const std::vector<MinisignVerifier::tPublicKey> trusted{*makerKey};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        // The empty braces give no release; only the keys differ between the two readings.
        const FirmwareFile withKeys(path, {}, FirmwareFile::tMakerKeys::of(trusted));
        if (c.refusedWithKeys) {
            EXPECT_FALSE(withKeys.accepted());
            // Each refusal names the signature by its full path.
            EXPECT_NE(withKeys.reason().find("its signature " + path), std::string::npos)
                << withKeys.reason();
            EXPECT_NE(withKeys.reason().find(c.withKeys), std::string::npos) << withKeys.reason();
        } else {
            ASSERT_TRUE(withKeys.accepted()) << withKeys.reason();
            EXPECT_NE(withKeys.image().origin().text().find(c.withKeys), std::string::npos)
                << withKeys.image().origin().text();
            // Only a file with no signature beside it needs permission; a maker-signed one does
            // not.
            EXPECT_EQ(withKeys.image().origin().needsPermission(), !c.signaturePresent);
        }

        // With no keys every file is accepted and marked uncheckable; its text mentions a
        // signature only when one lies beside the file, broken ones included.
        const FirmwareFile withoutKeys(path, {}, FirmwareFile::tMakerKeys{});
        ASSERT_TRUE(withoutKeys.accepted()) << withoutKeys.reason();
        const FirmwareOrigin& origin = withoutKeys.image().origin();
        EXPECT_EQ(origin.kind(), FirmwareOrigin::eUncheckable);
        EXPECT_FALSE(origin.needsPermission());
        EXPECT_EQ(origin.text(), "cannot be checked: this build has no maker keys" +
                                     (c.signaturePresent ? "; the signature " + path +
                                                               ".minisig beside it is "
                                                               "not checked"
                                                         : std::string()));
    }
}

// A build given keys that could not be made ready (libsodium did not
// start) still has keys: a file without a signature is unsigned, not
// uncheckable, and a signature verifies against none of them.
TEST_F(FirmwareFileSignatureTest, KeysGivenButNotReadyStillMakeAFileUnsigned) {
    FirmwareFiles files;
    const std::string plain = files.write("plain.bin", kImage);
    const std::string signedFile = files.write("signed.bin", kImage);
    ASSERT_TRUE(FirmwareFiles::sign(signedFile, *maker, "VQ4 firmware 0.3.0"));
    // An empty key list with its second member set, which stands for keys given that could not be
    // made ready.
    const FirmwareFile::tMakerKeys notReady{{}, true};

    const FirmwareFile unsignedFile(plain, {}, notReady);
    ASSERT_TRUE(unsignedFile.accepted()) << unsignedFile.reason();
    // Unsigned, not uncheckable as with tMakerKeys{}, since keys were given.
    EXPECT_EQ(unsignedFile.image().origin().kind(), FirmwareOrigin::eUnsigned);
    // Its signature verifies against none of the keys, so the file is refused.
    EXPECT_FALSE(FirmwareFile(signedFile, {}, notReady).accepted());
}
