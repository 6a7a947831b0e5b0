/*
 * Tests MinisignVerifier against keys and signatures made by the minisign command-line tool, which
 * must be installed. A suite-wide fixture makes two key pairs in a temporary directory and signs
 * one fixed 5000-byte file with the first pair, once prehashed and once legacy. It keeps the key
 * and signature texts in static members that every test shares. The tests feed those texts, whole
 * or rebuilt line by line with the local helpers, to parsePublicKey, parseSignature, verify and
 * keyIdText. They compare each outcome and reason string exactly.
 */
#include "firmware/MinisignVerifier.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Lumo;
namespace fs = std::filesystem;

namespace {

using tVerification = MinisignVerifier::tVerification;

std::string readText(const fs::path& path) {
    // Binary mode keeps CR LF and any stray bytes, so the parser sees exactly what minisign wrote.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // minisign reads it.
    std::ofstream(path, std::ios::binary) << text;
}

void minisign(const std::vector<std::string>& arguments) {
    // argv[0] is the program name that ChildProcess runs, and the caller's arguments follow it.
    std::vector<std::string> argv{"minisign"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ClipboardTestSupport::ChildProcess child(argv);
    // A failed start or a nonzero exit is reported with minisign's output, and arguments[0] names
    // the mode that failed.
    ASSERT_TRUE(child.started()) << "minisign is not installed";
    child.wait();
    ASSERT_EQ(child.exitStatus(), 0) << "minisign " << arguments[0] << ": " << child.output();
}

// Splits on '\n' and drops it but keeps any '\r'; a final newline adds no empty line, so "a\nb\n"
// gives {"a", "b"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Every line gets the terminator, the last one included, so joined(lines(t)) gives t back whenever
// t ended with '\n'.
std::string joined(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// Standard padded base64, used to build signature and key lines byte by byte.
std::string base64(const std::string& bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // n is the number of real bytes in this group, from 1 to 3. Missing bytes are zero, and n
        // + 1 characters are emitted before '=' padding, so one zero byte gives "AA==" and 74
        // bytes give 100 characters ending in one '='.
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? std::uint8_t(bytes[i + k]) : 0);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// Lowest byte first, the order minisign uses for key ids inside key and signature blobs:
// 0x0123456789ABCDEF gives EF CD AB 89 67 45 23 01.
std::string littleEndian(std::uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

// Another base64 character in place of the one at `at`.
std::string damaged(std::string line, std::size_t at) {
    // The new character always differs from the old one and is still base64, so the line keeps its
    // length and decodes to different bytes.
    line[at] = line[at] == 'A' ? 'B' : 'A';
    return line;
}

// Two key pairs made with minisign for the whole suite, a file and its
// signatures (prehashed, the default, and legacy) by the maker's key.
class MinisignVerifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // literal.
        char pattern[] = "/tmp/vq4-minisign-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file.resize(5000);
        for (std::size_t i = 0; i < file.size(); ++i)
            file[i] = std::uint8_t(i * 7 + i / 251);
        writeText(dir / "firmware.bin", std::string(file.begin(), file.end()));
        // -W makes keys without a password, so signing needs no prompt.
        for (const char* who : {"maker", "other"})
            minisign({"-G", "-W", "-p", (dir / who).string() + ".pub", "-s",
                      (dir / who).string() + ".key"});
        const std::string firmware = (dir / "firmware.bin").string();
        const std::string key = (dir / "maker.key").string();
        // Without -x the signature goes next to the file with .minisig appended; this is the
        // prehashed one, carrying kComment as its trusted comment.
        minisign({"-S", "-s", key, "-m", firmware, "-t", kComment});
        // -l signs the legacy way, and -x sends it to its own path so the prehashed signature is
        // not overwritten.
        minisign({"-S", "-l", "-s", key, "-m", firmware, "-x", firmware + ".legacy", "-t",
                  "legacy signature"});
        makerPub = readText(dir / "maker.pub");
        otherPub = readText(dir / "other.pub");
        prehashed = readText(firmware + ".minisig");
        legacy = readText(firmware + ".legacy");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // A parse failure is recorded with the parser's problem but does not stop the test; an empty
    // key is returned instead.
    static MinisignVerifier::tPublicKey key(const std::string& text) {
        std::string problem;
        const auto parsed = MinisignVerifier::parsePublicKey(text, problem);
        EXPECT_TRUE(parsed) << problem;
        return parsed.value_or(MinisignVerifier::tPublicKey{});
    }
    // The key id as minisign wrote it in the .pub file's comment.
    static std::string keyIdOf(const std::string& pub) {
        // The .pub file's first line ends with the key id, so the text after its last space is the
        // id.
        const std::string comment = lines(pub)[0];
        return comment.substr(comment.rfind(' ') + 1);
    }

    // Static inline members are filled once by SetUpTestSuite and read by every test.
    static constexpr const char* kComment = "VQ4 firmware 0.2.7";
    static inline fs::path dir;
    static inline std::vector<std::uint8_t> file;
    static inline std::string makerPub, otherPub, prehashed, legacy;
};

} // namespace

// Both kinds of signature verify for a trusted key, with their trusted
// comment and the key that signed; nothing else does. Both signatures must
// hold: the file's and the one binding the trusted comment to it.
TEST_F(MinisignVerifierTest, VerifiesOnlyIntactSignaturesOfTrustedKeys) {
    // The maker's key is second on purpose, so the expected keyIndex of 1 shows the index is the
    // matching key's place in this list.
    const std::vector<MinisignVerifier::tPublicKey> both{key(otherPub), key(makerPub)};
    const std::vector<MinisignVerifier::tPublicKey> otherOnly{key(otherPub)};
    std::vector<std::uint8_t> damagedFile = file;
    // Flips the lowest bit of one byte well inside the file.
    damagedFile[4321] ^= 0x01;
    const auto pre = lines(prehashed);
    const auto old = lines(legacy);
    // The legacy signature's bytes under the prehashed algorithm.
    std::string problem;
    const auto legacyParsed = MinisignVerifier::parseSignature(legacy, problem);
    ASSERT_TRUE(legacyParsed) << problem;
    // The legacy signature's key id and signature bytes are rebuilt under "ED" instead of "Ed".
    // The file is then checked in its prehashed form, and this must count as a file mismatch, not
    // as malformed or verified.
    const std::string relabelled =
        base64("ED" + littleEndian(legacyParsed->keyId) +
               std::string(legacyParsed->signature.begin(), legacyParsed->signature.end()));

    // The reason names the key id found in the signature, which is the maker's even when only the
    // other key is trusted.
    const std::string otherKey = "signed by another key (key id " + keyIdOf(makerPub) + ")";
    const std::string fileMismatch = "the signature does not match the file";
    const std::string commentMismatch = "the trusted comment's signature does not match";
    // One row per signature text: which file and key list to use, the expected outcome, and the
    // expected comment or reason.
    struct tCase {
        const char* name;
        std::string signature;
        bool damagedFile;
        bool otherKeyOnly;
        tVerification::eOutcome outcome;
        std::string says; // the trusted comment, or the reason
    } cases[] = {
        {"prehashed", prehashed, false, false, tVerification::eVerified, kComment},
        {"legacy", legacy, false, false, tVerification::eVerified, "legacy signature"},
        {"CR LF line ends", joined(pre, "\r\n"), false, false, tVerification::eVerified, kComment},
        {"untrusted comment changed",
         joined({"untrusted comment: anything", pre[1], pre[2], pre[3]}), false, false,
         tVerification::eVerified, kComment},
        {"not a trusted key", prehashed, false, true, tVerification::eOtherKey, otherKey},
        {"legacy, not a trusted key", legacy, false, true, tVerification::eOtherKey, otherKey},
        {"file damaged", prehashed, true, false, tVerification::eFileMismatch, fileMismatch},
        {"file damaged, legacy", legacy, true, false, tVerification::eFileMismatch, fileMismatch},
        {"signature damaged", joined({pre[0], damaged(pre[1], 60), pre[2], pre[3]}), false, false,
         tVerification::eFileMismatch, fileMismatch},
        {"legacy signature as prehashed", joined({old[0], relabelled, old[2], old[3]}), false,
         false, tVerification::eFileMismatch, fileMismatch},
        {"trusted comment changed",
         joined({pre[0], pre[1], "trusted comment: VQ4 firmware 9.9.9", pre[3]}), false, false,
         tVerification::eCommentMismatch, commentMismatch},
        {"trusted comment lengthened", joined({pre[0], pre[1], pre[2] + " ", pre[3]}), false, false,
         tVerification::eCommentMismatch, commentMismatch},
        {"global signature damaged", joined({pre[0], pre[1], pre[2], damaged(pre[3], 30)}), false,
         false, tVerification::eCommentMismatch, commentMismatch},
        {"trusted comment of another signature", joined({pre[0], pre[1], old[2], old[3]}), false,
         false, tVerification::eCommentMismatch, commentMismatch},
    };
    for (const tCase& c : cases) {
        // Names the row in any failure message from this iteration.
        SCOPED_TRACE(c.name);
        const auto result = MinisignVerifier::verify(
            c.damagedFile ? damagedFile : file, c.signature, c.otherKeyOnly ? otherOnly : both);
        EXPECT_EQ(result.outcome, c.outcome) << result.reason;
        // A verified result must carry no reason, and a refused one must carry no trusted comment.
        if (result.verified()) {
            EXPECT_EQ(result.trustedComment, c.says);
            EXPECT_EQ(result.keyIndex, 1u);
            EXPECT_EQ(MinisignVerifier::keyIdText(result.keyId), keyIdOf(makerPub));
            EXPECT_EQ(result.reason, "");
        } else {
            EXPECT_EQ(result.reason, c.says);
            EXPECT_EQ(result.trustedComment, "");
        }
    }
    // With an empty key list no signature can match, so even a good one is reported as another
    // key's.
    EXPECT_EQ(MinisignVerifier::verify(file, prehashed, {}).outcome, tVerification::eOtherKey)
        << "no trusted key verifies nothing";
}

// A file that is not a signature is refused as malformed, saying what is
// wrong, before any key is looked at; no input crashes the parser.
TEST_F(MinisignVerifierTest, RefusesMalformedSignatureFiles) {
    const auto pre = lines(prehashed);
    // 64 bytes, the length of an Ed25519 signature; the byte value does not matter because each
    // case fails before any check.
    const std::string sigBytes = std::string(64, '\x5a');
    const std::string keyId = littleEndian(0x0123456789ABCDEFull);
    // Four well-formed lines in which only the total length is too large, so the size limit is the
    // one problem.
    const std::string oversized =
        joined({"untrusted comment: " + std::string(MinisignVerifier::kMaxSignatureFileSize, 'x'),
                pre[1], pre[2], pre[3]});
    // Each row pairs a signature text with the problem expected after the "malformed signature: "
    // prefix; note "1 byte" is singular.
    const std::pair<std::string, std::string> cases[] = {
        {"", "the signature file is empty"},
        {"untrusted comment: x\n", "the signature file has 1 line, not 4"},
        {std::string("\0\x01\xff\n\x89PNG\r\n", 9), "the signature file has 2 lines, not 4"},
        {joined({pre[0], pre[1], pre[2]}), "the signature file has 3 lines, not 4"},
        {joined({pre[0], pre[1], pre[2], pre[3], "more"}), "the signature file has 5 lines, not 4"},
        {oversized, "the signature file has " + std::to_string(oversized.size()) +
                        " bytes; one has at most 4096"},
        {joined({"comment: x", pre[1], pre[2], pre[3]}),
         "the first line is not an untrusted comment"},
        {joined({pre[0], pre[1], "untrusted comment: x", pre[3]}),
         "the third line is not a trusted comment"},
        {joined({pre[0], pre[1].substr(0, 99), pre[2], pre[3]}),
         "the signature line is not base64"},
        {joined({pre[0], pre[1] + "!", pre[2], pre[3]}), "the signature line is not base64"},
        {joined({pre[0], base64("ED" + keyId + sigBytes.substr(1)), pre[2], pre[3]}),
         "the signature line holds 73 bytes, not 74"},
        {joined({pre[0], "AA==", pre[2], pre[3]}), "the signature line holds 1 byte, not 74"},
        {joined({pre[0], base64("Xy" + keyId + sigBytes), pre[2], pre[3]}),
         "the signature's algorithm is 'Xy', not 'ED' or 'Ed'"},
        {joined({pre[0], base64(std::string(2, '\0') + keyId + sigBytes), pre[2], pre[3]}),
         "the signature's algorithm is 0x0000, not 'ED' or 'Ed'"},
        {joined({pre[0], pre[1], pre[2], "%%%%"}),
         "the trusted comment's signature line is not base64"},
        {joined({pre[0], pre[1], pre[2], base64(sigBytes + "!")}),
         "the trusted comment's signature holds 65 bytes, not 64"},
    };
    // Only the maker's key is trusted, yet every case must fail as malformed rather than as
    // another key's.
    const std::vector<MinisignVerifier::tPublicKey> trusted{key(makerPub)};
    for (const auto& [text, problem] : cases) {
        const auto result = MinisignVerifier::verify(file, text, trusted);
        EXPECT_EQ(result.outcome, tVerification::eMalformed) << text;
        EXPECT_EQ(result.reason, "malformed signature: " + problem) << text;
    }

    // Every cut and every changed byte of a good signature is refused and
    // says why, but for a change of the untrusted comment and a cut of the
    // last line end.
    for (std::size_t at = 0; at < prehashed.size(); ++at) {
        // XOR 0x20 flips a letter's case, turns a space into NUL and '\n' into '*', so each
        // position gets a real change.
        std::string changed = prehashed;
        changed[at] = char(changed[at] ^ 0x20);
        const auto cut = MinisignVerifier::verify(file, prehashed.substr(0, at), trusted);
        // Only dropping the final newline still verifies; every shorter prefix, down to the empty
        // text, is refused.
        EXPECT_EQ(cut.verified(), at == prehashed.size() - 1) << at << ": " << cut.reason;
        const auto change = MinisignVerifier::verify(file, changed, trusted);
        // A change in the untrusted comment line may still verify, so refusal is required only
        // from the second line on.
        if (at >= pre[0].size()) {
            EXPECT_FALSE(change.verified()) << at;
        }
        // For any change, a reason is given exactly when the signature is refused.
        EXPECT_EQ(change.reason.empty(), change.verified()) << at;
    }
}

// A public key is its .pub file or the base64 line alone; anything else is
// refused, saying why.
TEST_F(MinisignVerifierTest, ParsesPublicKeysAndSaysWhatIsWrongWithOthers) {
    // pub[0] is the untrusted comment line and pub[1] the base64 key line.
    const auto pub = lines(makerPub);
    std::string problem;
    // The whole .pub file, the bare key line, the key line with padding, CR LF and a blank line,
    // and the file with CR LF ends must all parse.
    for (const std::string& text :
         {makerPub, pub[1], "  " + pub[1] + " \r\n\n", joined(pub, "\r\n")}) {
        const auto parsed = MinisignVerifier::parsePublicKey(text, problem);
        ASSERT_TRUE(parsed) << text << ": " << problem;
        EXPECT_EQ(MinisignVerifier::keyIdText(parsed->keyId), keyIdOf(makerPub));
    }
    // The generated keys rarely have a leading zero nibble; the key file's
    // comment leaves it out, so the program's messages must too.
    EXPECT_EQ(MinisignVerifier::keyIdText(0x0D82C3C52F53F3F7ull), "D82C3C52F53F3F7");

    // The key id placed inside the hand-built key blobs below.
    const std::string keyId = littleEndian(0x0123456789ABCDEFull);
    // Fifty-two base64 characters decode to 39 bytes, and "Ed" + 8 + 40 bytes makes 50. The
    // leading 'R' of "Ed..." replaced by 'Q' clears one bit of 'E', which gives 'A'.
    const std::pair<std::string, std::string> cases[] = {
        {"", "it is empty"},
        {" \n\n", "it is empty"},
        {joined({pub[0], pub[0], pub[1]}),
         "it has 3 lines, not the key's line with an untrusted comment line before it"},
        {joined({"minisign public key", pub[1]}),
         "the line before the key is not an untrusted comment"},
        {pub[0], "the key is not base64"},
        {pub[1].substr(1), "the key is not base64"},
        {"AA==", "the key holds 1 byte, not 42"},
        {pub[1].substr(0, 52), "the key holds 39 bytes, not 42"},
        {base64("Ed" + keyId + std::string(40, '\x11')), "the key holds 50 bytes, not 42"},
        {"Q" + pub[1].substr(1), "the key's algorithm is 'Ad', not 'Ed'"},
        {base64("ED" + keyId + std::string(32, '\x11')), "the key's algorithm is 'ED', not 'Ed'"},
        {base64("Ed" + keyId + std::string(32, '\0')), "the key is not a valid Ed25519 public key"},
        {std::string(MinisignVerifier::kMaxPublicKeySize + 1, 'A'),
         "it has 4097 bytes; a public key file has at most 4096"},
    };
    // problem is reused from above, so each refusal must overwrite it with its own reason.
    for (const auto& [text, why] : cases) {
        EXPECT_FALSE(MinisignVerifier::parsePublicKey(text, problem)) << text;
        EXPECT_EQ(problem, why) << text;
    }
}
