/*
 * Strict conversions go through Boost.Locale and turn any invalid input into a ConversionError.
 * The lenient ones decode by hand and drop what they cannot read. escapeControls makes ASCII and
 * C1 control characters visible.
 */
#include "gp/Utf.h"

#include <boost/locale/encoding_errors.hpp>
#include <boost/locale/encoding_utf.hpp>
#include <cstdio>

namespace Lumo::GP {
namespace {

template <typename Out, typename In> std::basic_string<Out> convert(std::basic_string_view<In> in) {
    try {
        // The stop policy throws on invalid input instead of skipping it.
        return boost::locale::conv::utf_to_utf<Out>(in.data(), in.data() + in.size(),
                                                    boost::locale::conv::stop);
    } catch (const boost::locale::conv::conversion_error&) {
        throw ConversionError();
    }
}

} // namespace

std::string Utf::escapeControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char escape[8];
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        // A newline becomes "\x0a" and DEL becomes "\x7f".
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 to U+009F in UTF-8.
            std::snprintf(escape, sizeof escape, "\\u%04x", next);
            out += escape;
            ++i;
        } else {
            out += char(byte);
        }
    }
    return out;
}

std::u16string Utf::toUtf16(std::string_view utf8) {
    return convert<char16_t>(utf8);
}

std::string Utf::toUtf8(std::u16string_view utf16) {
    return convert<char>(utf16);
}

std::u32string Utf::toUtf32(std::string_view utf8) {
    return convert<char32_t>(utf8);
}

namespace {

// The code point at p (advancing past it), or -1 after skipping the longest
// start of a sequence that cannot be completed, so the bytes after a fault
// are read again on their own.
std::int32_t decodeUtf8(std::string_view s, std::size_t& p) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(p++);
    if (lead < 0x80)
        return lead;
    int trail = 0;
    std::int32_t c = 0;
    // The tighter first-trail ranges refuse overlong forms (E0, F0), surrogates (ED) and code
    // points above U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2, c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3, c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Bare trail bytes, C0, C1 and F5 to FF start nothing; only this one byte is skipped.
        return -1;
    }
    for (int i = 0; i < trail; ++i, ++p) {
        // A sequence cut off by the end of the text gives -1, with the bytes read so far consumed.
        if (p >= s.size())
            return -1;
        const unsigned char b = byte(p);
        // On a bad trail byte p stays on that byte, so E2 82 41 gives -1 and then 'A'.
        if (b < (i == 0 ? low : 0x80) || b > (i == 0 ? high : 0xBF))
            return -1;
        // E2 82 AC builds 0x02, then 0x82, then 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    return c;
}

} // namespace

std::u16string Utf::toUtf16Lenient(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t p = 0; p < utf8.size();) {
        const std::int32_t c = decodeUtf8(utf8, p);
        if (c < 0)
            continue;
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            // U+1F600 becomes 0xD83D followed by 0xDE00.
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf::toUtf8Lenient(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        std::uint32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one combines, so 0xD83D 0xDE00 gives U+1F600;
            // either half alone is dropped.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            continue; // an unpaired surrogate
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC encodes as E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Four bytes are used for U+10000 and above, the only values a surrogate pair yields.
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace Lumo::GP
