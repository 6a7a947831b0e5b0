#pragma once
// What vq4-update says about a firmware file the user gives: what it holds
// (the check command), or why it was refused. Each fills the report's
// record and ends it; returns the exit code.
namespace Lumo {
class FirmwareFile;
}

namespace Lumo::Cli {
class CommandReport;
}

namespace Lumo::Cli::FirmwareFileReport {

// check: the file's path, format, image size, release and where it comes
// from, CRC-32 of the image, whether it is a test image and its origin (the
// maker's signature); 0, also for a file the maker did not sign, which a
// real controller gets only with --allow-unsigned (the origin says so). A
// refused file: why; ExitCode::kFileRefused.
int check(const FirmwareFile& file, CommandReport& report);
// Why the file was refused (for update, that nothing was sent);
// ExitCode::kFileRefused.
int refused(const FirmwareFile& file, CommandReport& report, bool forUpdate);

} // namespace Lumo::Cli::FirmwareFileReport
