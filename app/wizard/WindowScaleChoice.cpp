/*
 * Chooses the window's whole scale by trying, in order, a --scale value already in range, a whole
 * number from the environment text and a step from the DPI; wholeNumber is the strict parser both
 * text paths share.
 */
#include "wizard/WindowScaleChoice.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace Lumo {
namespace {

// A whole decimal number with nothing around it; nothing for other text.
std::optional<long> wholeNumber(const char* text) {
    // strtol would skip leading spaces and accept a sign, so only text that starts with a digit
    // goes on: " 2", "+2" and "-1" all give nothing.
    if (!text || *text < '0' || *text > '9')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

} // namespace

std::int32_t WindowScaleChoice::choose(std::int32_t option, const char* environment,
                                       const std::function<float()>& dpi) {
    if (option >= 1 && option <= kLargestScale)
        return option;
    if (auto scale = fromEnvironment(environment))
        return *scale;
    return fromDpi(dpi ? dpi() : 0.0f);
}

std::optional<std::int32_t> WindowScaleChoice::fromEnvironment(const char* text) {
    const std::optional<long> value = wholeNumber(text);
    if (!value || *value < 1)
        return std::nullopt;
    // Values above the largest scale are clamped, not refused: "5" gives 3.
    return std::int32_t(std::min<long>(*value, kLargestScale));
}

std::int32_t WindowScaleChoice::fromDpi(float dpi) {
    if (dpi >= 240.0f)
        return 3;
    if (dpi >= 144.0f)
        return 2;
    return 1;
}

std::optional<std::int32_t> WindowScaleChoice::parseOption(const std::string& text) {
    const std::optional<long> value = wholeNumber(text.c_str());
    if (!value || *value < 1 || *value > kLargestScale)
        return std::nullopt;
    return std::int32_t(*value);
}

} // namespace Lumo
