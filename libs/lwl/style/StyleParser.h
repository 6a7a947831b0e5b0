#pragma once
// Reads a stylesheet (the toolkit's CSS-like language) into a list of parsed
// styles (compiled selectors plus declarations) and a set of named constants.
// Every syntax error is reported with its line number and parsing resumes at
// a fixed recovery point, so the correct parts of a faulty text still take
// effect. One parser serves one load: a stylesheet and everything it imports.
#include "gp/Point.h"
#include "gp/Stream.h"
#include "lwl/style/AttributeSelector.h"
#include "lwl/style/InternedName.h"
#include "lwl/style/Property.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Lumo::UIA {
class Font;
}

namespace Lumo::Lwl {

class LazyPicture;
class StyleSheet;

class StyleParser {
public:
    // One value: a tagged union plus its unit. The parser produces the first
    // five alternatives; fonts, offsets and pictures are derived later.
    struct tPropertyValue {
        using tValue = std::variant<float, std::uint32_t, std::int32_t, bool, std::string,
                                    UIA::Font*, GP::Point, std::shared_ptr<LazyPicture>>;

        tValue value{std::int32_t(0)};
        Property::eUnit unit = Property::eNone;

        tPropertyValue() = default;
        tPropertyValue(tValue v, Property::eUnit u) : value(std::move(v)), unit(u) {}
    };

    struct tConstant {
        std::string name; // without the "$"
        tPropertyValue value;
    };

    struct tAttrSelector {
        InternedName name;
        AttributeSelector::eRule rule = AttributeSelector::eEquals;
        std::string text;
    };

    struct tStateSelector {
        bool negated = false;
        InternedName name;
    };

    // One compound selector as written.
    struct tSimpleSelector {
        std::string type; // "*" or an identifier
        std::string templateArgument;
        std::string styleClass;
        std::string id;
        std::vector<tStateSelector> states;
        std::vector<tAttrSelector> attributes;
        // How this compound relates to the one on its left: true for "::"
        // (direct child), false for whitespace (any descendant).
        bool child = false;

        bool empty() const;
        void clear();
        // "tree<Bar>" for type tree with argument Bar.
        std::string fullTypeName() const;
    };

    // One element of a compiled selector; an empty name does not constrain.
    struct tElement {
        InternedName type;
        InternedName styleClass;
        InternedName id;
        std::vector<tAttrSelector> attributes;
    };

    struct tStateRequirement {
        InternedName state;
        bool required = true; // false for a negated state
    };

    struct tAncestor {
        tElement element;
        bool child = false; // must be the direct parent of the element to its right
    };

    // One compiled selector: the subject is the last compound, the ancestors
    // are the earlier compounds from right to left.
    struct tSelector {
        std::string stylesheet;
        int line = 0; // the line on which its style began
        tElement subject;
        std::vector<tStateRequirement> states;
        std::vector<tAncestor> ancestors;

        // Precedence of the selector: ids, classes, states, attribute names
        // and type names, weighted in that order.
        std::uint32_t specificity() const;
    };

    struct tDeclaration {
        InternedName property;
        tPropertyValue value;
    };

    // Every selector carries every declaration.
    struct tStyle {
        std::vector<tSelector> selectors;
        std::vector<tDeclaration> declarations;
    };

    enum eEncoding : int {
        eNoMark,
        eUtf8,
        eUtf16BigEndian,
        eUtf16LittleEndian,
        eUtf32LittleEndian,
        eUtf32BigEndian
    };

    // Per stylesheet path, the messages by line.
    using tErrorRecord = std::map<std::string, std::multimap<int, std::string>>;

    // Opens an imported stylesheet by resource name for the given owner; the
    // resource manager installs it. Without it, or when it gives no stream,
    // a resource import fails. A parser with an owner imports every name
    // this way, absolute ones too; only a parser without one reads files
    // (absolute, or relative to the importing file).
    using tResourceHook =
        std::function<std::shared_ptr<GP::Stream>(StyleSheet* owner, const std::string& name)>;
    static void setResourceHook(tResourceHook hook);

    explicit StyleParser(StyleSheet* owner = nullptr);
    ~StyleParser();
    StyleParser(const StyleParser&) = delete;
    StyleParser& operator=(const StyleParser&) = delete;

    // Each returns true when the text parsed to its end; errors that parsing
    // recovered from do not make it false.
    bool processStream(GP::Stream& stream, const std::string& name);
    bool processFile(const std::string& path);
    bool processString(const char* text);

    const std::vector<tStyle>& styles() const { return m_styles; }
    std::vector<tStyle> takeStyles() { return std::move(m_styles); }
    const std::map<std::string, tPropertyValue>& constants() const { return m_constants; }
    const tErrorRecord& errors() const { return m_errors; }
    eEncoding encoding() const { return m_encoding; }
    StyleSheet* owner() const { return m_owner; }
    const std::string& currentPath() const { return m_path; }

    // Called by the grammar.
    void addConstant(int line, const tConstant& constant);
    tPropertyValue lookupConstant(std::string_view name, int line);
    void importStylesheet(int line, const std::string& name);
    void reportError(const std::string& path, int line, const std::string& message);
    void commitStyle(tStyle&& style);

private:
    bool parseBuffer(std::string_view text, const std::string& name);
    bool importFromResource(const std::string& name);

    StyleSheet* m_owner;
    std::vector<tStyle> m_styles;
    std::map<std::string, tPropertyValue> m_constants;
    tErrorRecord m_errors;
    std::string m_path;
    eEncoding m_encoding = eNoMark;
    std::set<std::string> m_imported;
};

} // namespace Lumo::Lwl
