/*
 * Asks whether to quit without ever blocking. ask prints the question. answer is then called again
 * and again; it collects typed characters until a newline, then closes the question and clears the
 * note on the progress line.
 */
#include "cli/QuitQuestion.h"

#include <poll.h>
#include <unistd.h>

namespace Lumo::Cli {

QuitQuestion::QuitQuestion(std::FILE* err, int in, ProgressView& view, bool viewIsTerminal)
    : m_err(err), m_in(in), m_view(view), m_viewIsTerminal(viewIsTerminal) {}

void QuitQuestion::ask() {
    m_asked = true;
    m_typed.clear();
    if (m_in >= 0 && m_viewIsTerminal) {
        // The last line of the question rides on the redrawn progress line.
        std::fprintf(m_err, "\n%.*s\n", int(std::string(kText).find('\n')), kText);
        m_view.setNote("Do you really want to quit? [y/N] ");
        return;
    }
    std::fprintf(m_err, "%s [y/N] %s", kText, m_in < 0 ? "\n" : "");
    std::fflush(m_err);
}

std::optional<bool> QuitQuestion::answer() {
    if (!m_asked)
        return std::nullopt;
    // With no input the loop is skipped and m_typed stays empty, so the answer is no at once.
    bool done = m_in < 0;
    while (!done) {
        pollfd p{m_in, POLLIN, 0};
        // A timeout of zero returns at once when nothing is waiting; characters read so far stay
        // in m_typed for the next call.
        if (::poll(&p, 1, 0) <= 0)
            return std::nullopt;
        char c;
        if (::read(m_in, &c, 1) != 1 || c == '\n')
            done = true;
        else
            m_typed.push_back(c);
    }
    m_asked = false;
    m_view.setNote("");
    // Only the first character counts: "yes" and "y" mean yes, and an empty line means no.
    return !m_typed.empty() && (m_typed[0] == 'y' || m_typed[0] == 'Y');
}

} // namespace Lumo::Cli
