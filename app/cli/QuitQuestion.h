#pragma once
// The question asked when the user interrupts a running update. It never
// blocks: the download's progress stays on screen while the user answers, and
// the answer is read from the terminal once a whole line has been typed.
// Without a terminal to answer on, the answer is no at once.
#include "cli/ProgressView.h"

#include <cstdio>
#include <optional>
#include <string>

namespace Lumo::Cli {

class QuitQuestion {
public:
    static constexpr const char* kText =
        "An update is currently in progress. Interrupting the update process may damage the "
        "device.\nDo you really want to quit?";

    // in: the terminal's file descriptor, or -1 when input is no terminal.
    QuitQuestion(std::FILE* err, int in, ProgressView& view, bool viewIsTerminal);

    void ask();
    bool isAsked() const { return m_asked; }
    // The answer once given (true for yes), and the question is closed;
    // nothing while the user has not answered yet.
    std::optional<bool> answer();

private:
    std::FILE* m_err;
    int m_in;
    ProgressView& m_view;
    bool m_viewIsTerminal;
    bool m_asked = false;
    std::string m_typed;
};

} // namespace Lumo::Cli
