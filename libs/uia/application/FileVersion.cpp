/*
 * Appends the version compiled in through LUMO_VERSION, which defaults to an empty text so that
 * the fallback is taken when the build gives none.
 */
#include "uia/application/FileVersion.h"

#ifndef LUMO_VERSION
#define LUMO_VERSION ""
#endif

namespace Lumo::UIA {

bool appendFileVersion(std::string& out, const char* compiledVersion) {
    if (!compiledVersion || !*compiledVersion) {
        out += "?.??.???";
        return false;
    }
    out += compiledVersion;
    return true;
}

bool getFileVersion(std::string& out) {
    return appendFileVersion(out, LUMO_VERSION);
}

} // namespace Lumo::UIA
