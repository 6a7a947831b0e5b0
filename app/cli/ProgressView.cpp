/*
 * Shows how far a download has come. On a terminal, show redraws one line after a carriage return:
 * a 30-character bar plus an optional note. Elsewhere it prints a line only when another tenth of
 * the total is reached. The constructor turns a total of zero into 1, so the divisions in show
 * never divide by zero.
 */
#include "cli/ProgressView.h"

#include <algorithm>

namespace Lumo::Cli {

namespace {
constexpr int kBarWidth = 30;
}

ProgressView::ProgressView(std::FILE* out, bool terminal, std::uint32_t total)
    : m_out(out), m_terminal(terminal), m_total(total ? total : 1) {}

void ProgressView::formatBar(char* buffer, std::size_t size, std::uint32_t done,
                             std::uint32_t total) {
    done = std::min(done, total);
    // Example: 111738 of 223476 bytes gives 15 of 30 characters filled and 50 percent; a zero
    // total shows a full bar at 100.
    int filled = total ? int(std::uint64_t(done) * kBarWidth / total) : kBarWidth;
    int percent = total ? int(std::uint64_t(done) * 100 / total) : 100;
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
    std::snprintf(buffer, size, "[%s] %3d%%  %u/%u bytes", bar, percent, done, total);
}

void ProgressView::show(std::uint32_t done) {
    if (m_terminal) {
        if (done == m_lastShown)
            return;
        m_lastShown = done;
        char line[128];
        formatBar(line, sizeof line, done, m_total);
        std::fprintf(m_out, "\r%s%s%s", line, m_note.empty() ? "" : "  ", m_note.c_str());
        std::fflush(m_out);
        return;
    }
    // A line each time another tenth is done; the percent it shows is the
    // byte count's.
    done = std::min(done, m_total);
    // Example: with a total of 1000, done 250 gives tenth 2, and later calls print nothing until
    // done reaches 300.
    const int tenth = int(std::uint64_t(done) * 10 / m_total);
    if (tenth == m_lastTenth)
        return;
    m_lastTenth = tenth;
    std::fprintf(m_out, "Downloaded %d%% (%u of %u bytes)\n",
                 int(std::uint64_t(done) * 100 / m_total), done, m_total);
    std::fflush(m_out);
}

void ProgressView::setNote(const std::string& note) {
    m_note = note;
    m_lastShown = ~0u; // redrawn at the next show
}

void ProgressView::finish() {
    // Only the redrawn bar needs its line ended; the plain lines already end in a newline.
    if (m_terminal)
        std::fputc('\n', m_out);
    std::fflush(m_out);
}

} // namespace Lumo::Cli
