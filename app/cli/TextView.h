#pragma once
// The record of a command as text for people, as vq4-update has always
// shown it: what was found and results on stdout (list's table and the
// summary of update --all too), the download's progress there too,
// warnings and errors on stderr. Device strings and file names are shown
// with their control characters escaped, so they cannot drive the
// terminal.
#include "cli/RecordView.h"

namespace Lumo::Cli {

class TextView : public RecordView {
public:
    TextView(std::FILE* out, std::FILE* err, bool outIsTerminal);

    void controllerFound(const UpdateRecord& record) override;
    void said(const UpdateRecord::tMessage& message) override;
    void finished(const UpdateRecord& record) override;

private:
    void showFile(const UpdateRecord& record);
    void showControllers(const UpdateRecord& record);

    std::FILE* m_out;
    std::FILE* m_err;
};

} // namespace Lumo::Cli
