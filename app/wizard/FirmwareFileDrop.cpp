#include "wizard/FirmwareFileDrop.h"

#include "lwl/Widget.h"
#include "uia/application/Application.h"
#include "uia/clipboard/IDragDropDelegate.h"

namespace Lumo {

void FirmwareFileDrop::attach(Lwl::Widget& widget, tDropped dropped) {
    UIA::DragDropEventTarget::tDropHandler handler;
    handler.accepts = [](UIA::tDragOverEvent& over) {
        if (!UIA::IDragDropDelegate::current().offersFileList(*over.data))
            return false;
        // A move would have the file manager delete the file it gave.
        const std::uint32_t allowed = over.allowedEffects;
        over.effect = (allowed & UIA::DropEffect::kCopy)   ? UIA::DropEffect::kCopy
                      : (allowed & UIA::DropEffect::kLink) ? UIA::DropEffect::kLink
                                                           : UIA::DropEffect::kNone;
        return true;
    };
    handler.drop = [dropped = std::move(dropped)](UIA::tDropEvent& drop) {
        std::vector<std::string> paths = UIA::IDragDropDelegate::current()
                                             .fileList(*drop.data)
                                             .value_or(std::vector<std::string>{});
        // What the paths lead to (reading a file, a message box, a scan that
        // turns the loop) must not hold up the answer to the drag's source.
        if (UIA::Application* app = UIA::Application::current())
            app->postToMainThread([dropped, paths = std::move(paths)] { dropped(paths); });
        else
            dropped(std::move(paths));
    };
    widget.addDropHandler(std::move(handler));
}

} // namespace Lumo
