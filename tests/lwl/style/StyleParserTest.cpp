/*
 * Drives StyleParser over strings, in-memory streams, files and a resource hook, and checks what
 * it builds: styles with compiled selectors and declarations, constants, the detected encoding,
 * and error lists keyed by stylesheet path and line. The fixture registers a diagnostic listener
 * for each test. TearDown removes it along with any resource hook, so a hook set in one test
 * cannot reach a later one. Most tests parse fragments with a fresh parser against a table of
 * cases. The last two read the application's own sheet from the source tree.
 */
#include "lwl/style/StyleParser.h"

#include "gp/MemoryStorage.h"
#include "lwl/DiagnosticListeners.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Lumo;
using namespace Lumo::Lwl;
using Value = StyleParser::tPropertyValue;

namespace {

// A stream over bytes held by the test.
class MemoryStream : public GP::Stream {
public:
    // m_bytes is declared before m_storage and filled in the initializer list, so the storage
    // attaches to bytes this object already holds; setStorage then makes the stream read them.
    explicit MemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {
        m_storage.attach(m_bytes.data(), m_bytes.size());
        setStorage(&m_storage);
    }

private:
    std::string m_bytes;
    GP::MemoryStorage m_storage;
};

// Collects what the parser tells the diagnostic listeners.
class StyleParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The token from add is kept so TearDown removes exactly this listener; heard collects
        // every message delivered while the test runs.
        m_token = DiagnosticListeners::add([this](std::string text) { heard.push_back(text); });
    }
    void TearDown() override {
        DiagnosticListeners::remove(m_token);
        // The hook is set through a static call, so clearing it here keeps one test's hook out of
        // the next.
        StyleParser::setResourceHook(nullptr);
    }

    // The parser's messages for the unnamed stylesheet, in line order.
    static std::vector<std::string> messages(const StyleParser& parser,
                                             const std::string& path = "") {
        std::vector<std::string> out;
        auto it = parser.errors().find(path);
        if (it != parser.errors().end())
            for (const auto& [line, text] : it->second)
                out.push_back(std::to_string(line) + ": " + text);
        return out;
    }

    // Returns the first declaration whose property equals the interned name, or null when there is
    // none.
    static const Value* find(const StyleParser::tStyle& style, const std::string& name) {
        for (const auto& d : style.declarations)
            if (d.property == InternedName(name))
                return &d.value;
        return nullptr;
    }

    std::vector<std::string> heard;

private:
    int m_token = 0;
};

// One value case: a declaration as written, and the variant alternative and unit the parser must
// produce for it.
struct ValueCase {
    const char* text;
    Value::tValue value;
    Property::eUnit unit;
};

