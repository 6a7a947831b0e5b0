/*
 * Reading goes through the drag's data object: each query builds an empty format and lets it read
 * itself, and a missing object reads as nothing. Every start ends in startDataDrag, which marks
 * the shared DragDropState busy, returns from XdndSource::run when the drag is over, reports the
 * outcome, clears the state and only then runs the completion. Item drags first record the item
 * and its window in that state, which anyInternalItem later matches drop data against.
 */
#include "uia/clipboard/WindowingDragDropDelegate.h"

#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/DragDropState.h"
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/InternalClipBoardFormat.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/clipboard/x11/XdndSource.h"
#include "uia/loop/EventTarget.h"
#include "uia/loop/EventTypes.h"

namespace Lumo::UIA {

using DETAIL::DragDropState;

std::shared_ptr<DragItem> WindowingDragDropDelegate::internalItem(const DragData& data,
                                                                  std::uint32_t type) {
    // An item of another type number reads as no item, so hasInternalItem is true only for a
    // matching type.
    auto item = anyInternalItem(data);
    return item && item->type() == type ? item : nullptr;
}

bool WindowingDragDropDelegate::readFormat(const DragData& data, ClipBoardFormat& format) {
    return data.object() && format.readFrom(*data.object());
}

bool WindowingDragDropDelegate::hasInternalItem(const DragData& data, std::uint32_t type) {
    return internalItem(data, type) != nullptr;
}

bool WindowingDragDropDelegate::offersFormat(const DragData& data, const ClipBoardFormat& format) {
    // A format number of 0 is never queried and reads as not offered.
    return data.object() && format.formatNumber() != 0 &&
           data.object()->queryGetData(tFormatEtc::globalMemory(format.formatNumber())) ==
               DataResult::kOk;
}

std::optional<std::vector<std::string>> WindowingDragDropDelegate::fileList(const DragData& data) {
    FileListClipBoardFormat files;
    // A list that reads but holds no usable paths still gives a value, an empty vector, unlike a
    // drag without the format.
    if (!readFormat(data, files))
        return std::nullopt;
    return files.paths();
}

std::optional<std::string> WindowingDragDropDelegate::text(const DragData& data) {
    TextClipBoardFormat text;
    if (!readFormat(data, text))
        return std::nullopt;
    return text.text();
}

std::shared_ptr<DragItem> WindowingDragDropDelegate::anyInternalItem(const DragData& data) {
    const DragDropState& state = DragDropState::get();
    InternalClipBoardFormat internal;
    if (!state.item || !readFormat(data, internal))
        return nullptr;
    // Integers are only compared: the addresses from the data are never turned back into pointers,
    // so data naming any other addresses just reads as no item.
    if (internal.itemAddress() != reinterpret_cast<std::uintptr_t>(state.item.get()) ||
        internal.windowAddress() != reinterpret_cast<std::uintptr_t>(state.itemWindow))
        return nullptr;
    return state.item;
}

bool WindowingDragDropDelegate::offersText(const DragData& data) {
    return offersFormat(data, TextClipBoardFormat());
}

bool WindowingDragDropDelegate::offersFileList(const DragData& data) {
    return offersFormat(data, FileListClipBoardFormat());
}

std::uint32_t WindowingDragDropDelegate::typeNumber(const std::string& typeName) {
    return DragItem::typeNumber(typeName);
}

std::shared_ptr<DataObject> WindowingDragDropDelegate::dataObject(const DragData& data) {
    return data.sharedObject();
}

void WindowingDragDropDelegate::startTextDrag(const std::string& utf8, std::uint32_t allowed,
                                              const std::optional<tDragImage>& image,
                                              Completion completion) {
    // Malformed UTF-8 raises GP::ConversionError here, before any drag state changes.
    TextClipBoardFormat text(utf8);
    startDataDrag(DETAIL::DirectDataObject::create({&text}), allowed, nullptr, image,
                  std::move(completion), nullptr);
}

void WindowingDragDropDelegate::startItemDrag(std::shared_ptr<DragItem> item, std::uint32_t allowed,
                                              WindowBase* sourceWindow,
                                              const std::optional<tDragImage>& image,
                                              Completion completion) {
    startItemDrag(std::move(item), allowed, sourceWindow, image, std::move(completion), nullptr);
}

void WindowingDragDropDelegate::startItemDrag(std::shared_ptr<DragItem> item, std::uint32_t allowed,
                                              WindowBase* sourceWindow,
                                              const std::optional<tDragImage>& image,
                                              Completion completion, EventTarget* outcomeTarget) {
    DragDropState& state = DragDropState::get();
    if (state.dragInProgress || !item)
        return;
    InternalClipBoardFormat internal(item.get(), sourceWindow);
    // The item and window stay recorded after the drag ends, until the next item drag replaces
    // them.
    state.item = std::move(item);
    state.itemWindow = sourceWindow;
    startDataDrag(DETAIL::DirectDataObject::create({&internal}), allowed, sourceWindow, image,
                  std::move(completion), outcomeTarget);
}

void WindowingDragDropDelegate::startDataDrag(std::shared_ptr<DataObject> data,
                                              std::uint32_t allowed, WindowBase* sourceWindow,
                                              const std::optional<tDragImage>& image,
                                              Completion completion, EventTarget* outcomeTarget) {
    DragDropState& state = DragDropState::get();
    if (state.dragInProgress || !data)
        return;
    // Set before run, so a start attempted while this drag runs sees dragInProgress and is
    // refused.
    state.sourceTarget = outcomeTarget;
    state.completion = std::move(completion); // an earlier one goes unrun
    state.dragInProgress = true;

    bool cancelled = false;
    const std::uint32_t effect =
        DETAIL::XdndSource::run(std::move(data), allowed, sourceWindow, image, cancelled);
    tDragSourceDone done;
    // A cancel gives kCancelled whatever the effect; an effect of 0 without a cancel gives
    // kNothing; any other effect is passed on as the outcome.
    done.outcome = cancelled ? DragOutcome::kCancelled : effect ? effect : DragOutcome::kNothing;

    if (state.sourceTarget)
        state.sourceTarget->sendEvent(Events::kDragSourceDone, &done);
    state.notifyListeners(Events::kDragSourceDone, &done);
    // Reset before the completion runs, so the completion may start a new drag.
    state.sourceTarget = nullptr;
    state.listeners.clear();
    state.dragInProgress = false;
    // Moved out and the member cleared first: a new drag started from finish stores its own
    // completion, which this call then neither runs nor overwrites; the explicit null avoids
    // relying on a moved-from function being empty.
    Completion finish = std::move(state.completion);
    state.completion = nullptr;
    if (finish)
        finish();
}

} // namespace Lumo::UIA
