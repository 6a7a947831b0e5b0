#pragma once
// The drag protocol's actions (XdndActionCopy, Move, Link, Ask, Private)
// against the program's drop effects, and the protocol's version.
#include <cstdint>
#include <vector>

namespace Lumo::UIA::DETAIL {

struct X11Atoms;

class XdndActions {
public:
    static constexpr unsigned long kVersion = 5;
    // Peers older than this are not spoken to.
    static constexpr unsigned long kOldestVersion = 3;

    // Copy 1, Move 2, Link 4; a private action counts as a copy; Ask and
    // unknown actions give 0.
    static std::uint32_t effectOf(const X11Atoms& x, unsigned long action);
    static std::uint32_t effectsOf(const X11Atoms& x, const std::vector<unsigned long>& actions);
    // The action for the effect bits: the preferred action when its effect
    // is among them, else copy, move, link; None (0) for no effect.
    static unsigned long actionOf(const X11Atoms& x, std::uint32_t effects,
                                  unsigned long preferred = 0);
    // Every action of the effect bits.
    static std::vector<unsigned long> actionsOf(const X11Atoms& x, std::uint32_t effects);
};

} // namespace Lumo::UIA::DETAIL