TEST_F(StyleParserTest, ValuesParseToTheirKindAndUnit) {
    // Colours pack as 0xAARRGGBB with alpha 0xFF for rgb(), and rgba(16,35,49,230) puts 230 (0xE6)
    // on top. Only each channel's low byte is kept, so rgb(256, 513, 7) gives 00, 01, 07. A
    // #-colour is read as one hex number with its top byte forced to 0xFF, so #fff becomes
    // 0xFF000FFF and #80FF0000 loses its 80. Numbers with a point or exponent become float even
    // when whole, and 4294967296, too large for int32, comes back as a float.
    const ValueCase cases[] = {
        {"x: rgb( 242, 242, 242 );", std::uint32_t(0xFFF2F2F2), Property::eColor},
        {"x: rgba( 16, 35, 49, 230 );", std::uint32_t(0xE6102331), Property::eColor},
        {"x: rgba (0,0,0,128);", std::uint32_t(0x80000000), Property::eColor},
        {"x: RGB( 1, 2, 3 );", std::uint32_t(0xFF010203), Property::eColor},
        {"x: Rgba(1,2,3,4);", std::uint32_t(0x04010203), Property::eColor},
        {"x: rgb(256, 513, 7);", std::uint32_t(0xFF000107), Property::eColor},
        {"x: #fff;", std::uint32_t(0xFF000FFF), Property::eColor},
        {"x: #80FF0000;", std::uint32_t(0xFFFF0000), Property::eColor},
        {"x: 570px;", std::int32_t(570), Property::ePixels},
        {"x: 570 px;", std::int32_t(570), Property::ePixels},
        {"x: 1.5;", 1.5f, Property::eNone},
        {"x: -1px;", std::int32_t(-1), Property::ePixels},
        {"x: 13;", std::int32_t(13), Property::eNone},
        {"x: 50%;", std::int32_t(50), Property::ePercent},
        {"x: 2.0px;", 2.0f, Property::ePixels},
        {"x: 1e3;", 1000.0f, Property::eNone},
        {"x: .5;", 0.5f, Property::eNone},
        {"x: 5.;", 5.0f, Property::eNone},
        {"x: 1e+2;", 100.0f, Property::eNone},
        {"x: 2.5e-1px;", 0.25f, Property::ePixels},
        {"x: 4294967296;", 4294967296.0f, Property::eNone},
        {"x: 7 /* seven */ ;", std::int32_t(7), Property::eNone},
        {"outer-margin-right: 1 }", std::int32_t(1), Property::eNone},
        {"x: true;", true, Property::eBool},
        {"x: false;", false, Property::eBool},
        {"x: center;", std::string("center"), Property::eString},
        {"x: no;", std::string("no"), Property::eString},
        {"x: url( \"Bg_Header_FU.png\" );", std::string("Bg_Header_FU.png"), Property::eUrl},
        {"x: URL('a b.png');", std::string("a b.png"), Property::eUrl},
        {"x: url ( \"Bg_Overlay_FU.png\" );", std::string("Bg_Overlay_FU.png"), Property::eUrl},
    };
    for (const auto& c : cases) {
        StyleParser parser;
        // Cases that already end in } are not closed again, so the last one checks that a final
        // declaration may omit its semicolon.
        std::string text =
            std::string("A { ") + c.text + (c.text[std::strlen(c.text) - 1] == '}' ? "" : " }");
        ASSERT_TRUE(parser.processString(text.c_str())) << text;
        EXPECT_TRUE(parser.errors().empty()) << text;
        ASSERT_EQ(parser.styles().size(), 1u) << text;
        ASSERT_EQ(parser.styles()[0].declarations.size(), 1u) << text;
        const Value& v = parser.styles()[0].declarations[0].value;
        // tValue is a variant, so this compares the alternative as well as the value: int32 13 and
        // float 13.0 are not equal.
        EXPECT_EQ(v.value, c.value) << text;
        EXPECT_EQ(v.unit, c.unit) << text;
    }
}

TEST_F(StyleParserTest, InfinityAndNanWordsReadAsFloats) {
    StyleParser parser;
    // -Infinity and nan are read as numbers, not strings; NaN is checked with isnan because it
    // never equals itself.
    parser.processString("A { x: -Infinity; y: nan; }");
    ASSERT_EQ(parser.styles().size(), 1u);
    EXPECT_EQ(std::get<float>(find(parser.styles()[0], "x")->value),
              -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(std::get<float>(find(parser.styles()[0], "y")->value)));
}

struct ErrorCase {
    const char* text;
    std::vector<std::string> messages; // "line: message"
    // The number of styles still kept once parsing has recovered.
    std::size_t styles;
};

