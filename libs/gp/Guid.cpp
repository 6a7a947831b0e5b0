/*
 * Parses the braced form by moving one cursor through the text, reading fixed counts of
 * hexadecimal digits between exact separators. Anything out of place, including trailing text,
 * gives nothing. toString writes the same layout with zero-padded lower-case fields.
 */
#include "gp/Guid.h"

#include "gp/Ascii.h"

#include <cstdio>

namespace Lumo::GP {
namespace {

// Reads `digits` hexadecimal digits at `at`, advancing it.
bool readHex(std::string_view text, std::size_t& at, int digits, std::uint64_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i, ++at) {
        if (at >= text.size())
            return false;
        int v = Ascii::hexValue(text[at]);
        if (v < 0)
            return false;
        // At most 8 digits are read, so the value fits; callers narrow it to the field's width.
        out = out << 4 | std::uint64_t(v);
    }
    return true;
}

bool expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

} // namespace

std::optional<Guid> Guid::parse(std::string_view text) {
    Guid g;
    std::size_t at = 0;
    std::uint64_t v = 0;
    if (!expect(text, at, '{') || !readHex(text, at, 8, v))
        return std::nullopt;
    g.data1 = std::uint32_t(v);
    if (!expect(text, at, '-') || !readHex(text, at, 4, v))
        return std::nullopt;
    g.data2 = std::uint16_t(v);
    if (!expect(text, at, '-') || !readHex(text, at, 4, v))
        return std::nullopt;
    g.data3 = std::uint16_t(v);
    if (!expect(text, at, '-'))
        return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        // The hyphen falls before the third byte, splitting the last group into 4 and 12 digits.
        if (i == 2 && !expect(text, at, '-'))
            return std::nullopt;
        if (!readHex(text, at, 2, v))
            return std::nullopt;
        g.data4[std::size_t(i)] = std::uint8_t(v);
    }
    // The text must end exactly at the closing brace; "{...}x" is rejected.
    if (!expect(text, at, '}') || at != text.size())
        return std::nullopt;
    return g;
}

std::string Guid::toString() const {
    // The text form is 38 characters (32 digits, 4 hyphens, 2 braces), so with its terminating
    // zero it fits in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", data1,
                  data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return buf;
}

} // namespace Lumo::GP
