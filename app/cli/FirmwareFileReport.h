#pragma once
// What vq4-update says about a firmware file the user gives: what it holds
// (the check command), or why it was refused. Returns the exit code.
#include <cstdio>

namespace Lumo {
class FirmwareFile;
}

namespace Lumo::Cli::FirmwareFileReport {

// check: the file's path, format, image size, release and where it comes
// from, CRC-32 of the image, whether it is a test image and its origin (the
// maker's signature), on out; 0, also for a file the maker did not sign,
// which a real controller gets only with --allow-unsigned (the origin line
// says so). A refused file: why, on err; ExitCode::kFileRefused.
int check(const FirmwareFile& file, std::FILE* out, std::FILE* err);
// Why the file was refused, on err (for update, that nothing was sent);
// ExitCode::kFileRefused.
int refused(const FirmwareFile& file, std::FILE* err, bool forUpdate);

} // namespace Lumo::Cli::FirmwareFileReport