TEST_F(StyleParserTest, ErrorsAreReportedWithTheirLineAndParsingResumes) {
    const ErrorCase cases[] = {
        {"A { c: rgb(1,2); }", {"1: PARSER ERROR at line 1: invalid color declaration"}, 1},
        {"A { c: rgba(1,2,3); }", {"1: PARSER ERROR at line 1: invalid color declaration"}, 1},
        {"A { x: information; }\nB { y: 1; }", {"1: PARSER ERROR at line 1: Expecting } or ;"}, 1},
        {"A { image: urlfoo; }", {"1: PARSER ERROR at line 1: Expecting ("}, 1},
        {"A { image: rgbx; }", {"1: PARSER ERROR at line 1: Expecting ("}, 1},
        {"A { c: #xyz; }", {"1: PARSER ERROR at line 1: Expecting unsigned-integer"}, 1},
        {"A { c: url(nope); }", {"1: PARSER ERROR at line 1: Expecting string"}, 1},
        {"A { c: url(\"a\" ; }", {"1: PARSER ERROR at line 1: Expecting )"}, 1},
        {"A { c: url(\"a); }", {"1: PARSER ERROR at line 1: Expecting \""}, 1},
        {"A { c: $; }", {"1: PARSER ERROR at line 1: Expecting Identifier"}, 1},
        {"A { c: ; }", {"1: PARSER ERROR at line 1: Expecting sequence"}, 1},
        {"Label. { }", {}, 0},
        {"A { c 1; d: 2; }", {"1: PARSER ERROR at line 1: Expecting :"}, 1},
        {"A { c: 1e99999999999; }", {"1: PARSER ERROR at line 1: Expecting } or ;"}, 0},
        {"A { c: 1 2 }\nB { d: 3 }", {"1: PARSER ERROR at line 1: Expecting } or ;"}, 1},
        {"A { c: 1;", {"1: PARSER ERROR at line 1: Expecting } or ;"}, 0},
        {"A + B { c: 1; }\nB { d: 1; }",
         {"1: PARSER ERROR at line 1: Expecting selector relation operator or {"},
         1},
        {"A[index=1] { x: 1; }", {"1: PARSER ERROR at line 1: Expecting Identifier"}, 1},
        {"A[a:b] { x: 1; }", {"1: PARSER ERROR at line 1: Expecting unnamed-rule"}, 1},
        {"A[=b] { x: 1; }", {"1: PARSER ERROR at line 1: Expecting attribute declaration"}, 1},
        {"A[a=b { x: 1; }\nB { y: 1; }",
         {"1: PARSER ERROR at line 1: Expecting ]",
          "2: PARSER ERROR at line 2: Expecting selector relation operator or {"},
         0},
        {"A:1\n{ x: 1; }", {"1: PARSER ERROR at line 1: Expecting Identifier"}, 0},
        {"tree< 1 > { x: 1; }",
         {"1: PARSER ERROR at line 1: Expecting Identifier",
          "1: PARSER ERROR at line 1: Expecting selector relation operator or {"},
         0},
        {"@foo\nA { x: 1; }",
         {"1: PARSER ERROR at line 1: Expecting statement, whitespace or eoi"},
         1},
        {"@define $a 1\nA { x: 1; }", {"2: PARSER ERROR at line 2: Expecting ;"}, 0},
        {"@define a 1;\nA { x: 1; }", {"1: PARSER ERROR at line 1: Expecting unnamed-rule"}, 1},
        {"@define $a;\nA { x: 1; }", {"1: PARSER ERROR at line 1: Expecting WS"}, 1},
        {"@define $a ;\nA { x: 1; }", {"1: PARSER ERROR at line 1: Expecting Property"}, 1},
        {"@import foo;\nA { x: 1; }", {"1: PARSER ERROR at line 1: Expecting URL"}, 1},
        {"@define $a 1;\n@define $a 2;\nA { x: $a; }",
         {"2: PARSER ERROR at line 2: constant already defined"},
         1},
        {"A { x: $nope; }", {"1: PARSER ERROR at line 1: use of undefined constant nope"}, 1},
        {"A { c 1; // }\n d: 2; /* } */ e: 3 }\nB { f 4 }",
         {"1: PARSER ERROR at line 1: Expecting :", "3: PARSER ERROR at line 3: Expecting :"},
         2},
        {"A {\n c: 1;\n}\n\nB {\n d: 1\n}\nC { e 1 }",
         {"8: PARSER ERROR at line 8: Expecting :"},
         3},
        {"A { c: 1;\n\n}\nB { x }", {"4: PARSER ERROR at line 4: Expecting :"}, 2},
        {"A { c: 1\n\n}\nB { x }", {"4: PARSER ERROR at line 4: Expecting :"}, 2},
        {"A { c: 1 ;\r\n\r\n}\rB { x }", {"4: PARSER ERROR at line 4: Expecting :"}, 2},
        {"/* a\n b */ A\n/* c\n */ , B\n{ c: 1 }\nC { x }",
         {"6: PARSER ERROR at line 6: Expecting :"},
         2},
        {"@foo // a } { \n@bar /* \n */ x\nA { x: 1; }",
         {"1: PARSER ERROR at line 1: Expecting statement, whitespace or eoi",
          "2: PARSER ERROR at line 2: Expecting statement, whitespace or eoi"},
         1},
    };
    for (const auto& c : cases) {
        StyleParser parser;
        // processString returns true even for text with errors; false is left for input that
        // cannot be read at all, as in the encoding and missing-file cases below.
        EXPECT_TRUE(parser.processString(c.text)) << c.text;
        EXPECT_EQ(messages(parser), c.messages) << c.text;
        EXPECT_EQ(parser.styles().size(), c.styles) << c.text;
        for (const auto& style : parser.styles()) {
            // No kept style may lack a selector or a declaration.
            EXPECT_FALSE(style.selectors.empty());
            EXPECT_FALSE(style.declarations.empty());
        }
    }
}

