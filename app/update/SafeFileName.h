#pragma once
// A text made safe to be part of a file name inside a folder of ours:
// letters, digits, '-' and '_' as they are, every other byte as %XX, so
// that no text (a serial number the controller reports, say) can leave the
// folder, hide a file or collide with another text's name.
#include <string>

namespace Lumo {

class SafeFileName {
public:
    static std::string of(const std::string& text);
};

} // namespace Lumo
