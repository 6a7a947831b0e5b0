/*
 * A recursive-descent parser over one buffer that advances the cursor m_pos. Most rules return
 * false without consuming when their first token is absent; once committed, they throw
 * tExpectationFailure when a later token is missing. The recovering rules (attribute selector,
 * selector, declaration, style, stylesheet) catch that failure, report it with the current line
 * and skip ahead to a chosen character. Parsed pieces collect in m_current, then m_compounds,
 * m_pendingSelectors and m_pendingDeclarations, and reach the parser only through commitStyle;
 * constants and imports go to the parser as they are read. m_line counts line ends, and
 * m_styleStartLine stays fixed while a selector is pending, so compiled selectors carry the line
 * they began on.
 */
#include "lwl/style/StyleGrammar.h"

#include "gp/Ascii.h"
#include "lwl/style/StyleNumberScanner.h"

#include <cstring>
#include <fmt/format.h>
#include <utility>

namespace Lumo::Lwl {

namespace {

using GP::Ascii;

// Line ends are left to eol and EOL so that they can be counted.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Expected names that read better in a message.
const std::pair<std::string_view, std::string_view> kExpectationTexts[] = {
    {"eoi", "statement, whitespace or eoi"},
    {"{", "selector relation operator or {"},
    {"}", "} or ;"},
    {"symbols", "keyword"},
    {"ConstIdentifier", "const identifier"},
    {"Value", "value declaration"},
    {"Attribute", "attribute declaration"},
    {"QuotedString", "string"},
};

} // namespace

StyleGrammar::StyleGrammar(StyleParser& parser, std::string stylesheetName)
    : m_parser(parser), m_name(std::move(stylesheetName)) {}

bool StyleGrammar::parse(std::string_view buffer) {
    m_begin = m_pos = buffer.data();
    m_end = m_begin + buffer.size();
    m_line = 1;
    // Succeeds only when the whole buffer was consumed.
    return stylesheet() && m_pos == m_end;
}

std::string StyleGrammar::expectationText(std::string_view expected) {
    for (const auto& [name, text] : kExpectationTexts)
        if (name == expected)
            return "Expecting " + std::string(text);
    // Unknown names stand as they are, so "URL" gives "Expecting URL".
    return "Expecting " + std::string(expected);
}

// ---------------------------------------------------------------- primitives

bool StyleGrammar::lit(char c) {
    if (m_pos < m_end && *m_pos == c) {
        ++m_pos;
        return true;
    }
    return false;
}

bool StyleGrammar::lit(std::string_view text) {
    if (!lookingAt(text))
        return false;
    m_pos += text.size();
    return true;
}

bool StyleGrammar::litNoCase(std::string_view lowerText) {
    if (!Ascii::startsWithIgnoreCase(m_pos, m_end, lowerText))
        return false;
    m_pos += lowerText.size();
    return true;
}

bool StyleGrammar::lookingAt(std::string_view text) const {
    // The length check comes first, so memcmp never reads past m_end.
    return std::size_t(m_end - m_pos) >= text.size() &&
           std::memcmp(m_pos, text.data(), text.size()) == 0;
}

// The failure carries the current position, which is where recover starts scanning.
void StyleGrammar::expect(bool matched, const char* expected) {
    if (!matched)
        throw tExpectationFailure{m_pos, expected};
}

bool StyleGrammar::eol() {
    if (m_pos == m_end)
        return false;
    // "\r\n" is taken as one line end, and a lone "\r" or "\n" also counts; at the end of the
    // buffer nothing matches.
    if (*m_pos == '\r') {
        ++m_pos;
        if (m_pos < m_end && *m_pos == '\n')
            ++m_pos;
        return true;
    }
    if (*m_pos == '\n') {
        ++m_pos;
        return true;
    }
    return false;
}

// --------------------------------------------------- whitespace and comments

bool StyleGrammar::EOL() {
    if (!eol())
        return false;
    countLine();
    return true;
}

void StyleGrammar::countLine() {
    ++m_line;
    // While a selector is pending the start line stays where the style began; otherwise it follows
    // every counted line end.
    if (!selectorPending())
        m_styleStartLine = m_line;
}

bool StyleGrammar::lineComment() {
    if (!lit("//"))
        return false;
    // Stops before the line end, so whitespace consumes and counts it.
    while (m_pos < m_end && *m_pos != '\r' && *m_pos != '\n')
        ++m_pos;
    return true;
}

// A block comment matches only when it is closed; its line ends count only
// then, so an unclosed comment leaves the counter as it was.
bool StyleGrammar::blockComment(bool countLines) {
    if (!lookingAt("/*"))
        return false;
    std::string_view rest(m_pos + 2, std::size_t(m_end - m_pos - 2));
    auto close = rest.find("*/");
    if (close == std::string_view::npos)
        return false;
    const char* stop = rest.data() + close;
    if (countLines) {
        for (const char* p = m_pos + 2; p < stop; ++p) {
            // A "\r\n" pair is stepped over to its "\n", so it counts as one line.
            if (*p == '\r' && p + 1 < stop && p[1] == '\n')
                ++p;
            if (*p == '\r' || *p == '\n')
                countLine();
        }
    }
    m_pos = stop + 2;
    return true;
}

bool StyleGrammar::whitespace(bool countLines) {
    const char* start = m_pos;
    for (;;) {
        if (m_pos < m_end && isBlank(*m_pos))
            ++m_pos;
        else if (!lineComment() && !blockComment(countLines) && !(countLines ? EOL() : eol()))
            break;
    }
    return m_pos != start;
}

bool StyleGrammar::WS() {
    return whitespace(true);
}

// Skips whitespace that has been counted already.
bool StyleGrammar::quietWS() {
    return whitespace(false);
}

bool StyleGrammar::comma() {
    if (!lit(','))
        return false;
    WS();
    return true;
}

bool StyleGrammar::semicolon() {
    if (!lit(';'))
        return false;
    WS();
    return true;
}

bool StyleGrammar::openParen() {
    if (!lit('('))
        return false;
    WS();
    return true;
}

bool StyleGrammar::closeParen() {
    const char* save = m_pos;
    WS();
    if (lit(')'))
        return true;
    // The whitespace is given back when no ")" follows.
    m_pos = save;
    return false;
}

// ------------------------------------------------------- names and strings

bool StyleGrammar::identifier(std::string_view& out) {
    // A name starts with a letter or "_" and may continue with digits, "_" and "-", as in
    // "font-size" or "_x1".
    if (m_pos == m_end || !(Ascii::isAlpha(*m_pos) || *m_pos == '_'))
        return false;
    const char* start = m_pos++;
    identifierTail();
    out = std::string_view(start, std::size_t(m_pos - start));
    return true;
}

// May return an empty view, so "." or "#" with no name after it gives an empty class or id.
std::string_view StyleGrammar::identifierTail() {
    const char* start = m_pos;
    while (m_pos < m_end && (Ascii::isAlnum(*m_pos) || *m_pos == '_' || *m_pos == '-'))
        ++m_pos;
    return std::string_view(start, std::size_t(m_pos - start));
}

bool StyleGrammar::constIdentifier(std::string_view& name) {
    if (!lit('$'))
        return false;
    // Once "$" is read, a missing name is an error, not a non-match.
    expect(identifier(name), "Identifier");
    return true;
}

// No escapes: the text runs to the closing quote, which must stand on the
// same line.
bool StyleGrammar::quotedString(std::string_view& out) {
    // Single quotes are tried first, then double. A missing closing quote on the line throws with
    // that quote as the expected text.
    for (char quote : {'\'', '"'}) {
        if (!lit(quote))
            continue;
        const char* start = m_pos;
        while (m_pos < m_end && *m_pos != quote && *m_pos != '\r' && *m_pos != '\n')
            ++m_pos;
        out = std::string_view(start, std::size_t(m_pos - start));
        expect(lit(quote), quote == '"' ? "\"" : "'");
        return true;
    }
    return false;
}

// ----------------------------------------------------------------- selectors

bool StyleGrammar::templateArgument(std::string_view& argument) {
    if (!lit('<'))
        return false;
    // Whitespace is allowed inside the angle brackets, as in "List< Item >".
    WS();
    expect(identifier(argument), "Identifier");
    WS();
    expect(lit('>'), ">");
    return true;
}

bool StyleGrammar::typeSelector() {
    std::string_view type;
    // Stored as "*"; compileElement later turns it into an empty type name.
    if (lit('*'))
        type = "*";
    else if (!identifier(type))
        return false;
    m_current.type = type;
    std::string_view argument;
    if (templateArgument(argument))
        m_current.templateArgument = argument;
    return true;
}

bool StyleGrammar::attributeOperator(AttributeSelector::eRule& rule) {
    static const std::pair<std::string_view, AttributeSelector::eRule> operators[] = {
        {"^=", AttributeSelector::eBeginsWith}, {"$=", AttributeSelector::eEndsWith},
        {"*=", AttributeSelector::eContains},   {"!=", AttributeSelector::eNotEquals},
        {"=", AttributeSelector::eEquals},
    };
    for (const auto& [text, value] : operators) {
        if (lit(text)) {
            rule = value;
            return true;
        }
    }
    return false;
}

bool StyleGrammar::attribute(StyleParser::tAttrSelector& out) {
    std::string_view name;
    if (!identifier(name))
        return false;
    expect(attributeOperator(out.rule), "unnamed-rule");
    std::string_view text;
    // The attribute's value must be an identifier; a quoted string fails.
    expect(identifier(text), "Identifier");
    out.name = InternedName(name);
    out.text = text;
    return true;
}

// Recovers by itself: a faulty attribute selector is skipped up to its "]".
bool StyleGrammar::attributeSelector() {
    if (!lit('['))
        return false;
    try {
        WS();
        StyleParser::tAttrSelector attr;
        expect(attribute(attr), "Attribute");
        WS();
        expect(lit(']'), "]");
        m_current.attributes.push_back(std::move(attr));
    } catch (const tExpectationFailure& failure) {
        // After "[" the rule always reports a match: a faulty attribute is dropped, and the rest
        // of the compound continues after its "]".
        recover(failure, ']', true);
    }
    return true;
}

bool StyleGrammar::stateSelector() {
    // "::" is the child relation, so only a single ":" starts a state; a "!" after it negates the
    // state, as in ":!hover".
    if (lookingAt("::") || !lit(':'))
        return false;
    StyleParser::tStateSelector state;
    state.negated = lit('!');
    std::string_view name;
    expect(identifier(name), "Identifier");
    state.name = InternedName(name);
    m_current.states.push_back(std::move(state));
    return true;
}

bool StyleGrammar::simpleSelector() {
    if (!typeSelector())
        return false;
    // The order is fixed: type, then ".class", "#id", attributes and states; an id written before
    // the class is not read here.
    if (lit('.'))
        m_current.styleClass = identifierTail();
    if (lit('#'))
        m_current.id = identifierTail();
    while (attributeSelector()) {
    }
    while (stateSelector()) {
    }
    return true;
}

bool StyleGrammar::childRelation() {
    const char* save = m_pos;
    // The peek restores the position, so it uses quietWS and leaves counting to the WS call that
    // really consumes the whitespace.
    quietWS();
    bool ahead = lookingAt("::");
    m_pos = save;
    if (!ahead)
        return false;
    WS();
    lit("::");
    WS();
    return true;
}

// Whitespace before "," or "{" ends the selector instead.
bool StyleGrammar::descendantRelation() {
    const char* save = m_pos;
    // "A B" is a descendant relation, while "A ," or "A {" leaves the whitespace for the list or
    // the style body.
    bool ends = quietWS() && (peekIs(',') || peekIs('{'));
    m_pos = save;
    return !ends && WS();
}

bool StyleGrammar::selectorRelations(bool& child) {
    if (childRelation())
        child = true;
    else if (descendantRelation())
        child = false;
    else
        return false;
    return true;
}

// Recovers by itself: on an error the rest of the line is skipped and the
// compounds read so far make the selector.
bool StyleGrammar::selector() {
    try {
        if (!simpleSelector())
            return false;
        appendCompound();
        for (;;) {
            const char* save = m_pos;
            bool child = false;
            if (!selectorRelations(child))
                break;
            m_current.child = child;
            if (!simpleSelector()) {
                // A relation with no compound after it is given back, and the child flag is reset
                // so it does not stick to the next compound.
                m_pos = save;
                m_current.child = false;
                break;
            }
            appendCompound();
        }
        WS();
    } catch (const tExpectationFailure& failure) {
        recover(failure, '\n', true);
        m_current.clear(); // a compound that failed half-way is never used
    }
    return true;
}

bool StyleGrammar::selectors() {
    if (!selector())
        return false;
    // Each selector is compiled into m_pendingSelectors as soon as it is read.
    completeSelector();
    for (;;) {
        const char* save = m_pos;
        if (!comma())
            break;
        // A comma not followed by a selector is given back, so style() then fails expecting "{".
        if (!selector()) {
            m_pos = save;
            break;
        }
        completeSelector();
    }
    return true;
}

// -------------------------------------------------------------------- values

bool StyleGrammar::property(tValue& out) {
    std::string_view text;
    std::uint32_t colour = 0;
    // The order settles overlaps: numbers come first, then "true"/"false", url(...) and colours,
    // all before a plain identifier, so those words are never read as identifiers.
    if (numericProperty(out))
        return true;
    bool truth = lit("true");
    if (truth || lit("false")) {
        out = tValue(truth, Property::eBool);
        return true;
    }
    if (url(text)) {
        out = tValue(std::string(text), Property::eUrl);
        return true;
    }
    if (color(colour)) {
        out = tValue(colour, Property::eColor);
        return true;
    }
    if (constIdentifier(text)) {
        // The parser supplies the constant's value; m_line goes with the request.
        out = m_parser.lookupConstant(text, m_line);
        return true;
    }
    if (identifier(text)) {
        out = tValue(std::string(text), Property::eString);
        return true;
    }
    return false;
}

bool StyleGrammar::numericProperty(tValue& out) {
    if (!numberValue(out))
        return false;
    WS();
    // A unit may follow after whitespace, so "12 px" is also pixels, and a float takes a unit as
    // well.
    out.unit = unit();
    return true;
}

// An integer only when a unit (or none) and then ";" or "}" follow it;
// otherwise the number is read as a float.
bool StyleGrammar::numberValue(tValue& out) {
    std::int32_t integer = 0;
    // "12px;" is read as an integer. For "1.5;" the lookahead reads "1", finds "." instead of ";"
    // or "}", and the number is read as the float 1.5.
    if (integerLookahead() && StyleNumberScanner::signedInteger(m_pos, m_end, integer)) {
        out = tValue(integer, Property::eNone);
        return true;
    }
    float real = 0;
    if (StyleNumberScanner::realNumber(m_pos, m_end, real)) {
        out = tValue(real, Property::eNone);
        return true;
    }
    return false;
}

bool StyleGrammar::integerLookahead() {
    const char* save = m_pos;
    std::int32_t ignored = 0;
    bool ok = StyleNumberScanner::signedInteger(m_pos, m_end, ignored);
    if (ok) {
        // quietWS, because the position is restored below.
        quietWS();
        unit();
        quietWS();
        ok = peekIs(';') || peekIs('}');
    }
    m_pos = save;
    return ok;
}

// "px" must be lowercase, unlike the case-blind "url", "rgb" and "rgba".
Property::eUnit StyleGrammar::unit() {
    if (lit("px"))
        return Property::ePixels;
    if (lit('%'))
        return Property::ePercent;
    return Property::eNone;
}

bool StyleGrammar::url(std::string_view& out) {
    if (!litNoCase("url"))
        return false;
    // Whitespace may stand between "url" and "(", and the name must be quoted.
    WS();
    expect(openParen(), "(");
    expect(quotedString(out), "QuotedString");
    expect(closeParen(), ")");
    return true;
}

bool StyleGrammar::color(std::uint32_t& out) {
    // "rgba" is tried before "rgb" because "rgb" is its prefix: otherwise "rgba(" would match rgb
    // and then fail on "a" expecting "(".
    return rgb(true, out) || rgb(false, out) || hexColor(out);
}

bool StyleGrammar::rgb(bool alpha, std::uint32_t& out) {
    if (!litNoCase(alpha ? "rgba" : "rgb"))
        return false;
    WS();
    expect(openParen(), "(");
    expect(colorComponents(alpha, out), "unnamed-rule");
    expect(closeParen(), ")");
    return true;
}

// Three components for rgb, four for rgba, each taken modulo 256; any other
// count is reported and gives colour 0.
bool StyleGrammar::colorComponents(bool alpha, std::uint32_t& out) {
    std::uint32_t components[4] = {};
    std::size_t count = 0;
    std::uint32_t value = 0;
    // Without a first number this fails, which rgb turns into an error.
    if (!StyleNumberScanner::unsignedDecimal(m_pos, m_end, value))
        return false;
    for (;;) {
        // Components beyond the fourth are counted but not stored; a value of 300 is stored as 44.
        if (count < 4)
            components[count] = value & 0xFF;
        ++count;
        WS();
        const char* save = m_pos;
        if (!comma())
            break;
        if (!StyleNumberScanner::unsignedDecimal(m_pos, m_end, value)) {
            m_pos = save;
            break;
        }
    }
    // "rgb(1, 2)" counts 2, is reported and gives 0, yet parsing goes on as if the colour had been
    // read.
    if (count != (alpha ? 4u : 3u)) {
        report(fmt::format("PARSER ERROR at line {}: invalid color declaration", m_line));
        out = 0;
        return true;
    }
    std::uint32_t a = alpha ? components[3] : 0xFF;
    // rgb(255, 128, 0) gives 0xFFFF8000, and rgba(16, 32, 48, 128) gives 0x80102030.
    out = (a << 24) | (components[0] << 16) | (components[1] << 8) | components[2];
    return true;
}

// Alpha is always opaque; the digits are not expanded CSS-style.
bool StyleGrammar::hexColor(std::uint32_t& out) {
    if (!lit('#'))
        return false;
    std::uint32_t value = 0;
    expect(StyleNumberScanner::hexadecimal(m_pos, m_end, value), "unsigned-integer");
    // Only the low 24 bits are kept: 0x123456 gives 0xFF123456, and 0x1ABCDEF0 gives 0xFFBCDEF0.
    out = 0xFF000000u + (value & 0x00FFFFFFu);
    return true;
}

// ---------------------------------------------------------------- statements

// Recovers by itself: on an error it skips to the "}" of the style (leaving
// it there) and the declaration counts as read.
bool StyleGrammar::declaration() {
    std::string_view name;
    if (!identifier(name))
        return false;
    // Set before the value is read, so after a recovered error completeDeclaration still records
    // the name, with the stored value or the default one.
    m_pendingName = name;
    try {
        WS();
        expect(lit(':'), ":");
        WS();
        tValue value;
        expect(property(value), "sequence");
        m_pendingValue = std::move(value);
        WS();
    } catch (const tExpectationFailure& failure) {
        recover(failure, '}', false);
    }
    completeDeclaration();
    return true;
}

// The ";" separator takes the whitespace after it; when no declaration
// follows, the list gives the ";" back (the whitespace has been counted).
bool StyleGrammar::properties() {
    if (!declaration())
        return false;
    for (;;) {
        const char* save = m_pos;
        if (!semicolon())
            break;
        if (!declaration()) {
            // A trailing ";" before "}" is given back here and taken by style() as the optional
            // ";".
            m_pos = save;
            break;
        }
    }
    return true;
}

// Recovers by itself: on an error it drops the style, skips past its "}"
// and tries again from there.
bool StyleGrammar::style() {
    for (;;) {
        try {
            // After a recovery the loop tries again past the "}"; if no selector stands there, it
            // returns false and statement() tries an at-declaration.
            if (!selectors())
                return false;
            WS();
            expect(lit('{'), "{");
            WS();
            properties();
            lit(';');
            quietWS();
            expect(lit('}'), "}");
            return true;
        } catch (const tExpectationFailure& failure) {
            // Dropped before the scan, so the line ends it skips move the
            // start line of the style that follows.
            discardPending();
            recover(failure, '}', true);
        }
    }
}

bool StyleGrammar::statement() {
    if (style()) {
        // Only a complete style reaches commitStyle.
        commitStyle();
        return true;
    }
    return atDeclaration();
}

bool StyleGrammar::atDeclaration() {
    if (!import() && !constant())
        return false;
    WS();
    // Each "@import" and "@define" must end with ";".
    expect(semicolon(), ";");
    return true;
}

bool StyleGrammar::import() {
    if (!lit("@import"))
        return false;
    // Whitespace after the keyword is required.
    expect(WS(), "WS");
    std::string_view name;
    expect(url(name), "URL");
    // Handed to the parser as soon as it is read, with the current line.
    m_parser.importStylesheet(m_line, std::string(name));
    return true;
}

bool StyleGrammar::constant() {
    if (!lit("@define"))
        return false;
    expect(WS(), "WS");
    StyleParser::tConstant definition;
    expect(constantDefinition(definition), "unnamed-rule");
    // Registered when read, in document order.
    m_parser.addConstant(m_line, definition);
    return true;
}

bool StyleGrammar::constantDefinition(StyleParser::tConstant& out) {
    std::string_view name;
    if (!constIdentifier(name))
        return false;
    expect(WS(), "WS");
    expect(property(out.value), "Property");
    out.name = name;
    return true;
}

// Recovers by itself: on an error it skips the rest of the line and tries
// again, so it always reaches the end of the buffer.
bool StyleGrammar::stylesheet() {
    for (;;) {
        try {
            // Statements and whitespace alternate until neither matches; anything left then fails
            // the "eoi" expectation.
            while (statement() || WS()) {
            }
            expect(m_pos == m_end, "eoi");
            return true;
        } catch (const tExpectationFailure& failure) {
            // Unlike style(), the pending state is dropped after the scan, so line ends skipped
            // while a selector was pending do not move the start line.
            recover(failure, '\n', true);
            discardPending();
        }
    }
}

// ------------------------------------------------ building selectors, styles

bool StyleGrammar::selectorPending() const {
    return !m_compounds.empty() || !m_pendingSelectors.empty();
}

// A compound emptied after an error is not stored.
void StyleGrammar::appendCompound() {
    if (!m_current.empty())
        m_compounds.push_back(m_current);
    m_current.clear();
}

void StyleGrammar::completeSelector() {
    // compileSelector reads m_compounds.back(), so an empty list must not reach it.
    if (m_compounds.empty())
        return;
    m_pendingSelectors.push_back(compileSelector());
    m_compounds.clear();
}

namespace {

StyleParser::tElement compileElement(const StyleParser::tSimpleSelector& compound) {
    StyleParser::tElement element;
    std::string type = compound.fullTypeName();
    element.type = InternedName(type == "*" ? std::string() : type);
    element.styleClass = InternedName(compound.styleClass);
    element.id = InternedName(compound.id);
    element.attributes = compound.attributes;
    return element;
}

} // namespace

// From right to left: the last compound is the subject, each earlier one an
// ancestor that carries the relation of the compound to its right.
StyleParser::tSelector StyleGrammar::compileSelector() const {
    StyleParser::tSelector selector;
    selector.stylesheet = m_name;
    selector.line = m_styleStartLine;
    const auto& last = m_compounds.back();
    selector.subject = compileElement(last);
    // The second field is the inverse of negated: true for ":x", false for ":!x".
    for (const auto& state : last.states)
        selector.states.push_back({state.name, !state.negated});
    // For "A :: B C" the compounds are A, B (child) and C. C is the subject; B is stored with C's
    // descendant flag and A with B's child flag.
    for (std::size_t i = m_compounds.size() - 1; i-- > 0;)
        selector.ancestors.push_back({compileElement(m_compounds[i]), m_compounds[i + 1].child});
    return selector;
}

void StyleGrammar::completeDeclaration() {
    // Without a name nothing is stored; both parts are reset for the next declaration.
    if (!m_pendingName.empty())
        m_pendingDeclarations.push_back({InternedName(m_pendingName), std::move(m_pendingValue)});
    m_pendingName.clear();
    m_pendingValue = tValue();
}

void StyleGrammar::commitStyle() {
    // A style without a selector or without a declaration is dropped.
    if (!m_pendingSelectors.empty() && !m_pendingDeclarations.empty())
        m_parser.commitStyle({std::move(m_pendingSelectors), std::move(m_pendingDeclarations)});
    m_pendingSelectors.clear();
    m_pendingDeclarations.clear();
    // Stays 0 until the next counted line end sets it again.
    m_styleStartLine = 0;
}

// What a failed style gathered never takes effect.
void StyleGrammar::discardPending() {
    m_current.clear();
    m_compounds.clear();
    m_pendingName.clear();
    m_pendingValue = tValue();
    m_pendingSelectors.clear();
    m_pendingDeclarations.clear();
}

// -------------------------------------------------------------------- errors

void StyleGrammar::report(const std::string& text) {
    m_parser.reportError(m_parser.currentPath(), m_line, text);
}

// Reports the failure, then scans from where it happened for the skip
// character, one byte at a time: line ends are counted, and comments are
// honoured ("//" to the line end, "/*" to "*/"), so a skip character inside a
// comment does not count. The position ends after the skip character
// (consume) or on it; without one, at the end or on the last byte.
void StyleGrammar::recover(const tExpectationFailure& failure, char skip, bool consume) {
    // The reported line is the one reached before the skip scan.
    report(fmt::format("PARSER ERROR at line {}: {}", m_line, expectationText(failure.expected)));
    enum { eCode, eLineComment, eBlockComment } mode = eCode;
    const char* p = failure.where;
    for (; p < m_end; ++p) {
        char c = *p;
        // Only "\n" counts a line here; a lone "\r" is not counted.
        if (c == '\n') {
            countLine();
            if (mode == eLineComment)
                mode = eCode;
        } else if (mode == eLineComment) {
            continue;
        } else if (mode == eBlockComment) {
            if (c == '*' && p + 1 < m_end && p[1] == '/') {
                mode = eCode;
                ++p;
            }
            continue;
        } else if (c == '/' && p + 1 < m_end && (p[1] == '/' || p[1] == '*')) {
            // Comment openers are noticed only in code, so "//" inside a block comment changes
            // nothing.
            mode = p[1] == '/' ? eLineComment : eBlockComment;
            ++p;
            continue;
        }
        if (mode == eCode && c == skip) {
            m_pos = consume ? p + 1 : p;
            return;
        }
    }
    // The m_end == m_begin test keeps an empty buffer from giving a position before its start.
    m_pos = (consume || m_end == m_begin) ? m_end : m_end - 1;
}

} // namespace Lumo::Lwl
