#include "gp/Utf.h"

#include <gtest/gtest.h>

using namespace Lumo::GP;

TEST(UtfTest, RoundTripsIncludingCharactersOutsideTheBasicPlane) {
    const std::string text = "VELTRO Q4 \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9";
    std::u16string wide = Utf::toUtf16(text);
    EXPECT_EQ(wide, u"VELTRO Q4 \u00e9\u20ac\U0001F3B9");
    EXPECT_EQ(Utf::toUtf8(wide), text);
    EXPECT_EQ(Utf::toUtf32(text).back(), U'\U0001F3B9');
    EXPECT_EQ(Utf::toUtf16(""), u"");
}

TEST(UtfTest, MalformedInputRaisesConversionFailed) {
    const std::string badUtf8[] = {"\xff", "abc\xc3", "\xc0\xaf", "\xed\xa0\x80"};
    for (const std::string& s : badUtf8) {
        try {
            Utf::toUtf16(s);
            ADD_FAILURE() << "accepted malformed UTF-8";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), "Conversion failed");
        }
    }
    const std::u16string unpaired[] = {std::u16string(1, char16_t(0xD800)),
                                       std::u16string(1, char16_t(0xDC00)) + u"x"};
    for (const std::u16string& s : unpaired)
        EXPECT_THROW(Utf::toUtf8(s), ConversionError);
}

TEST(UtfTest, LenientConversionKeepsTheValidPart) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {"\xff", u""},
        {"ab\xc3(cd", u"ab(cd"},     // a cut sequence loses only its start
        {"x\xe2\x82", u"x"},         // cut at the end
        {"\xc0\xaf/", u"/"},         // an overlong form
        {"\xed\xa0\x80z", u"z"},     // an encoded surrogate
        {"\xf4\x90\x80\x80!", u"!"}, // beyond U+10FFFF
        {"\xf0\x9f\x8e\xb9", u"\U0001F3B9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf::toUtf16Lenient(c.in), c.out) << c.in;
    std::u16string unpaired = u"a";
    unpaired += char16_t(0xD800);
    unpaired += u"b";
    unpaired += char16_t(0xDC00);
    EXPECT_EQ(Utf::toUtf8Lenient(unpaired), "ab");
    EXPECT_EQ(Utf::toUtf8Lenient(u"\u00e9\U0001F3B9"), "\xc3\xa9\xf0\x9f\x8e\xb9");
}

// Device strings on a terminal: control characters become escapes, the rest
// (printable ASCII, other UTF-8, even what looks like part of an escape)
// stays.
TEST(UtfTest, EscapeControlsShowsControlCharactersAsEscapes) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"VQ4-0001234", "VQ4-0001234"},
        {"A\x1b]0;owned\x07Z", "A\\x1b]0;owned\\x07Z"}, // a terminal title
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\u009b2J"},                                                 // C1 CSI in UTF-8
        {"\xc2\x80\xc2\x9f", "\\u0080\\u009f"},                           // the ends of C1
        {"\xc2\xa0\xc3\xa9\xe2\x82\xac", "\xc2\xa0\xc3\xa9\xe2\x82\xac"}, // NBSP, é, €
        {"\xc2", "\xc2"},                                                 // a cut sequence stays
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf::escapeControls(c.in), c.out) << c.in;
}
