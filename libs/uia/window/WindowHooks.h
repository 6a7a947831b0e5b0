#pragma once
// What the layers above the windows attach to them without the windows
// knowing those layers: the drop target of a window created with the drop
// option, and the forgetting of a window that goes by whatever still names
// it (the drag in progress). The start-up of the user-interface layer
// installs them; they stay for the rest of the process, so that a window
// outliving the shutdown is still forgotten. Without them a window takes
// no drops and nothing is told of its end.
#include <functional>
#include <memory>

namespace Lumo::UIA {

class EventTarget;
namespace DETAIL {
class WindowImpl;
}

class WindowHooks {
public:
    // Kept by the window until its native window goes.
    using tAttachment = std::shared_ptr<void>;
    // Called once the window has its native window; null where the window
    // can take no drops.
    using tAttachDropTarget = std::function<tAttachment(DETAIL::WindowImpl& window)>;
    using tForget = std::function<void(const EventTarget* target)>;

    static void install(tAttachDropTarget attachDropTarget, tForget forget);

    static tAttachment attachDropTarget(DETAIL::WindowImpl& window);
    static void forget(const EventTarget* target);
};

} // namespace Lumo::UIA
