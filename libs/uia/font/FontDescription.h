#pragma once
// What a caller asks for when it creates a font: the font file by resource
// name or number, the pixel size, the style bits and the registry that
// shares files and glyph caches. Ordered, so the toolkit can key a cache
// by it.
#include <compare>
#include <cstdint>
#include <string>

namespace Lumo::UIA {

class FontRegistry;

struct FontDescription {
    static constexpr std::uint32_t kUnderline = 0x4;
    // Set by the toolkit for a font named by "font-family".
    static constexpr std::uint32_t kFamilyName = 0x8;
    static constexpr std::uint32_t kHinting = 0x10;

    // The resource name (for example "raldo.ttf"); used when the number is 0.
    std::string name;
    std::uint32_t resourceNumber = 0;
    std::int32_t pixelSize = 0;
    std::uint32_t styleBits = 0;
    // Null means the process's registry.
    FontRegistry* registry = nullptr;

    auto operator<=>(const FontDescription&) const = default;
    bool operator==(const FontDescription&) const = default;
};

} // namespace Lumo::UIA
