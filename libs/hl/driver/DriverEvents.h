#pragma once
// The one entry through which drivers report that a device interface arrived
// or left, so those events reach the program the same way for virtual and
// real devices. The program connects it to its device notification service.
#include "gp/Guid.h"

#include <functional>
#include <string>

namespace Lumo::Lhl2 {

class DriverEvents {
public:
    using Handler =
        std::function<void(bool arrival, const GP::Guid& interfaceClass, const std::string& path)>;

    static void setHandler(Handler handler);
    static void raise(bool arrival, const GP::Guid& interfaceClass, const std::string& path);
};

} // namespace Lumo::Lhl2
