#pragma once
// The application's identity as recorded by the foundation's start-up: a
// four-character code (first character in the most significant byte) and a
// UTF-8 name of at most 255 bytes that captions message boxes.
#include <cstdint>

namespace Lumo::GP {

// Builds a four-character code from four letters, e.g. makeFourCC("ZR7K").
constexpr std::uint32_t makeFourCC(const char (&s)[5]) {
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

class AppIdentity {
public:
    static constexpr std::uint32_t kUnknownCode = makeFourCC("????");
    static constexpr const char* kDefaultName = "Lumo Works";
    static constexpr unsigned kNameBufferSize = 256;

    static std::uint32_t code();
    static const char* name();

    static void setCode(std::uint32_t code);
    // Copies at most 256 bytes and forces the last byte to NUL, so a longer
    // name keeps its first 255 bytes. A null name leaves the name unchanged.
    static void setName(const char* name);
    // Back to "????" and "Lumo Works".
    static void reset();
};

} // namespace Lumo::GP