TEST_F(StyleParserTest, RecoveredDeclarationsAndSelectorsKeepWhatWasRead) {
    StyleParser parser;
    // The part being read when an error hits is kept with what was read so far: c holds int32 0
    // with no unit, B keeps its :over state but not the broken attribute, and rgb(1,2) leaves
    // colour 0. Declarations after the error in the same block, d and f, are dropped.
    parser.processString("A { c 1; d: 2; }\nB[index=1]:over { e: url( \"x\" ; f: 3 }\n"
                         "C { c: rgb(1,2); }");
    ASSERT_EQ(parser.styles().size(), 3u);
    const auto& a = parser.styles()[0];
    ASSERT_EQ(a.declarations.size(), 1u);
    EXPECT_EQ(a.declarations[0].property, InternedName("c"));
    EXPECT_EQ(a.declarations[0].value.value, Value::tValue(std::int32_t(0)));
    EXPECT_EQ(a.declarations[0].value.unit, Property::eNone);

    const auto& b = parser.styles()[1];
    EXPECT_TRUE(b.selectors[0].subject.attributes.empty());
    ASSERT_EQ(b.selectors[0].states.size(), 1u);
    ASSERT_EQ(b.declarations.size(), 1u);
    EXPECT_EQ(b.declarations[0].property, InternedName("e"));

    const Value* c = find(parser.styles()[2], "c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value, Value::tValue(std::uint32_t(0)));
    EXPECT_EQ(c->unit, Property::eColor);
}

// A selector that fails half-way keeps the compounds read before the error;
// the compound being read is dropped and does not leak into the next style,
// and a dropped style does not hold the start line of the next one.
TEST_F(StyleParserTest, FailedSelectorsAndStylesLeaveNothingBehind) {
    StyleParser parser;
    // The kept styles are A (from the partial selector), C and E; D is dropped by its line-5
    // error.
    parser.processString("A B.cls#id[a=b]:1\n{ x: 1 }\nC { y: 1 }\nD {\n z: 1 2\n} E { w: 1 }");
    EXPECT_EQ(messages(parser),
              (std::vector<std::string>{"1: PARSER ERROR at line 1: Expecting Identifier",
                                        "5: PARSER ERROR at line 5: Expecting } or ;"}));
    ASSERT_EQ(parser.styles().size(), 3u);
    const auto& a = parser.styles()[0].selectors.at(0);
    EXPECT_EQ(a.subject.type.str(), "A");
    EXPECT_TRUE(a.ancestors.empty());
    const auto& c = parser.styles()[1].selectors.at(0);
    EXPECT_EQ(c.subject.type.str(), "C");
    EXPECT_TRUE(c.subject.styleClass.empty());
    EXPECT_TRUE(c.subject.id.empty());
    EXPECT_TRUE(c.subject.attributes.empty());
    EXPECT_EQ(c.line, 3);
    // The dropped style D does not pin the start line of E on its line.
    EXPECT_EQ(parser.styles()[2].selectors.at(0).line, 6);
}

TEST_F(StyleParserTest, ConstantsAreReplacedByTheirValueAndUnit) {
    StyleParser parser;
    // $copy takes $size's value and unit, so s is int32 13 and f stays a URL. Redefining $a is
    // reported, yet the parse still returns true and the first value 1 stays, leaving four
    // constants.
    ASSERT_TRUE(parser.processString("@define $size 13;\n@define $copy $size;\n"
                                     "@define $font url( \"raldo.ttf\" );\n@define $a 1;\n"
                                     "@define $a 2;\nA { s: $copy; f: $font; a: $a; }"));
    ASSERT_EQ(parser.styles().size(), 1u);
    EXPECT_EQ(find(parser.styles()[0], "s")->value, Value::tValue(std::int32_t(13)));
    EXPECT_EQ(find(parser.styles()[0], "f")->value, Value::tValue(std::string("raldo.ttf")));
    EXPECT_EQ(find(parser.styles()[0], "f")->unit, Property::eUrl);
    EXPECT_EQ(find(parser.styles()[0], "a")->value, Value::tValue(std::int32_t(1)));
    EXPECT_EQ(parser.constants().size(), 4u);
}

TEST_F(StyleParserTest, SelectorsCompileFromRightToLeft) {
    StyleParser parser;
    // The rightmost compound is the subject, and ancestors lists the rest nearest first. child
    // tells whether that ancestor's link to the compound on its right is "::" rather than
    // whitespace, so in the first selector Scrollbar is ancestors[0] with child set, and
    // Bar#DesignWidget is ancestors[1] without it. Commas may be followed by spaces, a tab or a
    // line break.
    ASSERT_TRUE(parser.processString(
        "Bar#DesignWidget Scrollbar[isHorizontal=false]::Button#inc,\n"
        "tree<Bar>.Design::Bar#widgets Button:over,\n"
        "*.FirmwareUpdaterMainWidget, Button#b:selected:!enabled, A ,B,\tC::D\n"
        "{ x: 1 }"));
    ASSERT_TRUE(parser.errors().empty());
    ASSERT_EQ(parser.styles().size(), 1u);
    const auto& s = parser.styles()[0].selectors;
    ASSERT_EQ(s.size(), 7u);

    EXPECT_EQ(s[0].subject.type.str(), "Button");
    EXPECT_EQ(s[0].subject.id.str(), "inc");
    ASSERT_EQ(s[0].ancestors.size(), 2u);
    EXPECT_EQ(s[0].ancestors[0].element.type.str(), "Scrollbar");
    ASSERT_EQ(s[0].ancestors[0].element.attributes.size(), 1u);
    EXPECT_EQ(s[0].ancestors[0].element.attributes[0].name.str(), "isHorizontal");
    EXPECT_EQ(s[0].ancestors[0].element.attributes[0].rule, AttributeSelector::eEquals);
    EXPECT_EQ(s[0].ancestors[0].element.attributes[0].text, "false");
    EXPECT_TRUE(s[0].ancestors[0].child);
    EXPECT_EQ(s[0].ancestors[1].element.id.str(), "DesignWidget");
    EXPECT_FALSE(s[0].ancestors[1].child);

    ASSERT_EQ(s[1].ancestors.size(), 2u);
    EXPECT_EQ(s[1].states.size(), 1u);
    EXPECT_FALSE(s[1].ancestors[0].child);
    EXPECT_EQ(s[1].ancestors[1].element.type.str(), "tree<Bar>");
    EXPECT_EQ(s[1].ancestors[1].element.styleClass.str(), "Design");
    EXPECT_TRUE(s[1].ancestors[1].child);

    // The expected values fit one weight per part: 0x1000000 per id, 0x10000 per class, 0x100 per
    // state, 0x10 per attribute and 1 per type, with * adding nothing. Button#b:selected:!enabled
    // is 0x1000000 + 2 × 0x100 + 1 = 0x1000201, so a negated state counts like a required one.
    EXPECT_TRUE(s[2].subject.type.empty());
    EXPECT_EQ(s[2].specificity(), 0x10000u);
    ASSERT_EQ(s[3].states.size(), 2u);
    EXPECT_TRUE(s[3].states[0].required);
    EXPECT_EQ(s[3].states[1].state.str(), "enabled");
    EXPECT_FALSE(s[3].states[1].required);
    EXPECT_EQ(s[3].specificity(), 0x1000201u);
    EXPECT_EQ(s[4].subject.type.str(), "A");
    EXPECT_EQ(s[5].subject.type.str(), "B");
    EXPECT_EQ(s[6].subject.type.str(), "D");
    EXPECT_TRUE(s[6].ancestors.at(0).child);
    // Every selector of a rule records the line where the rule's first selector starts, here 1,
    // although the list runs over three lines.
    for (const auto& selector : s) {
        EXPECT_EQ(selector.stylesheet, "(StyleParser::processString)");
        EXPECT_EQ(selector.line, 1);
    }
}

TEST_F(StyleParserTest, AttributeOperatorsAndTheirRules) {
    StyleParser parser;
    // The operators =, ^=, $=, *= and != map to the five rules in order, and several bracketed
    // attributes on one compound are all kept.
    ASSERT_TRUE(parser.processString("A[a=x][b^=x][c$=x][d*=x][e!=x] { x: 1 }"));
    const auto& attributes = parser.styles().at(0).selectors.at(0).subject.attributes;
    ASSERT_EQ(attributes.size(), 5u);
    EXPECT_EQ(attributes[0].rule, AttributeSelector::eEquals);
    EXPECT_EQ(attributes[1].rule, AttributeSelector::eBeginsWith);
    EXPECT_EQ(attributes[2].rule, AttributeSelector::eEndsWith);
    EXPECT_EQ(attributes[3].rule, AttributeSelector::eContains);
    EXPECT_EQ(attributes[4].rule, AttributeSelector::eNotEquals);
}

TEST_F(StyleParserTest, ErrorsReachTheDiagnosticListeners) {
    StyleParser parser;
    // A listener gets one string per error, built from the stylesheet path (empty here, hence
    // ":4"), the line and the message as stored in errors().
    parser.processString("\n\n\nA { c: 1 2 }");
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "Stylesheet error: :4 - PARSER ERROR at line 4: Expecting } or ;"}));
}

