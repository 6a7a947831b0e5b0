/*
 * Writes controller records as plain text. writeList first builds every row as strings, then
 * measures each column's widest cell, then pads the cells so the columns line up. writeSummary
 * writes one unaligned line per record.
 */
#include "cli/ControllerRecordText.h"

#include "gp/Utf.h"

#include <algorithm>
#include <array>
#include <string>

namespace Lumo::Cli::ControllerRecordText {

namespace {

// The serial number is the device's own string, so its control characters are escaped before
// printing; an empty one shows as "-".
std::string shownSerial(const ControllerRecord& r) {
    return r.serial.empty() ? std::string("-") : GP::Utf::escapeControls(r.serial);
}

} // namespace

void writeList(const std::vector<ControllerRecord>& records, std::FILE* out) {
    if (records.empty())
        return;
    using tRow = std::array<std::string, 5>;
    // The header is the first row, so its titles count toward the column widths like any cell.
    std::vector<tRow> rows{{"SERIAL", "MODE", "INSTALLED", "FIRMWARE", "UPDATE"}};
    for (const ControllerRecord& r : records)
        rows.push_back({shownSerial(r), r.dfuMode ? "dfu" : "runtime",
                        r.dfuMode ? "-" : r.installed, r.wouldWrite,
                        r.updateAvailable ? "yes" : "no"});
    std::array<std::size_t, 5> width{};
    for (const tRow& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    for (const tRow& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // Every column but the last is padded to its widest cell plus two spaces, and the last
            // gets no trailing spaces. With width 6 for SERIAL, a serial of "-" is followed by
            // 6-1+2 = 7 spaces.
            if (c + 1 < row.size())
                line += std::string(width[c] - row[c].size() + 2, ' ');
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

void writeSummary(const std::vector<ControllerRecord>& records, std::FILE* out) {
    std::fprintf(out, "Summary:\n");
    for (const ControllerRecord& r : records)
        std::fprintf(out, "  %s: %s\n", shownSerial(r).c_str(), r.message.c_str());
}

} // namespace Lumo::Cli::ControllerRecordText
