#pragma once
// The typed readings of a style value. Each answers "not given" (an empty
// optional) for a value of the wrong kind, so the caller keeps its current
// value; the string "no" (a bare identifier) is an explicit "no value" that
// every reading recognises.
#include "lwl/style/StyleParser.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Lumo::UIA {
class Font;
}

namespace Lumo::Lwl {

class LazyPicture;
class ManagerContainer;

class StyleValue {
public:
    using tValue = StyleParser::tPropertyValue;

    // Alignment codes of the toolkit (and of text drawing).
    static constexpr std::uint32_t kAlignLeft = 0x1000;
    static constexpr std::uint32_t kAlignRight = 0x1;
    static constexpr std::uint32_t kAlignTop = 0x100;
    static constexpr std::uint32_t kAlignBottom = 0x10;
    static constexpr std::uint32_t kAlignCenter = 0;

    static bool isNo(const tValue& value);

    // An int of any unit; "no" gives 0.
    static std::optional<std::int32_t> toInt(const tValue* value);
    // A bool; an int or unsigned without unit is true when not 0; the words
    // "yes" and "true" are true, "no" and "false" false.
    static std::optional<bool> toBool(const tValue* value);
    // An unsigned colour; "no" gives 0 (transparent).
    static std::optional<std::uint32_t> toColor(const tValue* value);
    static std::optional<GP::Point> toPoint(const tValue* value);
    // A picture; "no" gives an empty handle.
    static std::optional<std::shared_ptr<LazyPicture>> toPicture(const tValue* value);
    // A font value (null when the font could not be made); "no" gives null;
    // any other value gives the manager's default font.
    static std::optional<UIA::Font*> toFont(const tValue* value, ManagerContainer* manager);
    // Bare identifiers only: "left", "right", "center"; any other word is left.
    static std::optional<std::uint32_t> toHorizontalAlignment(const tValue* value);
    // Bare identifiers only: "top", "bottom", "center"; any other word gives
    // the left code (0x1000), which the vertical placement ignores.
    static std::optional<std::uint32_t> toVerticalAlignment(const tValue* value);
};

} // namespace Lumo::Lwl
