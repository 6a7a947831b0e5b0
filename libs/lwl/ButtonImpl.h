#pragma once
// The record a Button's click signals carry.
#include <cstdint>

namespace Lumo::Lwl::ButtonImpl {

struct tSignalData {
    // The event's modifier bits (for Return, the key code's top eight bits).
    std::uint32_t modifiers = 0;
    // 1 for mouse events; for Return, whether it was the first press.
    bool firstPress = true;
    // Whether the press was part of a double click.
    bool doubleClick = false;
};

} // namespace Lumo::Lwl::ButtonImpl
