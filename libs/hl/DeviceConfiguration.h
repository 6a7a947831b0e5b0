#pragma once
// The identifiers of the VELTRO Q4 controller and of its driver's interface
// classes. The normal-mode product ID has its four low bits zero; the
// controller's DFU boot loader enumerates with the product ID + 2.
#include "gp/Guid.h"

#include <cstdint>

namespace Lumo::Lhl2::Config {

inline constexpr std::uint16_t kControllerVendorId = 0x3A7C;
inline constexpr std::uint16_t kControllerProductId = 0x0140;
inline constexpr std::uint16_t kControllerDfuProductId = kControllerProductId + 2;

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
