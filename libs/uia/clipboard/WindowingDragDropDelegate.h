#pragma once
// The drag-and-drop delegate of a running application: reads drag data
// through its data object and runs drags of the program's windows on the
// desktop's drag protocol (DETAIL::XdndSource).
#include "uia/clipboard/IDragDropDelegate.h"

namespace Lumo::UIA {

class WindowingDragDropDelegate : public IDragDropDelegate {
public:
    std::shared_ptr<DragItem> internalItem(const DragData& data, std::uint32_t type) override;
    bool readFormat(const DragData& data, ClipBoardFormat& format) override;
    bool hasInternalItem(const DragData& data, std::uint32_t type) override;
    bool offersFormat(const DragData& data, const ClipBoardFormat& format) override;
    std::optional<std::vector<std::string>> fileList(const DragData& data) override;
    std::optional<std::string> text(const DragData& data) override;
    // The item only when the drag data names the item of the program's
    // last item drag and its window: the addresses are never followed.
    std::shared_ptr<DragItem> anyInternalItem(const DragData& data) override;
    bool offersText(const DragData& data) override;
    bool offersFileList(const DragData& data) override;
    std::uint32_t typeNumber(const std::string& typeName) override;

    void startTextDrag(const std::string& utf8, std::uint32_t allowedEffects,
                       const std::optional<tDragImage>& image, Completion completion) override;
    void startItemDrag(std::shared_ptr<DragItem> item, std::uint32_t allowedEffects,
                       WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                       Completion completion) override;
    void startItemDrag(std::shared_ptr<DragItem> item, std::uint32_t allowedEffects,
                       WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                       Completion completion, EventTarget* outcomeTarget) override;
    std::shared_ptr<DataObject> dataObject(const DragData& data) override;
    // While a drag of the program runs, a further start is refused: its
    // arguments are let go of and its completion does not run.
    void startDataDrag(std::shared_ptr<DataObject> data, std::uint32_t allowedEffects,
                       WindowBase* sourceWindow, const std::optional<tDragImage>& image,
                       Completion completion, EventTarget* outcomeTarget) override;
};

} // namespace Lumo::UIA
