#pragma once
// The process-wide way the widget toolkit reads the data of a drag and
// starts drags. Until an application exists it is a NOPDragDropDelegate,
// which reads nothing and starts nothing; the application installs a
// WindowingDragDropDelegate for its lifetime.
//
// Drag starts return when the drag is over: the drag runs in the
// application's loop (windows keep painting), its source's event target
// gets kDragSourceDone with the outcome, and then the completion runs once.
#include "uia/clipboard/DragData.h"
#include "uia/clipboard/DragDropEvents.h"
#include "uia/clipboard/DragItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo::UIA {

class ClipBoardFormat;
class EventTarget;
class WindowBase;

class IDragDropDelegate {
public:
    using Completion = std::function<void()>;

    virtual ~IDragDropDelegate();

    // The dragged item when its type number is type, else null.
    virtual std::shared_ptr<DragItem> internalItem(const DragData& data, std::uint32_t type) = 0;
    virtual bool readFormat(const DragData& data, ClipBoardFormat& format) = 0;
    virtual bool hasInternalItem(const DragData& data, std::uint32_t type) = 0;
    virtual bool offersFormat(const DragData& data, const ClipBoardFormat& format) = 0;
    // Nothing when the drag holds no file list.
    virtual std::optional<std::vector<std::string>> fileList(const DragData& data) = 0;
    // Nothing when the drag holds no text.
    virtual std::optional<std::string> text(const DragData& data) = 0;
    virtual std::shared_ptr<DragItem> anyInternalItem(const DragData& data) = 0;
    virtual bool offersText(const DragData& data) = 0;
    virtual bool offersFileList(const DragData& data) = 0;
    virtual std::uint32_t typeNumber(const std::string& typeName) = 0;

    // A drag of text from the window that holds the mouse.
    virtual void startTextDrag(const std::string& utf8, std::uint32_t allowedEffects,
                               const std::optional<tDragImage>& image, Completion completion) = 0;
    // A drag of an item, offered only to the window it starts in.
    virtual void startItemDrag(std::shared_ptr<DragItem> item, std::uint32_t allowedEffects,
                               WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                               Completion completion) = 0;
    // As above; outcomeTarget gets kDragSourceDone.
    virtual void startItemDrag(std::shared_ptr<DragItem> item, std::uint32_t allowedEffects,
                               WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                               Completion completion, EventTarget* outcomeTarget) = 0;
    virtual std::shared_ptr<DataObject> dataObject(const DragData& data) = 0;
    // A drag of any data (a file list, several formats at once) from the
    // window; outcomeTarget (if any) gets kDragSourceDone.
    virtual void startDataDrag(std::shared_ptr<DataObject> data, std::uint32_t allowedEffects,
                               WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                               Completion completion, EventTarget* outcomeTarget) = 0;

    static IDragDropDelegate& current();
    // Null puts the NOPDragDropDelegate back.
    static void install(std::unique_ptr<IDragDropDelegate> delegate);
};

} // namespace Lumo::UIA
