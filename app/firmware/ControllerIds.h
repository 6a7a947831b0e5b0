#pragma once
// The VELTRO Q4's USB identity, for everything of the program that must
// recognise the controller: the scans' filter, the DFU suffix of a firmware
// file, the backups it writes and the verdict after an update. The
// normal-mode product ID has its four low bits zero; the controller's DFU
// boot loader enumerates with the product ID + 2.
#include <cstdint>

namespace Lumo::VQ4 {

inline constexpr std::uint16_t kControllerVendorId = 0x3A7C;
inline constexpr std::uint16_t kControllerProductId = 0x0140;
inline constexpr std::uint16_t kControllerDfuProductId = kControllerProductId + 2;

} // namespace Lumo::VQ4
