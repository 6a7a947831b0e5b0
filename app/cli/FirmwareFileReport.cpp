/*
 * Turns what a firmware file's check found into the command's result. check records an accepted
 * file's path and image and ends with success. refused records the path and the reason for the
 * refusal and ends with kFileRefused.
 */
#include "cli/FirmwareFileReport.h"

#include "cli/CommandReport.h"
#include "cli/ExitCode.h"
#include "firmware/FirmwareFile.h"

namespace Lumo::Cli::FirmwareFileReport {

int check(const FirmwareFile& file, CommandReport& report) {
    // check sends nothing, so a refused file is reported without the sentence about the
    // controller.
    if (!file.accepted())
        return refused(file, report, false);
    report.record().firmwareFile = file.path();
    report.record().image = UpdateRecord::tImage::of(file);
    return report.finish(ExitCode::kUpdated);
}

int refused(const FirmwareFile& file, CommandReport& report, bool forUpdate) {
    report.record().firmwareFile = file.path();
    // For update, a sentence saying that nothing was sent is appended to the reason.
    report.say(UpdateRecord::eError,
               file.refusal() + (forUpdate ? " Nothing was sent to the controller." : ""));
    return report.finish(ExitCode::kFileRefused);
}

} // namespace Lumo::Cli::FirmwareFileReport
