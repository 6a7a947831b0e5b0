/*
 * Scales a wait and raises it to the floor: if scaling makes 2000 ms into 100 ms, the result is
 * the 250 ms floor.
 */
#include "hl/driver/DriverHandle.h"

#include "gp/TimeScale.h"

#include <algorithm>

namespace Lumo::Lhl2 {

std::chrono::nanoseconds DriverHandle::answerWait(std::chrono::milliseconds duration,
                                                  std::chrono::nanoseconds floor) {
    return std::max<std::chrono::nanoseconds>(GP::TimeScale::scaled(duration), floor);
}

} // namespace Lumo::Lhl2
