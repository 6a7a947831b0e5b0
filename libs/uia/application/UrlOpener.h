#pragma once
// Opens a web address with the desktop's default handler (the shell's
// "open" verb): xdg-open, started without a shell so that nothing in the
// address is interpreted. The handler runs on its own; its outcome is not
// waited for.
#include <string>

namespace Lumo::UIA {

class UrlOpener {
public:
    // Only http and https addresses are opened; false when the address is
    // refused or the handler cannot be started.
    static bool open(const std::string& url);
    static bool isWebAddress(const std::string& url);
};

} // namespace Lumo::UIA
