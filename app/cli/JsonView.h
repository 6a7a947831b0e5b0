#pragma once
// The record of a command as one JSON document on stdout, for scripts
// (vq4-update --json): nothing else goes to stdout. The download's progress
// and the steps of an update go to stderr, and so do warnings and errors as
// text (they are in the document too), so a log still says what happened.
//
// The document's fields, in lower_snake_case, are listed in the man page;
// each is always there, null (or an empty array) when it does not apply.
// Numbers are numbers, releases "X.Y.Z" strings.
#include "cli/JsonWriter.h"
#include "cli/RecordView.h"

namespace Lumo::Cli {

class JsonView : public RecordView {
public:
    JsonView(std::FILE* out, std::FILE* err, bool errIsTerminal);

    void controllerFound(const UpdateRecord&) override {}
    void said(const UpdateRecord::tMessage& message) override;
    void finished(const UpdateRecord& record) override;

    // The record as one JSON object, for a document of one or a list of
    // several.
    static void write(JsonWriter& json, const UpdateRecord& record);

private:
    std::FILE* m_out;
    std::FILE* m_err;
};

} // namespace Lumo::Cli
