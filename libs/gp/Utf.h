#pragma once
// UTF-8 is the program's text; UTF-16 appears only at interfaces that need it
// (string descriptors, window texts). Malformed input raises
// ConversionError("Conversion failed").
#include <stdexcept>
#include <string>
#include <string_view>

namespace Lumo::GP {

class ConversionError : public std::runtime_error {
public:
    ConversionError() : std::runtime_error("Conversion failed") {}
};

class Utf {
public:
    static std::u16string toUtf16(std::string_view utf8);
    static std::string toUtf8(std::u16string_view utf16);
    static std::u32string toUtf32(std::string_view utf8);
    // For text from outside the program: malformed sequences (and unpaired
    // surrogates) are left out, so the result is the valid part.
    static std::u16string toUtf16Lenient(std::string_view utf8);
    static std::string toUtf8Lenient(std::u16string_view utf16);
    // Text from a device, fit to be printed on a terminal or drawn: the
    // control characters (C0, DEL and C1) become visible escapes ("\x1b",
    // "\u009b"), so a device's strings cannot move the cursor, clear the
    // screen or retitle the terminal. Everything else stays as it is.
    static std::string escapeControls(std::string_view utf8);
};

} // namespace Lumo::GP
