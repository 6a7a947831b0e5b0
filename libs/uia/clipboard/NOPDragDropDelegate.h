/*
 * Every query answers as for a drag without data: null items and data objects, false, empty
 * optionals and type number 0; every start returns at once and sends no kDragSourceDone.
 */
#pragma once
// The drag-and-drop delegate while no application exists: there is no drag
// to read, and drags do not start (their arguments are let go of, the
// completion is not run).
#include "uia/clipboard/IDragDropDelegate.h"

namespace Lumo::UIA {

// IDragDropDelegate::install puts one of these back whenever null is installed, so current() never
// lacks a delegate.
class NOPDragDropDelegate : public IDragDropDelegate {
public:
    std::shared_ptr<DragItem> internalItem(const DragData&, std::uint32_t) override { return {}; }
    bool readFormat(const DragData&, ClipBoardFormat&) override { return false; }
    bool hasInternalItem(const DragData&, std::uint32_t) override { return false; }
    bool offersFormat(const DragData&, const ClipBoardFormat&) override { return false; }
    // An empty optional is the interface's answer for a drag without a file list, not an empty
    // list, so callers can tell the two apart.
    std::optional<std::vector<std::string>> fileList(const DragData&) override { return {}; }
    std::optional<std::string> text(const DragData&) override { return {}; }
    std::shared_ptr<DragItem> anyInternalItem(const DragData&) override { return {}; }
    bool offersText(const DragData&) override { return false; }
    bool offersFileList(const DragData&) override { return false; }
    // Every name maps to 0.
    std::uint32_t typeNumber(const std::string&) override { return 0; }
    void startTextDrag(const std::string&, std::uint32_t, const std::optional<tDragImage>&,
                       Completion) override {}
    void startItemDrag(std::shared_ptr<DragItem>, std::uint32_t, WindowBase*,
                       const std::optional<tDragImage>&, Completion) override {}
    void startItemDrag(std::shared_ptr<DragItem>, std::uint32_t, WindowBase*,
                       const std::optional<tDragImage>&, Completion, EventTarget*) override {}
    // No data object, so nothing of a drag can be read through one.
    std::shared_ptr<DataObject> dataObject(const DragData&) override { return {}; }
    void startDataDrag(std::shared_ptr<DataObject>, std::uint32_t, WindowBase*,
                       const std::optional<tDragImage>&, Completion, EventTarget*) override {}
};

} // namespace Lumo::UIA
