/*
 * Turns a parsed value into one typed reading, checking the variant's alternative with get_if; a
 * null value gives an empty optional in every reading. Most readings also accept the bare word
 * "no" as an explicit empty value, which differs from "not given". Fonts fall back to the
 * manager's default font, and the alignment readings map any unknown bare word to one default
 * code.
 */
#include "lwl/style/StyleValue.h"

#include "lwl/LazyPicture.h"
#include "lwl/ManagerContainer.h"

namespace Lumo::Lwl {
namespace {

const std::string* bareWord(const StyleValue::tValue* value) {
    // A string whose unit is anything but eString does not count as a bare word.
    if (!value || value->unit != Property::eString)
        return nullptr;
    return std::get_if<std::string>(&value->value);
}

} // namespace

bool StyleValue::isNo(const tValue& value) {
    const std::string* word = bareWord(&value);
    return word && *word == "no";
}

std::optional<std::int32_t> StyleValue::toInt(const tValue* value) {
    // A float or unsigned value does not count as an int here and gives an empty optional.
    if (!value)
        return std::nullopt;
    if (const auto* i = std::get_if<std::int32_t>(&value->value))
        return *i;
    if (isNo(*value))
        return 0;
    return std::nullopt;
}

std::optional<bool> StyleValue::toBool(const tValue* value) {
    if (!value)
        return std::nullopt;
    if (const auto* b = std::get_if<bool>(&value->value))
        return *b;
    // Numbers count only without a unit: int 3 with eNone gives true, while 3 with a unit gives an
    // empty optional.
    if (value->unit == Property::eNone) {
        if (const auto* i = std::get_if<std::int32_t>(&value->value))
            return *i != 0;
        if (const auto* u = std::get_if<std::uint32_t>(&value->value))
            return *u != 0;
    }
    // The words are accepted whatever the string's unit.
    if (const auto* word = std::get_if<std::string>(&value->value)) {
        if (*word == "yes" || *word == "true")
            return true;
        if (*word == "no" || *word == "false")
            return false;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> StyleValue::toColor(const tValue* value) {
    if (!value)
        return std::nullopt;
    // Only the unsigned alternative counts; a signed int gives an empty optional.
    if (const auto* u = std::get_if<std::uint32_t>(&value->value))
        return *u;
    if (isNo(*value))
        return 0u;
    return std::nullopt;
}

std::optional<GP::Point> StyleValue::toPoint(const tValue* value) {
    if (!value)
        return std::nullopt;
    if (const auto* p = std::get_if<GP::Point>(&value->value))
        return *p;
    return std::nullopt;
}

std::optional<std::shared_ptr<LazyPicture>> StyleValue::toPicture(const tValue* value) {
    if (!value)
        return std::nullopt;
    if (const auto* p = std::get_if<std::shared_ptr<LazyPicture>>(&value->value))
        return *p;
    // Unlike a wrong kind, "no" gives an engaged optional holding an empty handle, so the caller
    // clears its picture.
    if (isNo(*value))
        return std::shared_ptr<LazyPicture>();
    return std::nullopt;
}

std::optional<UIA::Font*> StyleValue::toFont(const tValue* value, ManagerContainer* manager) {
    if (!value)
        return std::nullopt;
    if (const auto* f = std::get_if<UIA::Font*>(&value->value))
        return *f;
    if (isNo(*value))
        return static_cast<UIA::Font*>(nullptr);
    // From here on every non-null value gives an engaged optional: null without a manager, else
    // the default font.
    if (!manager)
        return static_cast<UIA::Font*>(nullptr);
    return manager->getFont(ManagerContainer::defaultFontDescription()).get();
}

std::optional<std::uint32_t> StyleValue::toHorizontalAlignment(const tValue* value) {
    const std::string* word = bareWord(value);
    if (!word)
        return std::nullopt;
    // Any bare word other than these two, including misspellings, falls through to left.
    if (*word == "right")
        return kAlignRight;
    if (*word == "center")
        return kAlignCenter;
    return kAlignLeft;
}

std::optional<std::uint32_t> StyleValue::toVerticalAlignment(const tValue* value) {
    const std::string* word = bareWord(value);
    if (!word)
        return std::nullopt;
    // Checked in order, so each word maps to one code; unknown bare words give the left code.
    if (*word == "top")
        return kAlignTop;
    if (*word == "bottom")
        return kAlignBottom;
    if (*word == "center")
        return kAlignCenter;
    return kAlignLeft;
}

} // namespace Lumo::Lwl
