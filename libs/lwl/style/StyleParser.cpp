/*
 * Loads stylesheet text from a file, a stream or a C string and checks its byte-order mark. It
 * then runs a fresh StyleGrammar over the remaining bytes, and that grammar calls back into this
 * parser to define and look up constants, import further stylesheets and commit styles. Every
 * error is stored under its path and line and also sent to DiagnosticListeners. An import is
 * parsed into this same parser, so m_path and m_encoding are saved and restored around it, and
 * m_imported keeps a name from being read twice. One process-wide resource hook, guarded by a
 * mutex, supplies imports for parsers that have an owning StyleSheet.
 */
#include "lwl/style/StyleParser.h"

#include "gp/FileStream.h"
#include "lwl/DiagnosticListeners.h"
#include "lwl/style/StyleGrammar.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <mutex>
#include <sys/stat.h>

namespace Lumo::Lwl {

namespace {

const char* const kStringName = "(StyleParser::processString)";

std::mutex& hookLock() {
    static std::mutex lock;
    return lock;
}

StyleParser::tResourceHook& resourceHook() {
    static StyleParser::tResourceHook hook;
    return hook;
}

// The UTF-8 mark is tested before the size check, so a 3-byte buffer holding only that mark is
// accepted. Every other mark needs at least 4 bytes, so that byte(3) can be read.
StyleParser::eEncoding detectEncoding(std::string_view buffer, std::size_t& markLength) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer[i]); };
    markLength = 0;
    // A buffer of the UTF-8 mark alone is an empty stylesheet.
    if (buffer.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        markLength = 3;
        return StyleParser::eUtf8;
    }
    if (buffer.size() <= 3)
        return StyleParser::eNoMark;
    if (byte(0) == 0xFE && byte(1) == 0xFF) {
        markLength = 2;
        return StyleParser::eUtf16BigEndian;
    }
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        // FF FE followed by two zero bytes is taken as UTF-32 little-endian with a 4-byte mark;
        // anything else after FF FE is UTF-16 little-endian.
        bool utf16 = byte(2) != 0 || byte(3) != 0;
        markLength = utf16 ? 2 : 4;
        return utf16 ? StyleParser::eUtf16LittleEndian : StyleParser::eUtf32LittleEndian;
    }
    if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) {
        markLength = 4;
        return StyleParser::eUtf32BigEndian;
    }
    return StyleParser::eNoMark;
}

// Only regular files are read: a device or a pipe could block forever.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// ------------------------------------------------------------------ records

bool StyleParser::tSimpleSelector::empty() const {
    // The template argument and the child flag are left out, so a selector holding only these
    // counts as empty.
    return type.empty() && styleClass.empty() && id.empty() && states.empty() && attributes.empty();
}

void StyleParser::tSimpleSelector::clear() {
    type.clear();
    templateArgument.clear();
    styleClass.clear();
    id.clear();
    states.clear();
    attributes.clear();
    child = false;
}

std::string StyleParser::tSimpleSelector::fullTypeName() const {
    if (templateArgument.empty())
        return type;
    // For example, type "List" with argument "Item" gives "List<Item>".
    return type + "<" + templateArgument + ">";
}

std::uint32_t StyleParser::tSelector::specificity() const {
    // The widget states a selector can test; other state names are ignored.
    static const InternedName knownStates[] = {
        InternedName("enabled"), InternedName("selected"), InternedName("down"),
        InternedName("over"),    InternedName("focus"),    InternedName("input"),
        InternedName("dormant"),
    };
    std::uint32_t ids = 0, classes = 0, attributeNames = 0, types = 0, states = 0;
    // Repeated tests of one attribute name in a single element count once, so [a=1][a=2] adds 1 to
    // attributeNames.
    auto count = [&](const tElement& element) {
        ids += !element.id.empty();
        classes += !element.styleClass.empty();
        types += !element.type.empty();
        std::vector<InternedName> names;
        for (const auto& attribute : element.attributes)
            if (std::find(names.begin(), names.end(), attribute.name) == names.end())
                names.push_back(attribute.name);
        attributeNames += std::uint32_t(names.size());
    };
    count(subject);
    for (const auto& ancestor : ancestors)
        count(ancestor.element);
    // Each known state adds at most 1, however often it is required; unknown state names add
    // nothing.
    for (const auto& known : knownStates)
        states += std::any_of(this->states.begin(), this->states.end(),
                              [&](const tStateRequirement& s) { return s.state == known; });
    // Each count gets its own hex digits. One id, two classes, one state and one type give
    // 0x01020101, so any id outranks any number of classes.
    return 0x1000000 * ids + 0x10000 * classes + 0x100 * states + 0x10 * attributeNames + types;
}

// ------------------------------------------------------------------- parser

void StyleParser::setResourceHook(tResourceHook hook) {
    std::lock_guard<std::mutex> guard(hookLock());
    resourceHook() = std::move(hook);
}

StyleParser::StyleParser(StyleSheet* owner) : m_owner(owner) {}

StyleParser::~StyleParser() = default;

