#pragma once
// The numbers of the stylesheet language, read straight from the text: a
// signed 32-bit decimal integer, an unsigned 32-bit decimal or hexadecimal
// number and a real number. Each reads at p without passing end and, when a
// number is there (and fits), moves p past it; otherwise p stays.
#include <cstdint>

namespace Lumo::Lwl {

class StyleNumberScanner {
public:
    static bool signedInteger(const char*& p, const char* end, std::int32_t& out);
    static bool unsignedDecimal(const char*& p, const char* end, std::uint32_t& out);
    static bool hexadecimal(const char*& p, const char* end, std::uint32_t& out);
    // Sign, digits, an optional fraction (a leading or trailing dot is
    // allowed) and an optional exponent, which is left unread when no integer
    // follows its "e"; or "nan" (optionally followed by "(...)"), "inf" or
    // "infinity" in any case.
    static bool realNumber(const char*& p, const char* end, float& out);

private:
    static bool unsignedNumber(const char*& p, const char* end, unsigned base, std::uint32_t& out);
    static bool nanOrInfinity(const char*& p, const char* end, float& out);
};

} // namespace Lumo::Lwl
