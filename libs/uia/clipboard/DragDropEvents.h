#pragma once
// The records of the drag-and-drop events (codes in EventTypes.h) and the
// effects a drag may have. Points are device-independent pixels (96 per
// inch) of the receiving window's client area.
//
// The protocol: while a drag moves over a window that accepts drops, the
// window gets kDragOver with a tDragOverEvent; whoever takes the drag sets
// acceptingTarget and effect (an effect of 0 refuses) and may add listeners
// that are told of every later event of the drag (forwardNotification with
// the same code and data). The accepting target gets kDrop when the drag is
// dropped with a non-zero effect, and kDragLeave when the drag leaves it,
// moves to another target or has been dropped. The drag's source gets
// kDragSourceDone with the outcome.
#include "gp/Point.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lumo::UIA {

class DragData;
class EventTarget;
class Picture;

namespace DropEffect {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kCopy = 1;
inline constexpr std::uint32_t kMove = 2;
inline constexpr std::uint32_t kLink = 4;
// The target scrolls under the drag (an answer of kScroll alone hands the
// drag to the first listener without accepting it).
inline constexpr std::uint32_t kScroll = 0x80000000;
} // namespace DropEffect

// What the source of a drag learns at its end: the effect the target
// performed, or one of these.
namespace DragOutcome {
inline constexpr std::uint32_t kCancelled = 64; // Escape, or the drag could not run
inline constexpr std::uint32_t kNothing = 128;  // released over no accepting target
} // namespace DragOutcome

// kDragOver.
struct tDragOverEvent {
    std::int32_t x = 0, y = 0;
    std::uint32_t modifiers = 0;
    const DragData* data = nullptr;
    std::uint32_t effect = DropEffect::kNone; // the answer
    std::uint32_t allowedEffects = 0;         // what the source allows
    std::vector<EventTarget*> listeners;
    EventTarget* acceptingTarget = nullptr;
};

// kDrop: effect is the accepted effect; the target may change it to the
// effect it performed.
struct tDropEvent {
    std::int32_t x = 0, y = 0;
    std::uint32_t modifiers = 0;
    const DragData* data = nullptr;
    std::uint32_t effect = DropEffect::kNone;
};

// kDragSourceDone.
struct tDragSourceDone {
    std::uint32_t outcome = DragOutcome::kNothing;
};

// The picture shown under the pointer while a drag runs, with the pointer's
// place in it.
struct tDragImage {
    std::shared_ptr<const Picture> picture;
    GP::Point offset;
};

} // namespace Lumo::UIA
