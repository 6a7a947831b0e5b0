#pragma once
// Event types and command ids shared by the application, its windows and the
// widget toolkit.
#include <cstdint>

namespace Lumo::UIA::Events {

// Periodic tick of the event timer manager; data: EventTimerManager::tTick.
inline constexpr std::uint32_t kTick = 2;
// A command; data: the 32-bit command id.
inline constexpr std::uint32_t kCommand = 1200;
inline constexpr std::uint32_t kAppActivated = 10000;
inline constexpr std::uint32_t kAppDeactivated = 10001;
// May the application quit? Data: one byte preset to 1; clear it to refuse.
inline constexpr std::uint32_t kQuitQuery = 10002;
// A file handed over by a second instance; data: the path (std::string).
inline constexpr std::uint32_t kOpenDocument = 10003;
// The display configuration changed and the display list was rebuilt.
inline constexpr std::uint32_t kDisplaysChanged = 10005;
// A URL handed over by a second instance; data: UTF-8 text (std::string).
inline constexpr std::uint32_t kOpenUrl = 10006;
inline constexpr std::uint32_t kWindowDestroyed = 1000001;
inline constexpr std::uint32_t kWindowCloseRequested = 1000012;

// Command id: quit the application.
inline constexpr std::uint32_t kQuitCommand = 30002;

} // namespace Lumo::UIA::Events
