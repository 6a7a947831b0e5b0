#include "FirmwareFileReport.h"

#include "ExitCode.h"
#include "FirmwareFile.h"
#include "VQ4UpdaterUpgradeLogic.h"
#include "gp/Utf.h"

namespace Lumo::Cli::FirmwareFileReport {

int check(const FirmwareFile& file, std::FILE* out, std::FILE* err) {
    if (!file.accepted())
        return refused(file, err, false);
    const FirmwareImage& image = file.image();
    const std::string source = file.releaseSource() == FirmwareFile::eGiven
                                   ? "given with --release"
                                   : "from " + file.releaseSourceText();
    std::fprintf(out,
                 "Firmware file:      %s\nFormat:             %s\nImage size:         %zu bytes\n"
                 "Release:            %s (%s)\nCRC-32:             0x%08X\nTest image:         %s\n"
                 "Origin:             %s%s\n",
                 GP::Utf::escapeControls(file.path()).c_str(), file.formatText().c_str(),
                 image.size(), VQ4UpdaterUpgradeLogic::revisionText(image.releaseNumber()).c_str(),
                 source.c_str(), unsigned(Lhl2::FirmwareImageCheck::wholeImageCrc(image.bytes())),
                 image.isTestImage() ? "yes (for the virtual controller only)" : "no",
                 image.origin().text().c_str(),
                 image.origin().needsPermission()
                     ? "; a real controller gets it only with --allow-unsigned"
                     : "");
    return ExitCode::kUpdated;
}

int refused(const FirmwareFile& file, std::FILE* err, bool forUpdate) {
    std::fprintf(err, "%s%s\n", file.refusal().c_str(),
                 forUpdate ? " Nothing was sent to the controller." : "");
    return ExitCode::kFileRefused;
}

} // namespace Lumo::Cli::FirmwareFileReport
