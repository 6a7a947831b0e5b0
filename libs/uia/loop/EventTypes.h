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
// The system asks the program to stop (SIGTERM from a session or service
// manager, SIGHUP from a closed terminal); no data. A stop request needs no
// answer from the user; unhandled, it is taken as the quit command.
inline constexpr std::uint32_t kStopRequest = 10010;

// Window events (records in WindowEvents.h). Coordinates are in
// device-independent pixels unless a record says otherwise.
inline constexpr std::uint32_t kWindowCreated = 1000000;
inline constexpr std::uint32_t kWindowDestroyed = 1000001;
// Data: the DeviceContext, whose paint region is the damaged area.
inline constexpr std::uint32_t kPaint = 1000002;
inline constexpr std::uint32_t kSizeChanged = 1000003;
inline constexpr std::uint32_t kMovedToTop = 1000004;
inline constexpr std::uint32_t kActivated = 1000005;
inline constexpr std::uint32_t kDeactivated = 1000006;
inline constexpr std::uint32_t kCaptureLost = 1000007;
inline constexpr std::uint32_t kFocusGained = 1000008;
inline constexpr std::uint32_t kFocusLost = 1000009;
inline constexpr std::uint32_t kQuerySizeLimits = 1000010;
inline constexpr std::uint32_t kQueryPreferredSize = 1000011;
inline constexpr std::uint32_t kWindowCloseRequested = 1000012;
inline constexpr std::uint32_t kAboutToShow = 1000013;
inline constexpr std::uint32_t kScaleChanged = 1000015;

// Input events.
inline constexpr std::uint32_t kMouseButton = 1000;
inline constexpr std::uint32_t kMouseMoveCaptured = 1001;
inline constexpr std::uint32_t kMouseMove = 1002;
inline constexpr std::uint32_t kMouseWheel = 1003;
inline constexpr std::uint32_t kMouseEnter = 1004;
inline constexpr std::uint32_t kMouseLeave = 1005;
inline constexpr std::uint32_t kRawMouse = 1006;
inline constexpr std::uint32_t kKeyDown = 1100;
inline constexpr std::uint32_t kKeyUp = 1101;
inline constexpr std::uint32_t kCharacter = 1102;
inline constexpr std::uint32_t kModifiersChanged = 1103;
inline constexpr std::uint32_t kDeadKey = 1104;

// Menus: an item is about to be shown (tMenuItemQuery); a menu is about
// to open (data: the HMenu).
inline constexpr std::uint32_t kMenuItemQuery = 1201;
inline constexpr std::uint32_t kMenuOpening = 1202;
// Drag-and-drop (records in DragDropEvents.h). A drag moves over a window
// (tDragOverEvent), is dropped (tDropEvent), leaves the target that had
// accepted it (no data), and, for the drag's source, ends with its outcome
// (tDragSourceDone).
inline constexpr std::uint32_t kDragOver = 1300;
inline constexpr std::uint32_t kDrop = 1301;
inline constexpr std::uint32_t kDragLeave = 1303;
inline constexpr std::uint32_t kDragSourceDone = 1304;
// Events 1300 to 1399 a standalone window forwards to the application.
inline constexpr std::uint32_t kForwardedFirst = 1300;
inline constexpr std::uint32_t kForwardedLast = 1399;

// Command id: quit the application.
inline constexpr std::uint32_t kQuitCommand = 30002;
// Command ids of the window's own menu items.
inline constexpr std::uint32_t kZoomCommand = 30301;
inline constexpr std::uint32_t kShowToolbarCommand = 30311;

} // namespace Lumo::UIA::Events
