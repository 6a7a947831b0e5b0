#pragma once
// The one entry through which drivers report that a device interface arrived
// or left: the events go to the foundation's device notification helper, so
// they reach the program's listeners the same way for virtual and real
// devices. An observer may watch them too (tests do).
#include "gp/Guid.h"

#include <functional>
#include <string>

namespace Lumo::Lhl2 {

class DriverEvents {
public:
    using Handler =
        std::function<void(bool arrival, const GP::Guid& interfaceClass, const std::string& path)>;

    static void setObserver(Handler observer);
    static void raise(bool arrival, const GP::Guid& interfaceClass, const std::string& path);
};

} // namespace Lumo::Lhl2
