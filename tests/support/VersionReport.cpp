/*
 * Runs a program and parses what it prints: its --version output, and readelf's dynamic section,
 * whose NEEDED entries give the sonames in file order. From the version output, the first line is
 * the name and version and the second the firmware.
 */
#include "support/VersionReport.h"

#include "support/ChildProcess.h"

#include <sstream>

namespace UpdaterTesting {

VersionReport VersionReport::of(const std::string& program) {
    ClipboardTestSupport::ChildProcess child({program, "--version"});
    child.wait();
    VersionReport report;
    report.exitStatus = child.exitStatus();
    std::istringstream lines(child.output());
    std::getline(lines, report.nameAndVersion);
    std::getline(lines, report.firmware);
    std::string line;
    bool list = false;
    while (std::getline(lines, line)) {
        // Lines count only after the "Built on:" heading and only with two leading spaces, which
        // are cut off.
        if (line == "Built on:")
            list = true;
        else if (list && line.rfind("  ", 0) == 0)
            report.builtOn.push_back(line.substr(2));
    }
    return report;
}

std::vector<std::string> VersionReport::neededLibraries(const std::string& program) {
    ClipboardTestSupport::ChildProcess readelf({"readelf", "--dynamic", "--wide", program});
    readelf.wait();
    // " 0x0000000000000001 (NEEDED)             Shared library: [libz.so.1]"
    std::vector<std::string> needed;
    std::istringstream lines(readelf.output());
    std::string line;
    while (std::getline(lines, line)) {
        const auto open = line.find("(NEEDED)");
        // Each search starts where the previous one matched, or at the line's end when it failed,
        // so a line without "(NEEDED)" gives npos throughout and is skipped. For "Shared library:
        // [libz.so.1]" the brackets enclose libz.so.1.
        const auto from = line.find('[', open == std::string::npos ? line.size() : open);
        const auto to = line.find(']', from == std::string::npos ? line.size() : from);
        if (open != std::string::npos && from != std::string::npos && to != std::string::npos)
            needed.push_back(line.substr(from + 1, to - from - 1));
    }
    return needed;
}

} // namespace UpdaterTesting
