/*
 * Reading hands the whole block to setBytes, and writing fills a fresh block of byteSize bytes
 * through copyBytes, so a derived format that overrides those three gets both directions.
 */
#include "uia/clipboard/RawDataClipBoardFormat.h"

#include <cstring>

namespace Lumo::UIA {

bool RawDataClipBoardFormat::readBlock(const MemoryBlock& block) {
    return setBytes(block.data(), block.size());
}

bool RawDataClipBoardFormat::writeBlock(std::shared_ptr<MemoryBlock>& block) const {
    block = MemoryBlock::allocate(byteSize());
    // On failure block is left null and false is returned.
    if (!block)
        return false;
    copyBytes(block->data());
    return true;
}

bool RawDataClipBoardFormat::setBytes(const void* bytes, std::size_t count) {
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    m_bytes.assign(begin, begin + count);
    return true;
}

void RawDataClipBoardFormat::copyBytes(void* destination) const {
    // An empty buffer is skipped, as its data() may be null.
    if (!m_bytes.empty())
        std::memcpy(destination, m_bytes.data(), m_bytes.size());
}

} // namespace Lumo::UIA
