#pragma once
// The text views of controller records: the table of `list` and the summary
// of `update --all`, one line per controller in the records' order, serial
// numbers with their control characters escaped.
#include "cli/ControllerRecord.h"

#include <cstdio>
#include <vector>

namespace Lumo::Cli::ControllerRecordText {

// A header line and one line per controller, in aligned columns:
//   SERIAL  MODE  INSTALLED  FIRMWARE  UPDATE
// MODE is "runtime" or "dfu", INSTALLED "-" in DFU mode (the firmware's
// release is unknown there), FIRMWARE the revision the program would write,
// UPDATE "yes" or "no"; a missing serial number is "-". Nothing at all for
// no records.
void writeList(const std::vector<ControllerRecord>& records, std::FILE* out);
// "Summary:" and a line per controller: its serial number and its message.
void writeSummary(const std::vector<ControllerRecord>& records, std::FILE* out);

} // namespace Lumo::Cli::ControllerRecordText