bool StyleParser::processStream(GP::Stream& stream, const std::string& name) {
    GP::IStorage* storage = stream.storage();
    if (!storage || !storage->isOpen())
        return false;
    // The length is found by seeking to the end, and the stream is rewound before the read.
    storage->seek64(0, GP::IStorage::eFromEnd);
    std::int64_t length = storage->position64();
    storage->seek64(0, GP::IStorage::eFromStart);
    if (length < 0)
        return false;
    std::string buffer(std::size_t(length), '\0');
    // A short read fails the whole load rather than parsing a partial buffer.
    if (stream.read(buffer.data(), buffer.size()) != buffer.size())
        return false;
    std::size_t markLength = 0;
    m_encoding = detectEncoding(buffer, markLength);
    if (m_encoding != eNoMark && m_encoding != eUtf8) {
        reportError(m_path, 0, "Unsupported buffer encoding");
        return false;
    }
    // The mark is cut off, so the grammar never sees its bytes.
    return parseBuffer(std::string_view(buffer).substr(markLength), name);
}

bool StyleParser::processFile(const std::string& path) {
    if (!isRegularFile(path))
        return false;
    auto stream = GP::FileStream::open(path, GP::IStorage::eRead);
    if (!stream)
        return false;
    // m_path is set only once the file has opened, so an unreadable path leaves the current one in
    // place.
    m_path = path;
    return processStream(*stream, path);
}

bool StyleParser::processString(const char* text) {
    if (!text)
        return false;
    return parseBuffer(text, kStringName);
}

// Each buffer gets its own grammar, so line numbers start again at 1 in an imported file, while
// constants, errors and styles stay in this parser.
bool StyleParser::parseBuffer(std::string_view text, const std::string& name) {
    StyleGrammar grammar(*this, name);
    return grammar.parse(text);
}

void StyleParser::addConstant(int line, const tConstant& constant) {
    // The first definition wins; a later one is reported and its value ignored.
    if (m_constants.count(constant.name)) {
        reportError(m_path, line,
                    fmt::format("PARSER ERROR at line {}: constant already defined", line));
        return;
    }
    m_constants.emplace(constant.name, constant.value);
}

StyleParser::tPropertyValue StyleParser::lookupConstant(std::string_view name, int line) {
    auto it = m_constants.find(std::string(name));
    if (it != m_constants.end())
        return it->second;
    reportError(m_path, line,
                fmt::format("PARSER ERROR at line {}: use of undefined constant {}", line, name));
    // An undefined constant yields a default-constructed value, and parsing goes on.
    return {};
}

// The imported text is parsed into this same parser, so it shares constants,
// errors and styles; its styles come before those after the import.
void StyleParser::importStylesheet(int line, const std::string& name) {
    // The nested processFile or processStream overwrites m_path and m_encoding, so both are saved
    // here and restored at the end on every path.
    const std::string importingPath = m_path;
    const eEncoding importingEncoding = m_encoding;
    m_path = name;
    std::string normalised = name;
    // Backslashes become slashes, so "a\b.css" and "a/b.css" are one entry in m_imported.
    std::replace(normalised.begin(), normalised.end(), '\\', '/');

    if (m_imported.count(normalised)) {
        reportError(
            importingPath, line,
            fmt::format("PARSER ERROR at line {}: recursive import of stylesheet {}", line, name));
    } else {
        // A name stays in the set after a successful import, so each stylesheet is read at most
        // once per parser; it is removed again only on failure.
        m_imported.insert(normalised);
        std::string tried = normalised;
        bool ok;
        if (m_owner) {
            // A style sheet of the toolkit imports only through its resource
            // manager, absolute names too: a skin's stylesheet reaches no
            // file outside the skin.
            tried = name;
            ok = importFromResource(name);
        } else if (std::filesystem::path(normalised).is_absolute()) {
            ok = processFile(tried);
        } else {
            // A relative name is resolved against the importing file's directory: "skins/main.css"
            // importing "parts/a.css" tries "skins/parts/a.css". With an empty importing path this
            // leaves the name relative to the working directory.
            tried = (std::filesystem::path(importingPath).parent_path() / normalised).string();
            ok = processFile(tried);
        }
        if (!ok) {
            reportError(importingPath, line,
                        fmt::format("PARSER ERROR at line {}: Failed to import stylesheet {}", line,
                                    tried));
            m_imported.erase(normalised);
        }
    }
    m_path = importingPath;
    m_encoding = importingEncoding;
}

bool StyleParser::importFromResource(const std::string& name) {
    // The hook is copied under the lock and called outside it, so a hook that calls
    // setResourceHook cannot deadlock. With no hook set, the import fails.
    tResourceHook hook;
    {
        std::lock_guard<std::mutex> guard(hookLock());
        hook = resourceHook();
    }
    std::shared_ptr<GP::Stream> stream = hook ? hook(m_owner, name) : nullptr;
    return stream && processStream(*stream, name);
}

void StyleParser::reportError(const std::string& path, int line, const std::string& message) {
    // Errors are grouped by the path given, which for a failed import is the importing file, not
    // the imported one.
    m_errors[path].emplace(line, message);
    DiagnosticListeners::notify(
        fmt::format("Stylesheet error: {0}:{1} - {2}", path, line, message));
}

void StyleParser::commitStyle(tStyle&& style) {
    m_styles.push_back(std::move(style));
}

} // namespace Lumo::Lwl
