// Stylesheet parse throughput. The reference is the cheapest pass that still
// looks at every byte the way the parser must: a scan that follows comments
// and counts line ends.
#include "lwl/style/StyleParser.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

using Lumo::Lwl::StyleParser;

namespace {

const std::string& wizardText() {
    static const std::string text = [] {
        // LUMO_WIZARD_STYLESHEET comes from outside this file. An empty read throws, and because
        // the throw leaves the static uninitialised, the next call tries again.
        std::ifstream in(LUMO_WIZARD_STYLESHEET, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().empty())
            throw std::runtime_error("wizard stylesheet not found");
        return s.str();
    }();
    return text;
}

// The constants once, then the wizard's rules repeated to at least 1 MB.
const std::string& megabyteText() {
    static const std::string text = [] {
        const std::string& wizard = wizardText();
        // The marker must be present. If find returns npos, substr(npos) throws std::out_of_range.
        std::size_t rules = wizard.find("/* ---- Main screen");
        std::string out = wizard.substr(0, rules);
        std::string body = wizard.substr(rules);
        // Stops at the first size of at least 1 << 20 = 1,048,576 bytes, so the text can exceed
        // that by up to one body.
        while (out.size() < (1u << 20))
            out += body;
        return out;
    }();
    return text;
}

std::size_t scanReference(const std::string& text) {
    std::size_t lines = 1;
    bool lineComment = false, blockComment = false;
    const char* p = text.data();
    const char* end = p + text.size();
    for (; p < end; ++p) {
        char c = *p;
        if (c == '\n') {
            ++lines;
            lineComment = false;
        } else if (blockComment) {
            if (c == '*' && p + 1 < end && p[1] == '/') {
                blockComment = false;
                ++p;
            }
        } else if (!lineComment && c == '/' && p + 1 < end && (p[1] == '/' || p[1] == '*')) {
            (p[1] == '/' ? lineComment : blockComment) = true;
            ++p;
        }
    }
    return lines;
}

void parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        StyleParser parser;
        bool ok = parser.processString(text.c_str());
        // A run counts as failed when processString returns false or when the parser reports any
        // error.
        if (!ok || !parser.errors().empty())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parser.styles().data());
    }
    // Bytes processed per iteration give the throughput in bytes per second.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void scan(benchmark::State& state, const std::string& text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(scanReference(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_ParseWizard(benchmark::State& state) {
    parse(state, wizardText());
}
void BM_ParseMegabyte(benchmark::State& state) {
    parse(state, megabyteText());
}
void BM_ReferenceScanWizard(benchmark::State& state) {
    scan(state, wizardText());
}
void BM_ReferenceScanMegabyte(benchmark::State& state) {
    scan(state, megabyteText());
}

} // namespace

// Each reference scan is registered right before the parse of the same text.
BENCHMARK(BM_ReferenceScanWizard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseWizard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceScanMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMegabyte)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
