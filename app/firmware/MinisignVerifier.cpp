/*
 * Parses minisign public keys and signature files and checks a file's signature against them with
 * libsodium. verify drives everything: it makes sure libsodium started, parses the four-line
 * signature file into a tSignature, picks the trusted key whose id matches, then checks the file
 * signature and finally the global signature over the trusted comment. Both parsers reduce their
 * text with trimmed and splitLines, decode lines with decodeBase64 and report failures as one-line
 * text through problem. The only shared state is the once-only libsodium start in sodiumReady,
 * which parsePublicKey and verify consult before any other libsodium call.
 */
#include "firmware/MinisignVerifier.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Lumo {

namespace {

// The untrusted prefix is only tested, so any text may follow its colon; the trusted prefix
// includes its space because the comment text is cut right after it.
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kAlgorithmSize = 2;
constexpr std::size_t kKeyIdSize = 8;
// Decoded line sizes: 2 + 8 + 32 = 42 bytes for a key, 2 + 8 + 64 = 74 bytes for a signature line.
constexpr std::size_t kPublicKeySize = kAlgorithmSize + kKeyIdSize + 32;
constexpr std::size_t kSignatureLineSize = kAlgorithmSize + kKeyIdSize + 64;

bool sodiumReady() {
    // A function-local static runs sodium_init once, on the first call, and later calls return the
    // stored result.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Returns a view into the same text; only ASCII white space is removed.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text's lines without their line ends (LF or CR LF); blank lines at the
// end are dropped.
std::vector<std::string_view> splitLines(std::string_view text) {
    // Example: "a\r\nb\n\n" gives "a", "b" and "", and the blank last line is then dropped,
    // leaving 2 lines.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // A final line without LF ends the loop; a text ending in LF leaves nothing, so no empty
        // line is added for it.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    // Only trailing blank lines go; a blank line in the middle stays and counts, so a signature
    // file with one gets 5 lines and is refused.
    while (!lines.empty() && trimmed(lines.back()).empty())
        lines.pop_back();
    return lines;
}

// The bytes of a padded base64 text, or nothing when it is not base64 (a
// character outside the alphabet, missing or misplaced padding, stray bits).
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    // Every 4 base64 characters give at most 3 bytes, plus slack: a 56-character key line gets 45
    // bytes of room and comes out at 42.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t size = 0;
    // Empty text is refused here, so a decoded result is never empty; with no characters to
    // ignore, any non-base64 character makes libsodium fail.
    if (text.empty() ||
        sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

// Reads the 8 bytes from the last to the first, so bytes 01 00 00 00 00 00 00 00 give id 1
// (little-endian).
std::uint64_t readKeyId(const std::uint8_t* bytes) {
    std::uint64_t id = 0;
    for (std::size_t i = kKeyIdSize; i-- > 0;)
        id = (id << 8) | bytes[i];
    return id;
}

// The two algorithm bytes as users read them: 'Ed', or in hex when they are
// not printable.
std::string algorithmText(const std::uint8_t* bytes) {
    // Space (0x20) counts as unprintable, so bytes 0x00 0xFF read "0x00FF" while 'E','d' read
    // "'Ed'".
    const auto printable = [](std::uint8_t c) { return c >= 0x21 && c <= 0x7E; };
    if (printable(bytes[0]) && printable(bytes[1]))
        return "'" + std::string(reinterpret_cast<const char*>(bytes), kAlgorithmSize) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X%02X", bytes[0], bytes[1]);
    return hex;
}

// "1 line", "2 lines": a count with its noun in agreement.
std::string counted(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Example: holds("the key", 40, 42) gives "the key holds 40 bytes, not 42".
std::string holds(const char* what, std::size_t size, std::size_t wanted) {
    return std::string(what) + " holds " + counted(size, "byte") + ", not " +
           std::to_string(wanted);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// The signature line: algorithm, key id and the signature of the file.
bool readSignatureLine(std::string_view line, MinisignVerifier::tSignature& signature,
                       std::string& problem) {
    const auto bytes = decodeBase64(trimmed(line));
    if (!bytes) {
        problem = "the signature line is not base64";
        return false;
    }
    if (bytes->size() != kSignatureLineSize) {
        problem = holds("the signature line", bytes->size(), kSignatureLineSize);
        return false;
    }
    const std::uint8_t* at = bytes->data();
    // Only 'ED' (hashed) and 'Ed' (the file itself) are accepted; 'ED' sets prehashed, which
    // signsFile reads.
    if (at[0] == 'E' && (at[1] == 'd' || at[1] == 'D')) {
        signature.prehashed = at[1] == 'D';
    } else {
        problem = "the signature's algorithm is " + algorithmText(at) + ", not 'ED' or 'Ed'";
        return false;
    }
    // Key id from bytes 2 to 9, signature from bytes 10 to 73 of the 74.
    signature.keyId = readKeyId(at + kAlgorithmSize);
    std::memcpy(signature.signature.data(), at + kAlgorithmSize + kKeyIdSize,
                signature.signature.size());
    return true;
}

bool readGlobalSignature(std::string_view line, MinisignVerifier::tSignature& signature,
                         std::string& problem) {
    const auto bytes = decodeBase64(trimmed(line));
    if (!bytes) {
        problem = "the trusted comment's signature line is not base64";
        return false;
    }
    // The global signature line carries exactly 64 bytes, with no algorithm or key id.
    if (bytes->size() != signature.globalSignature.size()) {
        problem = holds("the trusted comment's signature", bytes->size(),
                        signature.globalSignature.size());
        return false;
    }
    std::memcpy(signature.globalSignature.data(), bytes->data(), bytes->size());
    return true;
}

bool signs(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
           const MinisignVerifier::tPublicKey& key) {
    // True only when libsodium reports the detached signature valid for this key.
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       key.key.data()) == 0;
}

// Whether the signature holds for the message: the file itself ("Ed") or its
// BLAKE2b-512 hash ("ED").
bool signsFile(const MinisignVerifier::tSignature& signature, std::span<const std::uint8_t> message,
               const MinisignVerifier::tPublicKey& key) {
    if (!signature.prehashed)
        return signs(signature.signature, message, key);
    // crypto_generichash_BYTES_MAX is 64, so this unkeyed hash is BLAKE2b-512.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    return signs(signature.signature, hash, key);
}

// Whether the global signature holds: it signs the signature followed by
// the trusted comment.
bool signsComment(const MinisignVerifier::tSignature& signature,
                  const MinisignVerifier::tPublicKey& key) {
    // The signed bytes are the 64 signature bytes then the comment text: an 11-character comment
    // gives 75 bytes.
    std::vector<std::uint8_t> signedBytes(signature.signature.begin(), signature.signature.end());
    signedBytes.insert(signedBytes.end(), signature.trustedComment.begin(),
                       signature.trustedComment.end());
    return signs(signature.globalSignature, signedBytes, key);
}

MinisignVerifier::tVerification refused(MinisignVerifier::tVerification::eOutcome outcome,
                                        std::string reason, std::uint64_t keyId = 0) {
    // keyId stays 0 for refusals made before a signature was read (unavailable, malformed).
    MinisignVerifier::tVerification result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    result.keyId = keyId;
    return result;
}

} // namespace

std::optional<MinisignVerifier::tPublicKey> MinisignVerifier::parsePublicKey(std::string_view text,
                                                                             std::string& problem) {
    // Checked first because the final point check calls libsodium.
    if (!sodiumReady()) {
        problem = "libsodium could not be started";
        return std::nullopt;
    }
    // The size limit bounds the work before any splitting or decoding.
    if (text.size() > kMaxPublicKeySize) {
        problem = "it has " + counted(text.size(), "byte") + "; a public key file has at most " +
                  std::to_string(kMaxPublicKeySize);
        return std::nullopt;
    }
    // Trimming first drops blank lines around the key, so a bare key line with spaces or line ends
    // around it counts as 1 line.
    std::vector<std::string_view> lines = splitLines(trimmed(text));
    if (lines.empty()) {
        problem = "it is empty";
        return std::nullopt;
    }
    if (lines.size() > 2) {
        problem = "it has " + counted(lines.size(), "line") +
                  ", not the key's line with an untrusted comment line before it";
        return std::nullopt;
    }
    // A single line is taken as the key itself; with two, the first must be the untrusted comment.
    if (lines.size() == 2 && !startsWith(lines[0], kUntrustedPrefix)) {
        problem = "the line before the key is not an untrusted comment";
        return std::nullopt;
    }
    // The key is the last line in both accepted shapes.
    const auto bytes = decodeBase64(trimmed(lines.back()));
    if (!bytes) {
        problem = "the key is not base64";
        return std::nullopt;
    }
    if (bytes->size() != kPublicKeySize) {
        problem = holds("the key", bytes->size(), kPublicKeySize);
        return std::nullopt;
    }
    const std::uint8_t* at = bytes->data();
    // Keys accept only 'Ed'; 'ED' marks hashed signatures, not keys.
    if (at[0] != 'E' || at[1] != 'd') {
        problem = "the key's algorithm is " + algorithmText(at) + ", not 'Ed'";
        return std::nullopt;
    }
    tPublicKey key;
    key.keyId = readKeyId(at + kAlgorithmSize);
    std::memcpy(key.key.data(), at + kAlgorithmSize + kKeyIdSize, key.key.size());
    // A point off the curve, of small order or not in canonical form can
    // verify no signature: refuse it here rather than every file later.
    if (crypto_core_ed25519_is_valid_point(key.key.data()) != 1) {
        problem = "the key is not a valid Ed25519 public key";
        return std::nullopt;
    }
    // Cleared on success so a message left from an earlier failed call does not linger.
    problem.clear();
    return key;
}

std::optional<MinisignVerifier::tSignature> MinisignVerifier::parseSignature(std::string_view text,
                                                                             std::string& problem) {
    // Refused here with its own message; splitLines would otherwise report "0 lines".
    if (text.empty()) {
        problem = "the signature file is empty";
        return std::nullopt;
    }
    if (text.size() > kMaxSignatureFileSize) {
        problem = "the signature file has " + counted(text.size(), "byte") + "; one has at most " +
                  std::to_string(kMaxSignatureFileSize);
        return std::nullopt;
    }
    // Unlike a key, the text is not trimmed: a leading blank line counts and moves every line
    // down.
    const std::vector<std::string_view> lines = splitLines(text);
    if (lines.size() != 4) {
        problem = "the signature file has " + counted(lines.size(), "line") + ", not 4";
        return std::nullopt;
    }
    if (!startsWith(lines[0], kUntrustedPrefix)) {
        problem = "the first line is not an untrusted comment";
        return std::nullopt;
    }
    if (!startsWith(lines[2], kTrustedPrefix)) {
        problem = "the third line is not a trusted comment";
        return std::nullopt;
    }
    // The short-circuit keeps the problem of the first line that fails.
    tSignature signature;
    if (!readSignatureLine(lines[1], signature, problem) ||
        !readGlobalSignature(lines[3], signature, problem))
        return std::nullopt;
    // The text is kept untrimmed after its prefix, because the global signature covers exactly
    // these bytes, trailing spaces included.
    signature.trustedComment = std::string(lines[2].substr(kTrustedPrefix.size()));
    problem.clear();
    return signature;
}

MinisignVerifier::tVerification MinisignVerifier::verify(std::span<const std::uint8_t> message,
                                                         std::string_view signatureFile,
                                                         std::span<const tPublicKey> trustedKeys) {
    // Nothing is parsed when libsodium is not available.
    if (!sodiumReady())
        return refused(tVerification::eUnavailable,
                       "signatures cannot be checked: libsodium could not be started");
    std::string problem;
    const std::optional<tSignature> signature = parseSignature(signatureFile, problem);
    if (!signature)
        return refused(tVerification::eMalformed, "malformed signature: " + problem);
    // Only the first key with a matching id is tried; a later key with the same id is never
    // checked.
    const auto key = std::find_if(trustedKeys.begin(), trustedKeys.end(),
                                  [&](const tPublicKey& k) { return k.keyId == signature->keyId; });
    // An empty trustedKeys always ends here, as eOtherKey with the signature's key id.
    if (key == trustedKeys.end())
        return refused(tVerification::eOtherKey,
                       "signed by another key (key id " + keyIdText(signature->keyId) + ")",
                       signature->keyId);
    // The file is checked before the comment, so a signature wrong in both reports eFileMismatch.
    if (!signsFile(*signature, message, *key))
        return refused(tVerification::eFileMismatch, "the signature does not match the file",
                       signature->keyId);
    if (!signsComment(*signature, *key))
        return refused(tVerification::eCommentMismatch,
                       "the trusted comment's signature does not match", signature->keyId);
    tVerification result;
    result.outcome = tVerification::eVerified;
    result.keyId = key->keyId;
    // keyIndex is the key's position in trustedKeys.
    result.keyIndex = std::size_t(key - trustedKeys.begin());
    result.trustedComment = signature->trustedComment;
    return result;
}

std::string MinisignVerifier::keyIdText(std::uint64_t keyId) {
    char text[17];
    // %llX writes no leading zeros: id 0xAB gives "AB"; 17 bytes fit 16 digits and the terminating
    // NUL.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(keyId));
    return text;
}

} // namespace Lumo
