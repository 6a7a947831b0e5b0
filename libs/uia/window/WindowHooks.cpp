/*
 * Keeps the hooks passed to install() in file-level statics and calls them only when set: until
 * then attachDropTarget yields null and forget does nothing.
 */
#include "uia/window/WindowHooks.h"

namespace Lumo::UIA {
namespace {

// Used on the user-interface thread only.
WindowHooks::tAttachDropTarget s_attachDropTarget;
WindowHooks::tForget s_forget;

} // namespace

void WindowHooks::install(tAttachDropTarget attachDropTarget, tForget forget) {
    s_attachDropTarget = std::move(attachDropTarget);
    s_forget = std::move(forget);
}

WindowHooks::tAttachment WindowHooks::attachDropTarget(DETAIL::WindowImpl& window) {
    return s_attachDropTarget ? s_attachDropTarget(window) : nullptr;
}

void WindowHooks::forget(const EventTarget* target) {
    if (s_forget)
        s_forget(target);
}

} // namespace Lumo::UIA
