// The maker's public keys the programs carry, at build time.
//
//   lumo-firmware-keys KEY_LIST OUTPUT
// reads the minisign public key lines of VQ4_FIRMWARE_PUBLIC_KEYS (one a
// line in KEY_LIST, as CMake writes them; blank lines are skipped), checks
// each with the parser the programs use, and writes the C++ source of
// MakerPublicKeys::lines(). A key that is not a minisign Ed25519 public key,
// or a second key with the key id of an earlier one, stops the build naming
// it; nothing is written then.
#include "firmware/MinisignVerifier.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lumo::MinisignVerifier;

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool readKeys(const char* path, std::vector<std::string>& keys) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (!line.empty())
            keys.push_back(line);
    }
    return !in.bad();
}

// Every key is a minisign public key, and no two share a key id.
bool checkKeys(const std::vector<std::string>& keys) {
    std::map<std::uint64_t, std::string> byId;
    bool good = true;
    for (const std::string& key : keys) {
        std::string problem;
        const auto parsed = MinisignVerifier::parsePublicKey(key, problem);
        if (!parsed) {
            std::fprintf(stderr,
                         "VQ4_FIRMWARE_PUBLIC_KEYS: \"%s\" is not a minisign public key: %s\n",
                         key.c_str(), problem.c_str());
            good = false;
            continue;
        }
        const auto [earlier, added] = byId.emplace(parsed->keyId, key);
        if (!added) {
            std::fprintf(stderr,
                         "VQ4_FIRMWARE_PUBLIC_KEYS: \"%s\" has the key id %s of \"%s\" before it\n",
                         key.c_str(), MinisignVerifier::keyIdText(parsed->keyId).c_str(),
                         earlier->second.c_str());
            good = false;
        }
    }
    return good;
}

// The keys are base64: nothing in them needs escaping in a string literal.
std::string source(const std::vector<std::string>& keys) {
    std::ostringstream out;
    out << "// Made by lumo-firmware-keys from VQ4_FIRMWARE_PUBLIC_KEYS, every key checked.\n"
           "#include \"firmware/MakerPublicKeys.h\"\n\n"
           "namespace Lumo {\n\n"
           "const std::vector<std::string>& MakerPublicKeys::lines() {\n"
           "    static const std::vector<std::string> keys = {\n";
    for (const std::string& key : keys)
        out << "        \"" << key << "\",\n";
    out << "    };\n"
           "    return keys;\n"
           "}\n\n"
           "} // namespace Lumo\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumo-firmware-keys KEY_LIST OUTPUT\n");
        return 2;
    }
    // A failed check leaves no source of an earlier build behind.
    std::remove(argv[2]);
    std::vector<std::string> keys;
    if (!readKeys(argv[1], keys)) {
        std::fprintf(stderr, "lumo-firmware-keys: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!checkKeys(keys))
        return 1;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << source(keys);
    out.close();
    if (!out) {
        std::fprintf(stderr, "lumo-firmware-keys: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
