#pragma once
// The interface classes of the maker's controller driver, and the product
// IDs the device filters take as one product. The controller's own USB
// identity belongs to the program (app/firmware/ControllerIds.h).
#include "gp/Guid.h"

#include <cstdint>

namespace Lumo::Lhl2::Config {

// The controller driver's three interface classes: devices with a DFU
// interface ("lumodfu-guid-magic"), and two interfaces that list nothing here.
inline constexpr const char* kDfuInterfaceGuid = "{7224fc92-a684-40ca-968b-6062d2713cb3}";
inline constexpr const char* kIapInterfaceGuid = "{5eab9b92-9007-487f-a7b6-d3086f1a639e}";
inline constexpr const char* kBdInterfaceGuid = "{af6e9b34-78ed-4a8a-b622-3b472ef8fae5}";

// Interface classes given as GUID text for which identifiers are compared.
inline constexpr const char* kComparedGuidText1 = "{5eab9b92-9007-487f-a7b6-d3086f1a639e}";
inline constexpr const char* kComparedGuidText2 = "{af6e9b34-78ed-4a8a-b622-3b472ef8fae5}";

// A filter with the first product ID also accepts a device with the second
// (an older and a newer revision of one product).
inline constexpr std::uint16_t kEquivalentProductFirst = 0x0120;
inline constexpr std::uint16_t kEquivalentProductSecond = 0x0121;

} // namespace Lumo::Lhl2::Config
