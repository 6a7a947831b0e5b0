/*
 * Builds JSON text step by step in m_text, one call for each key, value or bracket; quoted turns
 * each UTF-8 string into a literal. A stack of levels, one for each open object or array, records
 * whether anything has been written inside it. beforeItem reads the top of that stack to put a
 * comma, a newline and indentation before every item but the first. The flag for a pending key
 * keeps a value on the same line as its key. close drops a level and breaks the line before the
 * bracket only if the level held items. The outermost close, or a value written at top level, ends
 * with a newline.
 */
#include "cli/JsonWriter.h"

#include <cstdio>

namespace Lumo::Cli {

namespace {

// The length of the well-formed UTF-8 sequence at the start of s and its
// code point, or 0 when it is not one (a stray continuation byte, a cut or
// overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t decode(std::string_view s, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(s[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // Example: 0xC3 0xA9 gives cp = (0x03 << 6) | 0x29 = 0xE9 with length 2, kept because 0xE9
        // is at least min 0x80.
        length = 2, min = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the string is rejected before any byte past the end is
    // read.
    if (s.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // min rejects overlong forms: 0xC0 0x80 decodes to 0, below 0x80; the surrogate range is not a
    // character in UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

bool escapedAsCode(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

} // namespace

std::string JsonWriter::quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    while (!s.empty()) {
        char32_t cp = 0;
        std::size_t length = decode(s, cp);
        // Only the first byte is replaced and skipped, so the next byte is tried as a new start;
        // two bad bytes give two U+FFFD.
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD for the byte that does not fit
            s.remove_prefix(1);
            continue;
        }
        switch (cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (escapedAsCode(cp)) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", unsigned(cp));
                out += code;
            } else {
                // Other characters keep their original bytes, multibyte ones included.
                out.append(s.substr(0, length));
            }
        }
        s.remove_prefix(length);
    }
    out += '"';
    return out;
}

void JsonWriter::newline() {
    m_text += '\n';
    m_text.append(2 * m_levels.size(), ' ');
}

void JsonWriter::beforeItem() {
    // The value after a key stays on the key's line, with no comma and no newline.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // At top level there is one value, so nothing goes before it.
    if (m_levels.empty())
        return;
    if (!m_levels.back().empty)
        m_text += ',';
    m_levels.back().empty = false;
    newline();
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeItem();
    m_text += quoted(name);
    m_text += ": ";
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::raw(const std::string& json) {
    beforeItem();
    m_text += json;
    if (m_levels.empty())
        m_text += '\n';
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    return raw(quoted(text));
}

JsonWriter& JsonWriter::value(bool b) {
    return raw(b ? "true" : "false");
}

JsonWriter& JsonWriter::null() {
    return raw("null");
}

JsonWriter& JsonWriter::open(char bracket) {
    beforeItem();
    m_text += bracket;
    m_levels.push_back({});
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    // An empty container closes on the same line it opened on, as {} or [].
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    if (!empty)
        newline();
    m_text += bracket;
    if (m_levels.empty())
        m_text += '\n';
    return *this;
}

JsonWriter& JsonWriter::beginObject() {
    return open('{');
}

JsonWriter& JsonWriter::endObject() {
    return close('}');
}

JsonWriter& JsonWriter::beginArray() {
    return open('[');
}

JsonWriter& JsonWriter::endArray() {
    return close(']');
}

} // namespace Lumo::Cli
