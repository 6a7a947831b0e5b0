// The JSON writer's documents, read back by a JSON parser of other authors:
// what is written is what a script reads, whatever a string holds.
#include "cli/JsonWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Lumo::Cli::JsonWriter;
using nlohmann::json;

// Each case is checked twice: quoted() must give the exact literal, and the same input used as
// both key and value of a one-member object must parse back to the expected text, so escaping
// holds in key and value positions alike.
TEST(JsonWriterTest, StringsAreEscapedAsJsonAndStayValidUtf8) {
    const struct {
        const char* name;
        std::string in;
        std::string literal; // as written
        std::string parsed;  // as a parser reads it back
    } cases[] = {
        {"plain", "VQ4-0001234", "\"VQ4-0001234\"", "VQ4-0001234"},
        {"quotes and backslash", "a \"b\" c\\d", R"("a \"b\" c\\d")", "a \"b\" c\\d"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {"other C0 controls and DEL", std::string("\x00\x1b[2J\x7f", 6),
         R"("\u0000\u001b[2J\u007f")", std::string("\x00\x1b[2J\x7f", 6)},
        {"C1 control (a terminal's CSI)", "x\xC2\x9By", R"("x\u009by")", "x\xC2\x9By"},
        {"line separators", "\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")",
         "\xE2\x80\xA8\xE2\x80\xA9"},
        {"non-ASCII passes as UTF-8", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xAE",
         "\"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xAE\"",
         "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
        {"a stray byte", "a\xFFz", "\"a\xEF\xBF\xBDz\"", "a\xEF\xBF\xBDz"},
        {"a cut sequence at the end", "a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\"",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"",
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate in UTF-8", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case name, since the loop alone would not show which case
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonWriter::quoted(c.in), c.literal);
        JsonWriter w;
        w.beginObject().key(c.in).value(c.in).endObject();
        // json::parse throws on malformed output, so bad escaping fails here as an exception
        // rather than as a mismatch.
        const json doc = json::parse(w.text());
        // Exactly one member shows the key and value were written as a single pair.
        ASSERT_EQ(doc.size(), 1u);
        EXPECT_EQ(doc.begin().key(), c.parsed);
        EXPECT_EQ(doc.begin().value(), c.parsed);
    }
}

// The integer values sit at type extremes; the int64 minimum is built as an expression because its
// magnitude does not fit a long long literal.
TEST(JsonWriterTest, WritesNestedContainersNumbersBooleansAndNull) {
    JsonWriter w;
    w.beginObject()
        .key("size")
        .value(std::size_t(223476))
        .key("crc32")
        .value(std::uint32_t(0xFFFFFFFF))
        .key("negative")
        .value(-9223372036854775807LL - 1)
        .key("big")
        .value(std::uint64_t(18446744073709551615ULL))
        .key("yes")
        .value(true)
        .key("none")
        .null()
        .key("absent")
        .value(std::optional<std::string>())
        .key("empty array")
        .beginArray()
        .endArray()
        .key("empty object")
        .beginObject()
        .endObject()
        .key("list")
        .beginArray()
        .value("a")
        .beginObject()
        .key("n")
        .value(std::uint16_t(320))
        .endObject()
        .beginArray()
        .value(false)
        .endArray()
        .endArray()
        .endObject();
    // Checked on the raw text because the parser ignores trailing whitespace.
    ASSERT_EQ(w.text().back(), '\n');
    const json doc = json::parse(w.text());
    EXPECT_EQ(doc["size"], 223476);
    EXPECT_EQ(doc["crc32"], 4294967295u);
    EXPECT_EQ(doc["negative"], std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(doc["big"], std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(doc["yes"], true);
    EXPECT_TRUE(doc["none"].is_null());
    // An empty optional is written as null, the same as null().
    EXPECT_TRUE(doc["absent"].is_null());
    EXPECT_EQ(doc["empty array"], json::array());
    EXPECT_EQ(doc["empty object"], json::object());
    // Compared against a parsed literal, so the writer's spacing does not affect the result.
    EXPECT_EQ(doc["list"], json::parse(R"(["a", {"n": 320}, [false]])"));
}