TEST_F(StyleParserTest, TheToolkitDefaultTextParses) {
    const char* text =
        " * { background-color:rgb(192, 192, 192); background-border-color:rgb(128, 128, 128);  "
        "foreground-color:rgb(0, 0, 0); } \n*:down { background-color:rgb(176, 176, 176); }     "
        "                      \n*:over { background-color:rgb(208, 208, 208); }              "
        "             \nBar { background-color:rgb(32, 32, 32); /*margin:2; spacing:2;*/ }     "
        "   \n";
    StyleParser parser;
    ASSERT_TRUE(parser.processString(text));
    EXPECT_TRUE(parser.errors().empty());
    ASSERT_EQ(parser.styles().size(), 4u);
    EXPECT_EQ(parser.styles()[0].declarations.size(), 3u);
    EXPECT_EQ(parser.styles()[3].selectors[0].subject.type.str(), "Bar");
    EXPECT_EQ(parser.styles()[3].selectors[0].line, 4);
}

TEST_F(StyleParserTest, ByteOrderMarks) {
    const struct {
        std::string bytes;
        bool ok;
        StyleParser::eEncoding encoding;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "A { x: 1; }",
         true, StyleParser::eUtf8},
        {"\xEF\xBB\xBF", true, StyleParser::eUtf8},
        {"A { x: 1; }", true, StyleParser::eNoMark},
        {std::string("\xFF\xFE"
                     "A\0",
                     4),
         false, StyleParser::eUtf16LittleEndian},
        {std::string("\xFE\xFF\0A", 4), false, StyleParser::eUtf16BigEndian},
        {std::string("\xFF\xFE\0\0", 4), false, StyleParser::eUtf32LittleEndian},
        {std::string("\0\0\xFE\xFF", 4), false, StyleParser::eUtf32BigEndian},
    };
    for (const auto& c : cases) {
        StyleParser parser;
        MemoryStream stream(c.bytes);
        EXPECT_EQ(parser.processStream(stream, "styles.txt"), c.ok) << c.bytes;
        EXPECT_EQ(parser.encoding(), c.encoding) << c.bytes;
        if (c.ok) {
            EXPECT_TRUE(parser.errors().empty());
        } else {
            EXPECT_EQ(messages(parser), std::vector<std::string>{"0: Unsupported buffer encoding"});
            EXPECT_TRUE(parser.styles().empty());
        }
    }
}

