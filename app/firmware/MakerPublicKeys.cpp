#include "firmware/MakerPublicKeys.h"

namespace Lumo {

// lines() is written by the build (lumo-firmware-keys), which has checked
// every key with MinisignVerifier::parsePublicKey.
const std::vector<MinisignVerifier::tPublicKey>& MakerPublicKeys::keys() {
    static const std::vector<MinisignVerifier::tPublicKey> parsed = [] {
        std::vector<MinisignVerifier::tPublicKey> keys;
        for (const std::string& line : lines()) {
            std::string problem;
            if (const auto key = MinisignVerifier::parsePublicKey(line, problem))
                keys.push_back(*key);
        }
        return keys;
    }();
    return parsed;
}

} // namespace Lumo
