#pragma once
// How vq4-update shows a command's record (UpdateRecord): as text for people
// (TextView) or as one JSON document for scripts (JsonView). The command
// tells the view as it goes, so text appears when it happens; the view
// decides what to write where, never what happened.
#include "cli/UpdateRecord.h"

#include <cstdio>

namespace Lumo::Cli {

class RecordView {
public:
    // progress: where the download's progress and the steps of an update
    // go, and whether that is a terminal (a redrawn bar) or not (lines).
    RecordView(std::FILE* progress, bool progressIsTerminal)
        : m_progress(progress), m_progressIsTerminal(progressIsTerminal) {}
    virtual ~RecordView() = default;

    std::FILE* progress() const { return m_progress; }
    bool progressIsTerminal() const { return m_progressIsTerminal; }

    // The controller was found and the record has it (and the image).
    virtual void controllerFound(const UpdateRecord& record) = 0;
    // A sentence for the user, just added to the record.
    virtual void said(const UpdateRecord::tMessage& message) = 0;
    // The command has ended; the record is whole.
    virtual void finished(const UpdateRecord& record) = 0;

private:
    std::FILE* m_progress;
    bool m_progressIsTerminal;
};

} // namespace Lumo::Cli