TEST_F(StyleParserTest, ResourceImportsShareConstantsAndKeepTheirOrder) {
    std::map<std::string, std::string> resources = {
        {"colours.txt", "@define $c #123456;\nX { x: 1 }\nY { y }"},
        {"sub\\more.txt", "Z { z: $c }"},
    };
    // The hook gets the parser's StyleSheet pointer and the name as written; returning null makes
    // the import fail.
    StyleParser::setResourceHook([&](StyleSheet*, const std::string& name) {
        auto it = resources.find(name);
        return it == resources.end() ? nullptr : std::make_shared<MemoryStream>(it->second);
    });
    int token = 0;
    StyleParser parser(reinterpret_cast<StyleSheet*>(&token)); // only handed to the hook
    // Imported styles are inserted where the @import stands and are tagged with the imported name.
    // Constants defined in an import are visible afterwards, so B's $c gives 0xFF123456.
    // "sub/more.txt" is refused as a recursive import of the earlier "sub\\more.txt", so the two
    // spellings count as one name. An imported sheet's own errors are filed under its name, as Y's
    // missing colon shows.
    ASSERT_TRUE(parser.processString("A { a: 1 }\n@import url( \"colours.txt\" );\n"
                                     "@import url(\"sub\\more.txt\");\n"
                                     "@import url(\"sub/more.txt\");\n"
                                     "@import url(\"missing.txt\");\nB { b: $c }"));
    std::vector<std::string> order;
    for (const auto& style : parser.styles())
        order.push_back(style.selectors[0].subject.type.str() + "@" +
                        style.selectors[0].stylesheet);
    EXPECT_EQ(order, (std::vector<std::string>{"A@(StyleParser::processString)", "X@colours.txt",
                                               "Y@colours.txt", "Z@sub\\more.txt",
                                               "B@(StyleParser::processString)"}));
    EXPECT_EQ(find(parser.styles()[4], "b")->value, Value::tValue(std::uint32_t(0xFF123456)));
    EXPECT_EQ(messages(parser),
              (std::vector<std::string>{
                  "4: PARSER ERROR at line 4: recursive import of stylesheet sub/more.txt",
                  "5: PARSER ERROR at line 5: Failed to import stylesheet missing.txt"}));
    EXPECT_EQ(messages(parser, "colours.txt"),
              std::vector<std::string>{"3: PARSER ERROR at line 3: Expecting :"});
}

