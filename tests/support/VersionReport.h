#pragma once
// What a program prints for --version: its name and version, the firmware it
// carries and the components it is built on ("SDL2 (zlib)"), and the shared
// libraries its file needs (readelf's NEEDED entries).
#include <string>
#include <vector>

namespace UpdaterTesting {

struct VersionReport {
    std::string nameAndVersion; // "vq4-update 1.0.0"
    std::string firmware;       // "Carries controller firmware 0.2.7 (...)."
    std::vector<std::string> builtOn;
    int exitStatus = -1;

    static VersionReport of(const std::string& program);
    // The sonames the program's file needs ("libz.so.1"), in its order.
    static std::vector<std::string> neededLibraries(const std::string& program);
};

} // namespace UpdaterTesting
