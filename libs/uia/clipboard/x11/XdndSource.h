#pragma once
// The program's drags on X11 (XDND version 5). A drag runs in the
// application's loop until it ends, so windows keep painting and the
// program's own windows can take the drop. It follows the source window's
// mouse (SDL keeps the pointer captured while the button is held; the
// window layer hands the drag every input event meanwhile): each move
// finds the protocol-aware window under the pointer and speaks enter,
// position and leave to it, waiting for each status before the next
// position. Releasing the buttons drops on a target that accepted, which
// answers with finished; Escape cancels. The data is offered under
// XdndSelection; a picture may follow the pointer (DragImageX11). Waits
// for a target's answers are bounded.
#include "uia/clipboard/DataObject.h"
#include "uia/clipboard/DragDropEvents.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Lumo::UIA {
class WindowBase;
}

namespace Lumo::UIA::DETAIL {

class XdndSource {
public:
    // How long a target may take with its status after the release, and
    // with finished after the drop.
    static constexpr int kStatusTimeoutMs = 1500;
    static constexpr int kFinishedTimeoutMs = 5000;

    // Runs the drag from the source window (null: the window that has the
    // mouse). The effect the target performed, or 0; cancelled is set by
    // Escape and when the drag cannot run (no display, no application, no
    // window).
    static std::uint32_t run(std::shared_ptr<DataObject> data, std::uint32_t allowedEffects,
                             WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                             bool& cancelled);
    // The data and allowed effects of the drag the program runs, for its
    // own windows as targets; null and 0 when none runs.
    static std::shared_ptr<DataObject> localData();
    static std::uint32_t localAllowedEffects();
};

} // namespace Lumo::UIA::DETAIL
