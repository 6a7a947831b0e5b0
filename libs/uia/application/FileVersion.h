#pragma once
// The program's version as the about panel shows it.
#include <string>

namespace Lumo::UIA {

// Appends the version compiled into the program (from the build's project
// version) to out and returns true; appends "?.??.???" and returns false
// when there is none.
bool getFileVersion(std::string& out);

// The same with the version text given; for the fallback path.
bool appendFileVersion(std::string& out, const char* compiledVersion);

} // namespace Lumo::UIA
