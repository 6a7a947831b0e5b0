#pragma once
// ASCII rules for the program's identifiers (device paths, resource names,
// GUID texts, the stylesheet's names and numbers): only the letters A-Z and
// a-z change or compare without regard to case; every other byte, UTF-8
// included, stays as it is, and no locale changes what a letter or a digit
// is. Hex digits read the same way in GUIDs, device paths and percent
// escapes.
#include <string>
#include <string_view>

namespace Lumo::GP {

class Ascii {
public:
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
    static char toLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
    static std::string toLower(std::string_view text);
    static bool equalsIgnoreCase(std::string_view a, std::string_view b);
    // Whether text starts with prefix, without regard to case.
    static bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
        return text.size() >= prefix.size() &&
               equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
    }
    // The same for the text from p up to end, as scanners hold it.
    static bool startsWithIgnoreCase(const char* p, const char* end, std::string_view prefix) {
        return startsWithIgnoreCase(std::string_view(p, std::size_t(end - p)), prefix);
    }
    // 0-15 for 0-9, a-f and A-F; -1 for anything else.
    static int hexValue(char c) {
        const char l = toLower(c);
        return isDigit(c) ? c - '0' : l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
    }
};

} // namespace Lumo::GP
