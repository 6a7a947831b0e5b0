#pragma once
// How the program's clipboard formats travel as X11 selection targets, and
// their bytes on the wire: text as UTF8_STRING and text/plain;charset=utf-8
// (also spelt charset=UTF-8, which some toolkits match literally; read also
// from STRING, Latin-1, and text/plain), file lists as
// text/uri-list, and every other registered format under its own name with
// its block's bytes unchanged. The internal format never leaves the
// program. Pure conversions, no X11 calls.
#include "uia/clipboard/MemoryBlock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo::UIA::DETAIL {

class SelectionFormats {
public:
    static constexpr const char* kUtf8String = "UTF8_STRING";
    static constexpr const char* kTextPlainUtf8 = "text/plain;charset=utf-8";
    static constexpr const char* kTextPlainUtf8Upper = "text/plain;charset=UTF-8";
    static constexpr const char* kTextPlain = "text/plain";
    static constexpr const char* kString = "STRING";
    static constexpr const char* kUriList = "text/uri-list";

    // The targets a format is offered under; none for the internal format
    // and for numbers without a name.
    static std::vector<std::string> targetsFor(std::uint16_t format);
    // The format a target carries; nothing for targets the program does not
    // read.
    static std::optional<std::uint16_t> formatOf(const std::string& target);
    // The offered target to read a format from, best first.
    static std::optional<std::string> bestTarget(std::uint16_t format,
                                                 const std::vector<std::string>& offered);

    // The wire bytes of a format's block under the target; nothing when the
    // block does not hold the format.
    static std::optional<std::string> toWire(std::uint16_t format, const std::string& target,
                                             const MemoryBlock& block);
    // The format's block from wire bytes: the valid part of malformed text
    // or lists; null when no block can be had.
    static std::shared_ptr<MemoryBlock> fromWire(std::uint16_t format, const std::string& target,
                                                 std::string_view bytes,
                                                 std::string_view hostName = {});
};

} // namespace Lumo::UIA::DETAIL
