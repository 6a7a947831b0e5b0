/*
 * Turns a release number into "major.minor.patch" text: the high byte, then each of the two low
 * nibbles, so 0x0027 gives "0.2.7".
 */
#include "update/IUpdateLogic.h"

#include <cstdio>

namespace Lumo {

std::string IUpdateLogic::revisionText(std::uint16_t release) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d", release >> 8, (release >> 4) & 0xF, release & 0xF);
    return text;
}

} // namespace Lumo
