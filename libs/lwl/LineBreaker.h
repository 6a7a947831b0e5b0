#pragma once
// Breaks a UTF-8 text into lines that fit a width, code point by code point
// with Boost's UTF-8 to UTF-32 iterator. A line feed ends a line. A line
// that grows wider than the width breaks after its last break opportunity
// (a tab, space, "-", "/" or "\" that is not the last code point and is not
// followed by another of these), so a run of break characters stays at the
// end of the line; a line without one breaks before the character that does
// not fit. Spaces and tabs never make a line break: they hang past the
// width. A single character wider than the width gets a line of its own.
//
// Text that is not valid UTF-8 is taken up to the fault: the lines end
// where the first malformed sequence begins.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Lumo::Lwl {

class LineBreaker {
public:
    // The advance of a code point in canvas pixels.
    using tAdvance = std::function<std::int32_t(char32_t codePoint)>;

    // The byte positions where lines start, followed by the end of the
    // text (so n lines give n + 1 positions). Widths are measured as the
    // sum of the advances divided by the scale and rounded.
    static std::vector<std::size_t> breakLines(std::string_view text, std::int32_t width,
                                               const tAdvance& advance, float scale = 1.0f);
    // The bytes of the text before its first malformed UTF-8 sequence.
    static std::size_t validLength(std::string_view text);
    static bool isBreakCharacter(char32_t codePoint);
};

} // namespace Lumo::Lwl
