#pragma once
// Shows how far a download has come: a redrawn bar on a terminal, a plain
// line every tenth otherwise (logs and pipes).
#include <cstdint>
#include <cstdio>
#include <string>

namespace Lumo::Cli {

class ProgressView {
public:
    ProgressView(std::FILE* out, bool terminal, std::uint32_t total);
    void show(std::uint32_t done);
    void finish();
    // A question shown after the bar on a terminal while it is redrawn, so
    // asking never stops the display; empty to remove it.
    void setNote(const std::string& note);

    // The bar alone, e.g. "[#####-----]  50%  111738/223476 bytes".
    static void formatBar(char* buffer, std::size_t size, std::uint32_t done, std::uint32_t total);

private:
    std::FILE* m_out;
    bool m_terminal;
    std::uint32_t m_total;
    int m_lastTenth = -1;
    std::uint32_t m_lastShown = ~0u;
    std::string m_note;
};

} // namespace Lumo::Cli
