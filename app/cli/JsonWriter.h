#pragma once
// Writes one JSON document (RFC 8259) for scripts: objects, arrays, strings,
// integers, booleans and null, indented by two spaces. Strings are taken as
// UTF-8 and always come out as valid UTF-8: quotes, backslashes and control
// characters (C0, DEL and C1) are escaped, and so are U+2028 and U+2029;
// other characters pass as they are, and a byte that is not part of a
// well-formed sequence becomes U+FFFD. Text from a device or a file name
// thus cannot break the document, nor drive a terminal it is shown on.
//
// The caller writes a well-formed document: a key before every value in an
// object, none in an array, and every container closed.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Lumo::Cli {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool b);
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonWriter& value(T number) {
        if constexpr (std::is_signed_v<T>)
            return number < 0 ? raw("-" + std::to_string(0 - std::uint64_t(number)))
                              : raw(std::to_string(std::uint64_t(number)));
        else
            return raw(std::to_string(std::uint64_t(number)));
    }
    JsonWriter& null();
    // The value, or null.
    template <typename T> JsonWriter& value(const std::optional<T>& v) {
        return v ? value(*v) : null();
    }

    // The document so far; after the outermost container is closed, the
    // whole document and a final newline.
    const std::string& text() const { return m_text; }

    // A JSON string literal, quotes included.
    static std::string quoted(std::string_view utf8);

private:
    struct tLevel {
        bool empty = true; // nothing written inside yet
    };
    // A value already in JSON form.
    JsonWriter& raw(const std::string& json);
    // Before a value or a key: the separator and the indentation it needs.
    void beforeItem();
    void newline();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);

    std::string m_text;
    std::vector<tLevel> m_levels;
    bool m_afterKey = false;
};

} // namespace Lumo::Cli
