/*
 * Packs an item address and a window address into the 16-byte form and back, each word copied as 8
 * bytes in the host's byte order, item first.
 */
#include "uia/clipboard/InternalClipBoardFormat.h"

#include <cstring>

namespace Lumo::UIA {

InternalClipBoardFormat::InternalClipBoardFormat()
    : RawDataClipBoardFormat(ClipBoardFormatHandle::internal()) {}

InternalClipBoardFormat::InternalClipBoardFormat(const DragItem* item,
                                                 const WindowBase* sourceWindow)
    : InternalClipBoardFormat() {
    // The addresses are kept as integers only; nothing here turns them back into pointers.
    m_item = reinterpret_cast<std::uintptr_t>(item);
    m_window = reinterpret_cast<std::uintptr_t>(sourceWindow);
}

bool InternalClipBoardFormat::setBytes(const void* bytes, std::size_t count) {
    // Any other size leaves both words as they were.
    if (count != kByteSize)
        return false;
    std::memcpy(&m_item, bytes, 8);
    std::memcpy(&m_window, static_cast<const std::uint8_t*>(bytes) + 8, 8);
    return true;
}

void InternalClipBoardFormat::copyBytes(void* destination) const {
    std::memcpy(destination, &m_item, 8);
    std::memcpy(static_cast<std::uint8_t*>(destination) + 8, &m_window, 8);
}

} // namespace Lumo::UIA
