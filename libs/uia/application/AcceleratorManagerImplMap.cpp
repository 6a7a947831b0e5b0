/*
 * Resolves a key code to a command id in two tries, exact first and then with bits 17 to 23
 * cleared; 0 means no command.
 */
#include "uia/application/AcceleratorManagerImplMap.h"

namespace Lumo::UIA {

std::uint32_t AcceleratorManagerImplMap::lookUp(std::uint32_t keyCode) const {
    if (auto it = m_map.find(keyCode); it != m_map.end())
        return it->second;
    // For example, 0x00020041 is retried as 0x00000041.
    if (auto it = m_map.find(keyCode & kLooseMask); it != m_map.end())
        return it->second;
    return 0;
}

} // namespace Lumo::UIA
