#pragma once
// An item dragged inside the program: the item and the window the drag came
// from, as two 64-bit words (16 bytes). The words are addresses in this
// process; the internal format's name is known to no other program, and a
// reader trusts the item only when it is the one the program's drag state
// keeps (WindowingDragDropDelegate).
#include "uia/clipboard/RawDataClipBoardFormat.h"

namespace Lumo::UIA {

class DragItem;
class WindowBase;

class InternalClipBoardFormat : public RawDataClipBoardFormat {
public:
    static constexpr std::size_t kByteSize = 16;

    // Under the shared internal handle; no item.
    InternalClipBoardFormat();
    InternalClipBoardFormat(const DragItem* item, const WindowBase* sourceWindow);

    bool isInternal() const override { return true; }
    // Exactly 16 bytes; anything else is not this format.
    bool setBytes(const void* bytes, std::size_t count) override;
    void copyBytes(void* destination) const override;
    std::size_t byteSize() const override { return kByteSize; }

    // The addresses as read; compare them, do not follow them, unless they
    // were checked against the drag state.
    std::uint64_t itemAddress() const { return m_item; }
    std::uint64_t windowAddress() const { return m_window; }

private:
    std::uint64_t m_item = 0;
    std::uint64_t m_window = 0;
};

} // namespace Lumo::UIA
