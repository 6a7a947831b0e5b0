#pragma once
// The whole life of the application, called by the program's entry point:
// sets the language code, lets the registered module create the
// application, runs its message loop and lets the module destroy it.
// Without a registered module nothing runs.
#include <string>
#include <string_view>

namespace Lumo::UIA {

void runApplication();

// The language code for a POSIX locale name ("de_DE.UTF-8" gives "DEU"):
// German "DEU", Spanish "SPA", French "FRA", Italian "ITA", Japanese "JPN",
// anything else "ENG".
std::string languageCodeForLocale(std::string_view locale);
// The user's message locale: LC_ALL, else LC_MESSAGES, else LANG.
std::string userLocale();

} // namespace Lumo::UIA
