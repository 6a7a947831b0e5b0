// Feeds arbitrary bytes to the stylesheet parser, as a string and as a
// stream, with resource imports that lead back to the same text, and checks
// what must hold whatever the input: no crash or hang, line numbers of the
// top-level text's messages never decrease, and every committed style has
// selectors and declarations.
#include "gp/MemoryStorage.h"
#include "lwl/DiagnosticListeners.h"
#include "lwl/style/StyleParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Lumo;
using namespace Lumo::Lwl;

namespace {

class MemoryStream : public GP::Stream {
public:
    explicit MemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {
        m_storage.attach(m_bytes.data(), m_bytes.size());
        setStorage(&m_storage);
    }

private:
    std::string m_bytes;
    GP::MemoryStorage m_storage;
};

std::string g_input;
std::vector<int> g_topLevelLines;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void setUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // The text of the top-level buffer has the empty path.
    DiagnosticListeners::add([](std::string text) {
        const std::string prefix = "Stylesheet error: :";
        if (text.compare(0, prefix.size(), prefix) == 0)
            g_topLevelLines.push_back(std::atoi(text.c_str() + prefix.size()));
    });
    StyleParser::setResourceHook([](StyleSheet*, const std::string& name) {
        return name == "self.txt" ? std::make_shared<MemoryStream>(g_input) : nullptr;
    });
}

void checkResults(const StyleParser& parser) {
    for (std::size_t i = 1; i < g_topLevelLines.size(); ++i)
        check(g_topLevelLines[i] >= g_topLevelLines[i - 1], "line numbers decrease");
    for (const auto& style : parser.styles()) {
        check(!style.selectors.empty(), "style without selectors");
        check(!style.declarations.empty(), "style without declarations");
        for (const auto& selector : style.selectors)
            check(selector.line >= 0, "negative line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUp();
    if (size == 0)
        return 0;
    bool asStream = data[0] & 1;
    g_input.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    int token = 0;
    StyleSheet* owner = reinterpret_cast<StyleSheet*>(&token); // only handed to the hook

    g_topLevelLines.clear();
    StyleParser parser(owner);
    if (asStream) {
        MemoryStream stream(g_input);
        parser.processStream(stream, "fuzz.txt");
    } else {
        parser.processString(g_input.c_str()); // up to the first NUL
    }
    checkResults(parser);
    return 0;
}
