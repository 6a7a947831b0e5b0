#pragma once
// What a widget receives with a mouse event once its pane has routed it:
// the point in the widget's own coordinates (its top-left corner is 0, 0),
// the modifier state of the window event, the button (1 left, 2 right,
// 4 middle; 0 for plain moves) and the kind of the window's button event
// (1 press, 2 release, 3 double click; 0 for moves). Wheel events carry the
// whole notches they deliver.
#include "gp/Point.h"

#include <cstdint>

namespace Lumo::UIA {

struct MouseEventData {
    GP::Point point;
    std::uint32_t modifiers = 0;
    std::uint32_t button = 0;
    std::uint32_t kind = 0;
    std::int32_t notches = 0;
};

} // namespace Lumo::UIA
