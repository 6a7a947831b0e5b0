/*
 * Case-insensitive string helpers built on the per-character toLower, so only A-Z fold.
 */
#include "gp/Ascii.h"

namespace Lumo::GP {

std::string Ascii::toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toLower(c);
    return out;
}

bool Ascii::equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Different lengths are unequal without comparing any byte.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLower(a[i]) != toLower(b[i]))
            return false;
    return true;
}

} // namespace Lumo::GP
