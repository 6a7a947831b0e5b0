#include "hl/driver/DriverHandle.h"

#include "gp/TimeScale.h"

#include <algorithm>

namespace Lumo::Lhl2 {

std::chrono::nanoseconds DriverHandle::answerWait(std::chrono::milliseconds duration) {
    return std::max<std::chrono::nanoseconds>(GP::TimeScale::scaled(duration), kAnswerFloor);
}

} // namespace Lumo::Lhl2
