#include "uia/font/Utf8Reader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Lumo::UIA;

namespace {

// Every value read up to and including the first one of 0 or below.
std::vector<std::int32_t> readAll(std::string_view text) {
    Utf8Reader reader(text);
    std::vector<std::int32_t> values;
    for (;;) {
        values.push_back(reader.next());
        if (values.back() <= 0)
            return values;
    }
}

} // namespace

TEST(Utf8ReaderTest, ReadsCodePointsAndStopsAtFaults) {
    const struct {
        std::string text;
        std::vector<std::int32_t> values;
    } cases[] = {
        {"", {0}},
        {"A\nb", {65, 10, 98, 0}},
        {"\xC3\xA9\xE4\xB8\x80", {0xE9, 0x4E00, 0}},
        {"\xF0\x9F\x98\x80", {0x1F600, 0}},
        {std::string("A\0B", 3), {65, 0}},
        {"A\xC0\x80", {65, -1}},    // overlong NUL
        {"\xED\xA0\x80", {-1}},     // surrogate
        {"\xF4\x90\x80\x80", {-1}}, // beyond U+10FFFF
        {"A\xE4\xB8", {65, -1}},    // cut off at the end
        {"\x80Z", {-1}},            // stray continuation byte
        {"\xC3Z", {-1}},            // lead without continuation
        {"\xFF", {-1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(c.text), c.values) << testing::PrintToString(c.text);
}

TEST(Utf8ReaderTest, PositionCountsBytesOfWholeCodePoints) {
    Utf8Reader reader("a\xC3\xA9\xE4\xB8\x80\xFF");
    const std::size_t expected[] = {1, 3, 6, 6};
    for (std::size_t position : expected) {
        reader.next();
        EXPECT_EQ(reader.position(), position);
    }
}