TEST_F(StyleParserTest, FileImportsAreRelativeToTheImportingFile) {
    // The directory name adds the run's seed and the fixture's address, so separate runs do not
    // share files.
    auto dir = std::filesystem::temp_directory_path() /
               ("lwl-styles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir / "sub");
    auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    // Imports resolve against the importing file's directory, so a.txt's "b.txt" is dir/sub/b.txt.
    // A failed import reports the resolved path, and M still sees $k from a.txt.
    write(dir / "main.txt", "@import url(\"sub/a.txt\");\n@import url(\"none.txt\");\nM { m: $k }");
    write(dir / "sub" / "a.txt", "@define $k 5;\n@import url(\"b.txt\");\nA { a: 1 }");
    write(dir / "sub" / "b.txt", "\n@import url(\"a.txt\");\nB { b }");

    StyleParser parser;
    ASSERT_TRUE(parser.processFile((dir / "main.txt").string()));
    std::vector<std::string> order;
    for (const auto& style : parser.styles())
        order.push_back(style.selectors[0].subject.type.str());
    // The set of imported names holds names as written: b.txt's "a.txt" is
    // not main.txt's "sub/a.txt", so a.txt is read a second time, and its
    // own import of b.txt is then refused as recursive.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "A", "M"}));
    // Errors are keyed by each file's full path. a.txt's second reading redefines $k, which gives
    // the line-1 error.
    EXPECT_EQ(messages(parser, (dir / "sub" / "a.txt").string()),
              (std::vector<std::string>{
                  "1: PARSER ERROR at line 1: constant already defined",
                  "2: PARSER ERROR at line 2: recursive import of stylesheet b.txt"}));
    EXPECT_EQ(messages(parser, (dir / "main.txt").string()),
              std::vector<std::string>{"2: PARSER ERROR at line 2: Failed to import stylesheet " +
                                       (dir / "none.txt").string()});
    EXPECT_EQ(messages(parser, (dir / "sub" / "b.txt").string()),
              std::vector<std::string>{"3: PARSER ERROR at line 3: Expecting :"});
    // processFile returns false both for a file that does not exist and for a directory.
    EXPECT_FALSE(parser.processFile((dir / "absent.txt").string()));
    EXPECT_FALSE(parser.processFile(dir.string()));
    std::filesystem::remove_all(dir);
}

// ------------------------------------------------------- the wizard's sheet

std::string readWizardStylesheet() {
    // Reads the sheet from the source tree; if it cannot be opened the result is empty, which
    // WizardStylesheetParsesWithoutError rejects.
    std::ifstream in(LUMO_TEST_SOURCE_DIR "/../../../app/resources/FirmwareUpdaterStyles.txt",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(StyleParserTest, WizardStylesheetParsesWithoutError) {
    std::string text = readWizardStylesheet();
    ASSERT_FALSE(text.empty());
    StyleParser parser;
    MemoryStream stream(text);
    ASSERT_TRUE(parser.processStream(stream, "FirmwareUpdaterStyles.txt"));
    EXPECT_TRUE(parser.errors().empty());
    EXPECT_TRUE(heard.empty());
    // Both counts are fixed to the sheet's current content and must change whenever rules or
    // constants are added to it.
    EXPECT_EQ(parser.constants().size(), 17u);
    ASSERT_EQ(parser.styles().size(), 67u);

    // Each style records the line on which its first selector is written.
    std::vector<int> ruleLines;
    std::istringstream lines(text);
    std::string line, previous;
    // The loop's increment sets previous after each body, so it holds line n-1. A rule starts on a
    // line that does not begin with a space, '/', '@' or '}', unless the previous line ended with
    // ',' and the selector list continues.
    for (int n = 1; std::getline(lines, line); ++n, previous = line) {
        bool startsRule =
            !line.empty() && line[0] != ' ' && line[0] != '/' && line[0] != '@' && line[0] != '}';
        bool continues = !previous.empty() && previous.back() == ',';
        if (startsRule && !continues)
            ruleLines.push_back(n);
    }
    ASSERT_EQ(ruleLines.size(), parser.styles().size());
    for (std::size_t i = 0; i < ruleLines.size(); ++i)
        for (const auto& selector : parser.styles()[i].selectors)
            EXPECT_EQ(selector.line, ruleLines[i]) << "style " << i;
}

TEST_F(StyleParserTest, WizardSelectorsHaveTheirSpecificities) {
    std::string text = readWizardStylesheet();
    StyleParser parser;
    ASSERT_TRUE(parser.processString(text.c_str()));
    std::map<std::string, std::uint32_t> byText;
    // The key is built from the subject compound only, so selectors that differ only in their
    // ancestors share a key and the last one read wins; negated states are written ":!".
    auto describe = [](const StyleParser::tSelector& s) {
        std::string d = s.subject.type.str();
        if (!s.subject.styleClass.empty())
            d += "." + s.subject.styleClass.str();
        if (!s.subject.id.empty())
            d += "#" + s.subject.id.str();
        for (const auto& a : s.subject.attributes)
            d += "[" + a.name.str() + "=" + a.text + "]";
        for (const auto& st : s.states)
            d += std::string(st.required ? ":" : ":!") + st.state.str();
        return d;
    };
    for (const auto& style : parser.styles())
        for (const auto& selector : style.selectors)
            byText[describe(selector)] = selector.specificity();
    const std::pair<const char*, std::uint32_t> expected[] = {
        {".FirmwareUpdaterMainWidget", 0x10000},
        {"Bar#FirmwareUpdaterTitlePanel", 0x1000001},
        {"Bar#FirmwareUpdaterInfoPanel[background=error]", 0x1000011},
        {"Bar#FirmwareUpdaterSpinningProgressWheel[step=S11]", 0x1000011},
        {"Button#FirmwareUpdaterButtonAction:selected:down", 0x1000201},
        {"Button#FirmwareUpdaterButtonQuit:over", 0x1000101},
        {"Button#FirmwareUpdaterButtonQuit:!enabled", 0x1000101},
        {"Button#FirmwareUpdaterButtonAction[hasFocus=true]", 0x1000011},
        {"Label.FirmwareUpdaterInstalledFirmwareRevisionValue[state=neutral]", 0x10011},
        {"Label#FirmwareUpdaterAboutTitle[titleLength=large]", 0x1000011},
        {"MultilineLabel#FirmwareUpdaterInfoPanelLabel", 0x1000001},
    };
    for (const auto& [selector, specificity] : expected) {
        ASSERT_TRUE(byText.count(selector)) << selector;
        EXPECT_EQ(byText[selector], specificity) << selector;
    }
    // styles()[0] is the sheet's first rule, whose colour and width in pixels are pinned here.
    const auto& main = parser.styles()[0];
    EXPECT_EQ(find(main, "background-color")->value, Value::tValue(std::uint32_t(0xFFF2F2F2)));
    EXPECT_EQ(find(main, "width")->value, Value::tValue(std::int32_t(628)));
    EXPECT_EQ(find(main, "width")->unit, Property::ePixels);
}

} // namespace
