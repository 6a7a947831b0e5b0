/*
 * allocate turns both a size over kLargest and a bad_alloc into null, so callers test for null
 * rather than catch; copyOf skips the copy for zero bytes, where bytes may then be null.
 */
#include "uia/clipboard/MemoryBlock.h"

#include <cstring>
#include <new>

namespace Lumo::UIA {

std::shared_ptr<MemoryBlock> MemoryBlock::allocate(std::size_t size) {
    if (size > kLargest)
        return nullptr;
    try {
        auto block = std::make_shared<MemoryBlock>();
        block->m_bytes.resize(size);
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<MemoryBlock> MemoryBlock::copyOf(const void* bytes, std::size_t size) {
    auto block = allocate(size);
    if (block && size)
        std::memcpy(block->data(), bytes, size);
    return block;
}

} // namespace Lumo::UIA
