#pragma once
// The application's accelerator table: key code (with modifier bits) →
// command id. Windows look key presses up here while the interaction mode
// is 1.
#include <cstdint>
#include <map>

namespace Lumo::UIA {

class AcceleratorManagerImplMap {
public:
    // The bits a key code keeps for the second try of a look-up: bits 17 to
    // 23 (the numeric-pad bit among them) are dropped.
    static constexpr std::uint32_t kLooseMask = 0xFF01FFFF;

    void add(std::uint32_t keyCode, std::uint32_t command) { m_map[keyCode] = command; }
    void clear() { m_map.clear(); }
    bool isEmpty() const { return m_map.empty(); }
    // An exact match, else a match of the key code masked with kLooseMask,
    // else 0.
    std::uint32_t lookUp(std::uint32_t keyCode) const;

private:
    std::map<std::uint32_t, std::uint32_t> m_map;
};

} // namespace Lumo::UIA
