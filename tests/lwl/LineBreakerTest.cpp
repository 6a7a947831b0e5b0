// Line breaking: a table of texts and widths with characters 10 pixels wide.
#include "lwl/LineBreaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lumo::Lwl {
namespace {

// Every character advances by the same amount. breakLines returns one more offset than there are
// lines, and the last offset marks the end of the valid text, so each pair of consecutive offsets
// bounds one line. An empty text gives {0, 0} and so one empty line.
std::vector<std::string> linesOf(const std::string& text, std::int32_t width, float scale = 1.0f,
                                 std::int32_t advance = 10) {
    const auto starts = LineBreaker::breakLines(
        text, width, [advance](char32_t) { return advance; }, scale);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        lines.push_back(text.substr(starts[i], starts[i + 1] - starts[i]));
    return lines;
}

struct tCase {
    const char* name;
    std::string text;
    std::int32_t width;
    std::vector<std::string> lines;
};

TEST(LineBreakerTest, BreaksTextsToWidths) {
    // At 10 pixels a character, "abcdefgh" at width 35 fits 30 pixels a line, so it breaks every
    // three characters. "abc " at 25 breaks after "ab" because the final space is no opportunity.
    // Trailing spaces do not push a line over: "ab   " stays whole at 45.
    const tCase cases[] = {
        {"fits on one line", "ab cd", 50, {"ab cd"}},
        {"one pixel short: the space stays with the first word", "ab cd", 49, {"ab ", "cd"}},
        {"two spaces break only after the second", "a  b", 35, {"a  ", "b"}},
        {"a run of spaces stays at the end of the line", "ab   cd", 45, {"ab   ", "cd"}},
        {"after a hyphen", "well-known", 60, {"well-", "known"}},
        {"of two hyphens only the second", "a--b", 35, {"a--", "b"}},
        {"slashes and backslashes", "a/b\\c", 25, {"a/", "b\\", "c"}},
        {"a word wider than the width breaks where it stops fitting",
         "abcdefgh",
         35,
         {"abc", "def", "gh"}},
        {"a width smaller than one character: one character a line", "abc", 5, {"a", "b", "c"}},
        {"no width at all", "ab", 0, {"a", "b"}},
        {"explicit line ends", "ab\ncd", 100, {"ab\n", "cd"}},
        {"a text that ends with a line feed has an empty last line", "ab\n", 100, {"ab\n", ""}},
        {"an empty text is one empty line", "", 100, {""}},
        {"a break character at the very end is no opportunity", "abc ", 25, {"ab", "c "}},
        {"multi-byte characters count as one each",
         "\xC3\xA4\xC3\xB6 \xC3\xBC\xC3\x9F",
         25,
         {"\xC3\xA4\xC3\xB6 ", "\xC3\xBC\xC3\x9F"}},
        {"four-byte characters",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         25,
         {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}},
        {"invalid UTF-8 ends the text at the fault",
         "ab\xFF"
         "cd",
         100,
         {"ab"}},
        {"a cut-off sequence at the end", "ab\xC3", 100, {"ab"}},
        {"an overlong encoding is a fault",
         "a\xC0\xAF"
         "b",
         100,
         {"a"}},
        {"an encoded surrogate is a fault",
         "a\xED\xA0\x80"
         "b",
         100,
         {"a"}},
    };
    // Invalid UTF-8 cuts the text at the first bad byte, and nothing after it appears in any line.
    for (const tCase& c : cases)
        EXPECT_EQ(linesOf(c.text, c.width), c.lines) << c.name;
}

TEST(LineBreakerTest, WidthsAreMeasuredAtTheScale) {
    // 20 canvas pixels a character at scale 2 are 10 pane pixels.
    EXPECT_EQ(linesOf("ab cd", 49, 2.0f, 20), (std::vector<std::string>{"ab ", "cd"}));
    // Five characters make 50 pane pixels, so 50 is the smallest width that holds the whole text.
    EXPECT_EQ(linesOf("ab cd", 50, 2.0f, 20), (std::vector<std::string>{"ab cd"}));
}

// validLength gives the byte length of the longest valid UTF-8 prefix. 'a', a two-byte sequence
// and 'b' make 4 before the stray continuation byte, and an incomplete sequence at the start gives
// 0.
TEST(LineBreakerTest, ValidLengthStopsAtTheFirstFault) {
    EXPECT_EQ(LineBreaker::validLength("abc"), 3u);
    EXPECT_EQ(LineBreaker::validLength("a\xC3\xA4"
                                       "b\x80"),
              4u);
    EXPECT_EQ(LineBreaker::validLength("\xE2\x82"), 0u);
}

} // namespace
} // namespace Lumo::Lwl
