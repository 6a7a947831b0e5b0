// Feeds arbitrary bytes to the minisign public key and signature parsers and
// to verification against the key that signed the seeds (seeds/: that key's
// .pub file and two signatures of kMessage, prehashed and legacy), and
// checks what must hold whatever the input: no crash, a reason for every
// refusal and none for a verification, a malformed verdict exactly when the
// signature parser refuses, and a verified trusted comment that is the one
// the parser read.
#include "firmware/MinisignVerifier.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace Lumo;

namespace {

constexpr std::string_view kMessage = "VQ4 firmware for the fuzzer\n";
constexpr std::string_view kSeedKey = "RWRD1Wi81oK1g6ty8R4K4oVBu86kVXZUQ186BUEK615lBJrHPE6A0gzk";

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

const MinisignVerifier::tPublicKey& seedKey() {
    static const MinisignVerifier::tPublicKey key = [] {
        std::string problem;
        const auto parsed = MinisignVerifier::parsePublicKey(kSeedKey, problem);
        check(bool(parsed), "the seed key parses");
        return *parsed;
    }();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    std::vector<MinisignVerifier::tPublicKey> trusted{seedKey()};
    if (const auto key = MinisignVerifier::parsePublicKey(text, problem)) {
        check(problem.empty(), "a parsed key has no problem");
        trusted.push_back(*key);
    } else {
        check(!problem.empty(), "a refused key says why");
    }

    const auto signature = MinisignVerifier::parseSignature(text, problem);
    check(signature ? problem.empty() : !problem.empty(), "a refused signature says why");
    const std::span message(reinterpret_cast<const std::uint8_t*>(kMessage.data()),
                            kMessage.size());
    const auto result = MinisignVerifier::verify(message, text, trusted);
    check(result.reason.empty() == result.verified(), "a reason exactly for a refusal");
    check((result.outcome == MinisignVerifier::tVerification::eMalformed) == !signature,
          "malformed exactly when the parser refuses");
    if (result.verified())
        check(result.trustedComment == signature->trustedComment &&
                  result.keyId == signature->keyId,
              "the verified comment and key are the signature's");
    return 0;
}
