#pragma once
// The grammar of the stylesheet language, matched by recursive descent over
// one buffer. It counts lines, fills the selectors and declarations of the
// style being read and hands finished styles, constants and imports to its
// StyleParser. A missing expected element raises an expectation failure
// that the innermost recovering rule (attribute selector, selector,
// declaration, style, stylesheet) reports and recovers from. Whitespace is
// never skipped implicitly: every place where it may stand is in the rules.
#include "lwl/style/StyleParser.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo::Lwl {

class StyleGrammar {
public:
    StyleGrammar(StyleParser& parser, std::string stylesheetName);

    // Matches the whole buffer; true when it matched and consumed every byte.
    bool parse(std::string_view buffer);

    int line() const { return m_line; }

    // What an expectation failure says for an expected element's name.
    static std::string expectationText(std::string_view expected);

private:
    using tValue = StyleParser::tPropertyValue;

    struct tExpectationFailure {
        const char* where;
        const char* expected;
    };

    // Primitives.
    bool lit(char c);
    bool lit(std::string_view text);
    bool litNoCase(std::string_view lowerText);
    bool lookingAt(std::string_view text) const;
    bool peekIs(char c) const { return m_pos < m_end && *m_pos == c; }
    void expect(bool matched, const char* expected);
    bool eol();

    // Whitespace and comments.
    bool EOL();
    void countLine();
    bool lineComment();
    bool blockComment(bool countLines);
    bool WS();
    bool quietWS();
    bool whitespace(bool countLines);
    bool comma();
    bool semicolon();
    bool openParen();
    bool closeParen();

    // Names and strings.
    bool identifier(std::string_view& out);
    std::string_view identifierTail();
    bool constIdentifier(std::string_view& name);
    bool quotedString(std::string_view& out);

    // Selectors.
    bool templateArgument(std::string_view& argument);
    bool typeSelector();
    bool attributeSelector();
    bool attribute(StyleParser::tAttrSelector& out);
    bool attributeOperator(AttributeSelector::eRule& rule);
    bool stateSelector();
    bool simpleSelector();
    bool selectorRelations(bool& child);
    bool childRelation();
    bool descendantRelation();
    bool selector();
    bool selectors();

    // Values.
    bool property(tValue& out);
    bool numericProperty(tValue& out);
    bool numberValue(tValue& out);
    bool integerLookahead();
    Property::eUnit unit();
    bool url(std::string_view& out);
    bool color(std::uint32_t& out);
    bool rgb(bool alpha, std::uint32_t& out);
    bool colorComponents(bool alpha, std::uint32_t& out);
    bool hexColor(std::uint32_t& out);

    // Statements.
    bool declaration();
    bool properties();
    bool style();
    bool statement();
    bool atDeclaration();
    bool import();
    bool constant();
    bool constantDefinition(StyleParser::tConstant& out);
    bool stylesheet();

    // Building selectors and styles.
    bool selectorPending() const;
    void appendCompound();
    void completeSelector();
    StyleParser::tSelector compileSelector() const;
    void completeDeclaration();
    void commitStyle();
    void discardPending();

    // Errors.
    void recover(const tExpectationFailure& failure, char skip, bool consume);
    void report(const std::string& text);

    StyleParser& m_parser;
    std::string m_name;
    const char* m_begin = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    int m_line = 1;
    // The line on which the style being read began: moved by every counted
    // line end while no selector is pending, 1 before the first line end of
    // the buffer and 0 after a committed style until the next line end.
    int m_styleStartLine = 1;

    StyleParser::tSimpleSelector m_current;
    std::vector<StyleParser::tSimpleSelector> m_compounds;
    std::string m_pendingName;
    tValue m_pendingValue;
    std::vector<StyleParser::tSelector> m_pendingSelectors;
    std::vector<StyleParser::tDeclaration> m_pendingDeclarations;
};

} // namespace Lumo::Lwl
