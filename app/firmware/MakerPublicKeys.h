#pragma once
// The maker's minisign public keys: the keys a firmware file's signature must
// come from. They are given when the program is built
// (-DVQ4_FIRMWARE_PUBLIC_KEYS, a list of public key lines) and checked then:
// a key that is not a minisign Ed25519 public key, or a second key with the
// same key id, stops the build. A build without them has none.
#include "firmware/MinisignVerifier.h"

#include <string>
#include <vector>

namespace Lumo {

class MakerPublicKeys {
public:
    // The key lines as the build was given them (base64, "RW..."). Whether
    // the build has keys is whether this is empty.
    static const std::vector<std::string>& lines();
    // The same keys, ready for MinisignVerifier::verify. Only when libsodium
    // cannot start does it come out empty for a build with keys; verify then
    // refuses every signature anyway.
    static const std::vector<MinisignVerifier::tPublicKey>& keys();
};

} // namespace Lumo
