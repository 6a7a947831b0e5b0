/*
 * Keeps one command's UpdateRecord and passes each change to the RecordView as it happens. say
 * stores a message and hands the view that stored entry, and controllerFound shows the controller
 * once the record holds it. finish stores the exit code last, so the view gets the whole record.
 */
#include "cli/CommandReport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Lumo::Cli {

CommandReport::CommandReport(UpdateRecord::eCommand command, RecordView& view) : m_view(view) {
    m_record.command = command;
}

void CommandReport::say(UpdateRecord::eLevel level, std::string text) {
    m_record.messages.push_back({level, std::move(text)});
    m_view.said(m_record.messages.back());
}

void CommandReport::sayf(UpdateRecord::eLevel level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    // This sizing pass, with a null buffer, only counts characters and uses up args, so the
    // writing pass needs the va_copy made above.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // One more byte for the terminator: "x=%d" with 42 measures 4 and gets 5 bytes. A negative
    // length gives one zeroed byte, so the message is empty.
    std::vector<char> text(std::size_t(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    say(level, text.data());
}

void CommandReport::controllerFound() {
    m_view.controllerFound(m_record);
}

int CommandReport::finish(int exitCode) {
    m_record.exitCode = exitCode;
    m_view.finished(m_record);
    return exitCode;
}

} // namespace Lumo::Cli
