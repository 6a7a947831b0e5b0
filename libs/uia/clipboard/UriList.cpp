/*
 * fromPaths escapes each byte outside the unreserved set into file URI lines; toPaths splits a
 * list into lines and passes each to pathOf, which checks scheme and host, drops any query or
 * fragment, decodes escapes and keeps only absolute UTF-8 paths without 0 bytes.
 */
#include "uia/clipboard/UriList.h"

#include "gp/Ascii.h"
#include "gp/Utf.h"

#include <cctype>

namespace Lumo::UIA {
namespace {

// '/' counts as unreserved here, so path separators are written as they are, not as %2F.
bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// The decoded bytes, or empty on a malformed escape or an escaped 0.
std::string percentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A truncated escape at the end, such as a closing "%4", gets -1 for the missing digit and
        // so empties the whole result.
        const int high = i + 1 < text.size() ? GP::Ascii::hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? GP::Ascii::hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return {};
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

bool isUtf8(const std::string& bytes) {
    try {
        GP::Utf::toUtf16(bytes);
        return true;
    } catch (const GP::ConversionError&) {
        return false;
    }
}

} // namespace

std::string UriList::fromPaths(const std::vector<std::string>& paths) {
    static const char* digits = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths) {
        if (path.empty() || path.front() != '/')
            continue;
        list += "file://";
        for (unsigned char c : path) {
            if (isUnreserved(c)) {
                list += char(c);
            } else {
                list += '%';
                // Each escaped byte becomes the upper-case hex digits of its high and low half: a
                // space (0x20) becomes "%20", a byte 0xC3 becomes "%C3".
                list += digits[c >> 4];
                list += digits[c & 0xF];
            }
        }
        list += "\r\n";
    }
    return list;
}

std::string UriList::pathOf(std::string_view uri, std::string_view hostName) {
    constexpr std::string_view kScheme = "file:";
    if (uri.size() < kScheme.size() || !GP::Ascii::equalsIgnoreCase(uri.substr(0, 5), kScheme))
        return {};
    uri.remove_prefix(kScheme.size());
    // Without "//" there is no host and the path follows the scheme directly, as in "file:/tmp/a".
    if (uri.substr(0, 2) == "//") {
        uri.remove_prefix(2);
        const std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos)
            return {};
        const std::string_view host = uri.substr(0, slash);
        if (!host.empty() && !GP::Ascii::equalsIgnoreCase(host, "localhost") &&
            (hostName.empty() || !GP::Ascii::equalsIgnoreCase(host, hostName)))
            return {};
        uri.remove_prefix(slash);
    }
    if (uri.empty() || uri.front() != '/')
        return {};
    // A query or a fragment is not part of a file's name.
    uri = uri.substr(0, uri.find_first_of("?#"));
    std::string path = percentDecode(uri);
    // Checked again after decoding: the decoded text must still start with '/', hold no 0 byte and
    // be valid UTF-8, else the URI names no local file.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
        !isUtf8(path))
        return {};
    return path;
}

std::vector<std::string> UriList::toPaths(std::string_view list, std::string_view hostName) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        // Trimming both ends also removes the CR of each CR LF line end.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.remove_suffix(1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::string path = pathOf(line, hostName);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace Lumo::UIA
