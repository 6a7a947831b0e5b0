/*
 * Turns firmware objects and enum values into the plain strings and numbers the record holds, so
 * both views print the same names. tImage::of for a file first fills the image fields through the
 * image overload. It then adds the file's format and release source, which stay empty for an image
 * not read from a file. The name functions give a fallback for a value outside their switch.
 */
#include "cli/UpdateRecord.h"

#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareImage.h"
#include "update/IUpdateLogic.h"

namespace Lumo::Cli {

namespace {

const char* originName(FirmwareOrigin::eKind kind) {
    switch (kind) {
    case FirmwareOrigin::eBuiltIn:
        return "built_in";
    case FirmwareOrigin::eMakerSigned:
        return "maker_signed";
    case FirmwareOrigin::eUnsigned:
        return "unsigned";
    case FirmwareOrigin::eUncheckable:
        return "uncheckable";
    }
    // Reached only for a value outside the enum, e.g. one cast from an integer.
    return "unknown";
}

const char* releaseSourceName(FirmwareFile::eReleaseSource source) {
    switch (source) {
    case FirmwareFile::eInfoBlock:
        return "info_block";
    case FirmwareFile::eSuffix:
        return "suffix";
    case FirmwareFile::eGiven:
        return "given";
    }
    return "unknown";
}

} // namespace

UpdateRecord::tImage UpdateRecord::tImage::of(const FirmwareImage& image) {
    tImage r;
    r.release = IUpdateLogic::revisionText(image.releaseNumber());
    r.size = image.size();
    r.crc32 = Lhl2::FirmwareImageCheck::wholeImageCrc(image.bytes());
    r.testImage = image.isTestImage();
    r.passedChecks = image.passedChecks();
    r.problem = image.problem();
    r.origin = originName(image.origin().kind());
    r.originText = image.origin().text();
    r.needsPermission = image.origin().needsPermission();
    r.description = image.description();
    return r;
}

UpdateRecord::tImage UpdateRecord::tImage::of(const FirmwareFile& file) {
    tImage r = of(file.image());
    // Every format other than eDfuFile is named "raw".
    r.format = file.format() == FirmwareFile::eDfuFile ? "dfu" : "raw";
    r.formatText = file.formatText();
    r.releaseSource = releaseSourceName(file.releaseSource());
    r.releaseSourceText = file.releaseSourceText();
    return r;
}

const char* UpdateRecord::commandName(eCommand command) {
    switch (command) {
    case eList:
        return "list";
    case eInfo:
        return "info";
    case eUpdate:
        return "update";
    case eCheck:
        return "check";
    case eBackup:
        return "backup";
    case eNone:
        break;
    }
    // eNone has no name; the JSON view writes null for it.
    return nullptr;
}

const char* UpdateRecord::levelName(eLevel level) {
    switch (level) {
    case eInfoLevel:
        return "info";
    case eWarning:
        return "warning";
    case eError:
        return "error";
    }
    // A value outside the enum is named "info", the lowest level.
    return "info";
}

} // namespace Lumo::Cli
