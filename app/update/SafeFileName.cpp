/*
 * Builds a file-name-safe text by keeping ASCII letters, digits, '-' and '_' and escaping every
 * other byte.
 */
#include "update/SafeFileName.h"

#include <cstdio>

namespace Lumo {

std::string SafeFileName::of(const std::string& text) {
    std::string name;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            name += char(c);
        } else {
            char escaped[4];
            // A space, 0x20, becomes "%20": three characters plus the terminator fill the buffer.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            name += escaped;
        }
    }
    return name;
}

} // namespace Lumo
