#pragma once
// The text/uri-list form of a list of files (RFC 2483): one file URI a
// line, lines ended by CR LF, bytes outside the unreserved set
// percent-encoded. Reading keeps only what names a local file: file URIs
// with an empty host, "localhost" or this machine's host name, whose
// decoded path is absolute UTF-8 without a 0 byte; comments, relative
// references, other schemes and malformed escapes are left out.
#include <string>
#include <string_view>
#include <vector>

namespace Lumo::UIA {

class UriList {
public:
    // Paths that are not absolute are left out.
    static std::string fromPaths(const std::vector<std::string>& utf8Paths);
    // hostName: this machine's name, also taken as local (empty: only the
    // empty host and "localhost").
    static std::vector<std::string> toPaths(std::string_view list, std::string_view hostName = {});
    // The path of one file URI, or empty when it names no local file.
    static std::string pathOf(std::string_view uri, std::string_view hostName = {});
};

} // namespace Lumo::UIA
