#pragma once
// Checks a detached minisign signature (Ed25519, through libsodium): whether
// a file was signed by one of the keys the caller trusts, and what the signer
// put in the signature's trusted comment.
//
// A public key is one base64 line: the algorithm "Ed", an 8-byte key id and
// the 32-byte Ed25519 key; its .pub file puts an "untrusted comment:" line
// before it. A signature file (FILE.minisig) has four lines:
//
//   untrusted comment: <anything; nobody signed it>
//   base64 of: algorithm (2 bytes), key id (8 bytes), signature (64 bytes)
//   trusted comment: <text>
//   base64 of: the global signature (64 bytes)
//
// The algorithm "ED" signs the BLAKE2b-512 hash of the file, "Ed" (older
// signatures) the file itself. The global signature signs the signature's 64
// bytes followed by the trusted comment's text, so the comment cannot be
// changed or moved to another signature. A file is verified only when both
// signatures hold for a trusted key.
//
// Key ids are the 8 bytes read as a little-endian number and shown as 16
// upper-case hex digits, as the signing tool shows them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Lumo {

class MinisignVerifier {
public:
    // A signature file is four short lines; a longer one is refused unread.
    static constexpr std::size_t kMaxSignatureFileSize = 4096;
    // A public key given as its line or as its whole .pub file.
    static constexpr std::size_t kMaxPublicKeySize = 4096;

    struct tPublicKey {
        std::uint64_t keyId = 0;
        std::array<std::uint8_t, 32> key{};
    };

    struct tSignature {
        bool prehashed = false; // "ED": the file's BLAKE2b-512 hash is signed
        std::uint64_t keyId = 0;
        std::array<std::uint8_t, 64> signature{};
        std::string trustedComment; // the text after "trusted comment: "
        std::array<std::uint8_t, 64> globalSignature{};
    };

    struct tVerification {
        enum eOutcome {
            eVerified,
            eOtherKey,        // the signature names a key that is not trusted
            eFileMismatch,    // the signature does not hold for the file
            eCommentMismatch, // the global signature does not hold
            eMalformed,       // the signature file is not one
            eUnavailable,     // libsodium could not be started
        };
        eOutcome outcome = eMalformed;
        // The key id the signature names; when verified, the trusted key's.
        std::uint64_t keyId = 0;
        // When verified: which of the trusted keys signed, and the comment.
        std::size_t keyIndex = 0;
        std::string trustedComment;
        // When refused: why, in one line for users ("signed by another key
        // (key id 0123456789ABCDEF)").
        std::string reason;

        bool verified() const { return outcome == eVerified; }
    };

    // A public key from its base64 line or its .pub file; surrounding white
    // space and a CR before a line's end are ignored. Empty, with problem
    // set to why ("the key holds 40 bytes, not 42"), for anything else.
    static std::optional<tPublicKey> parsePublicKey(std::string_view text, std::string& problem);

    // A signature file's four lines (CRs before line ends and empty lines at
    // the end are ignored). Empty, with problem set to why, for anything
    // else.
    static std::optional<tSignature> parseSignature(std::string_view text, std::string& problem);

    // Whether signatureFile signs message with one of trustedKeys. No key
    // trusted means no signature is verified.
    static tVerification verify(std::span<const std::uint8_t> message,
                                std::string_view signatureFile,
                                std::span<const tPublicKey> trustedKeys);

    // "D82C3C52F53F3F7": hexadecimal without leading zeros, as the signing
    // tool writes it in a key file's comment, so that users can match the two.
    static std::string keyIdText(std::uint64_t keyId);
};

} // namespace Lumo
