#pragma once
// The record of one command (UpdateRecord) as it is filled, and the view it
// is shown in: every sentence for the user and the exit code pass through
// here, so what the text says and what the JSON document says are the same.
#include "cli/RecordView.h"
#include "cli/UpdateRecord.h"

#include <string>

namespace Lumo::Cli {

class CommandReport {
public:
    CommandReport(UpdateRecord::eCommand command, RecordView& view);

    UpdateRecord& record() { return m_record; }
    const UpdateRecord& record() const { return m_record; }
    RecordView& view() { return m_view; }

    void say(UpdateRecord::eLevel level, std::string text);
    // say() with a printf format.
    void sayf(UpdateRecord::eLevel level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // The record now holds the controller: the view shows it.
    void controllerFound();
    // Ends the command with this exit code and lets the view show the whole
    // record; returns the code.
    int finish(int exitCode);

private:
    UpdateRecord m_record;
    RecordView& m_view;
};

} // namespace Lumo::Cli
