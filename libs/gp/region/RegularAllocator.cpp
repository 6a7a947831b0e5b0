/*
 * Hands out equal-sized elements from blocks of slots, where each slot begins with one link word.
 * While the slot is free, that word points to the next free slot of its block; while it is in use,
 * it points to the owning block, which is how give finds the block from an element. Blocks sit in
 * two doubly linked lists: every block in creation order, and the blocks that have a free slot.
 * take serves the head of the free list and creates a block only when that list is empty. Public
 * methods take m_lock, and take, give, newBlock and the list helpers expect it to be held.
 */
#include "gp/region/RegularAllocator.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace Lumo::GP::DA {

// Header at the start of each raw block; its slots follow at kHeaderSize.
struct RegularAllocator::Block {
    Block* prevAll;
    Block* nextAll;
    Block* prevFree;
    Block* nextFree;
    void* freeSlots; // singly linked through each free slot's first 8 bytes
    // Reaching slotCount drops the block from the free list; falling to zero releases it unless it
    // is the oldest.
    std::uint32_t inUse;
    std::uint32_t slotCount;
    bool inFreeList;
};
static_assert(sizeof(void*) == 8, "slots keep an 8-byte block pointer");

namespace {

std::size_t roundUp8(std::size_t n) {
    return (n + 7) & ~std::size_t(7);
}

void*& slotLink(void* slot) {
    return *static_cast<void**>(slot);
}

} // namespace

// With the default 32-byte element a slot is roundUp8(32) + 8 = 40 bytes; a 33-byte element would
// give 40 + 8 = 48. Counts are at least 1 and the maximum never below the initial count.
RegularAllocator::RegularAllocator(std::size_t elementSize, std::uint32_t initialBlockCount,
                                   std::uint32_t maximumBlockCount)
    : m_elementSize(elementSize), m_slotSize(roundUp8(elementSize) + kElementOffset),
      m_nextBlockCount(std::max<std::uint32_t>(initialBlockCount, 1)),
      m_initialBlockCount(std::max<std::uint32_t>(initialBlockCount, 1)),
      m_maximumBlockCount(std::max(maximumBlockCount, m_initialBlockCount)) {
    static_assert(sizeof(Block) <= kHeaderSize);
}

RegularAllocator::~RegularAllocator() {
    releaseAll();
}

void* RegularAllocator::allocateRaw(std::size_t bytes) {
    return new (std::nothrow) unsigned char[bytes];
}

void RegularAllocator::freeRaw(void* block) {
    delete[] static_cast<unsigned char*>(block);
}

// A block of count slots in the list of all blocks, with no slot threaded
// yet; null when its memory cannot be had. The caller holds the lock.
RegularAllocator::Block* RegularAllocator::newBlock(std::uint32_t count) {
    // For example 8192 slots of 40 bytes plus the 56-byte header is 327736 bytes.
    std::size_t bytes = std::size_t(count) * m_slotSize + kHeaderSize;
    void* raw = allocateRaw(bytes);
    if (!raw)
        return nullptr;
    Block* block = new (raw) Block{};
    block->slotCount = count;
    block->prevAll = m_newest;
    (m_newest ? m_newest->nextAll : m_oldest) = block;
    m_newest = block;
    m_totalBytes += bytes;
    ++m_blocks;
    return block;
}

RegularAllocator::Block* RegularAllocator::createBlock() {
    std::uint32_t count = m_nextBlockCount;
    Block* block = newBlock(count);
    if (!block)
        throw std::bad_alloc();
    auto* slots = reinterpret_cast<unsigned char*>(block) + kHeaderSize;
    // Thread the slots so the lowest address is handed out first.
    for (std::uint32_t i = count; i-- > 0;) {
        void* slot = slots + std::size_t(i) * m_slotSize;
        slotLink(slot) = block->freeSlots;
        block->freeSlots = slot;
    }
    appendFree(block);
    // Growth happens only when this block is the largest yet: with 8192 initial, the next block
    // gets 16384, then 32768, up to the maximum. The product is taken in 64 bits so doubling
    // cannot wrap.
    if (count > m_largestBlockCount) {
        m_largestBlockCount = count;
        m_nextBlockCount =
            std::min<std::uint64_t>(std::uint64_t(m_nextBlockCount) * 2, m_maximumBlockCount);
    }
    return block;
}

void* RegularAllocator::allocate() {
    std::lock_guard lock(m_lock);
    return take();
}

void RegularAllocator::free(void* element) {
    if (!element)
        return;
    std::lock_guard lock(m_lock);
    give(element);
}

void* RegularAllocator::allocateChain(std::size_t count, std::size_t linkOffset,
                                      std::size_t& taken) {
    taken = 0;
    void* head = nullptr;
    void** link = &head;
    std::lock_guard lock(m_lock);
    try {
        for (; taken < count; ++taken) {
            // take raises std::bad_alloc when no block can be made; the elements already chained
            // stay taken.
            void* element = take();
            *link = element;
            link = reinterpret_cast<void**>(static_cast<unsigned char*>(element) + linkOffset);
        }
    } catch (const std::bad_alloc&) {
        // Rethrows only when nothing was taken; otherwise the shorter chain is closed with null
        // and returned, taken below count.
        if (taken == 0)
            throw;
    }
    *link = nullptr;
    return head;
}

void RegularAllocator::freeChain(void* head, std::size_t linkOffset) {
    std::lock_guard lock(m_lock);
    while (head) {
        // Read before giving back: the element's block may go with it.
        void* next = *reinterpret_cast<void**>(static_cast<unsigned char*>(head) + linkOffset);
        give(head);
        head = next;
    }
}

void* RegularAllocator::allocateRun(std::size_t count, std::size_t linkOffset) {
    // slotCount is 32-bit, so a larger count cannot be held in one block.
    if (count == 0 || count > UINT32_MAX)
        return nullptr;
    std::lock_guard lock(m_lock);
    Block* block = newBlock(std::uint32_t(count));
    if (!block)
        return nullptr;
    // Every slot is in use from the start, so the block is in no free list
    // until one is given back.
    block->inUse = std::uint32_t(count);
    auto* slot = reinterpret_cast<unsigned char*>(block) + kHeaderSize;
    void* first = slot + kElementOffset;
    // Each link word is set to the block as if take had handed it out, so give accepts these
    // elements; the chain runs in address order and ends in null.
    for (std::size_t i = 0; i < count; ++i, slot += m_slotSize) {
        slotLink(slot) = block;
        void* next = i + 1 < count ? slot + m_slotSize + kElementOffset : nullptr;
        *reinterpret_cast<void**>(slot + kElementOffset + linkOffset) = next;
    }
    return first;
}

// The next free slot's element; the caller holds the lock.
void* RegularAllocator::take() {
    // The free list is empty when createBlock runs, so the new block becomes its head.
    Block* block = m_freeHead ? m_freeHead : createBlock();
    void* slot = block->freeSlots;
    block->freeSlots = slotLink(slot);
    slotLink(slot) = block;
    if (++block->inUse == block->slotCount)
        unlinkFree(block);
    return static_cast<unsigned char*>(slot) + kElementOffset;
}

// Puts the element's slot back in its block, releasing a block that becomes
// unused unless it is the oldest; the caller holds the lock.
void RegularAllocator::give(void* element) {
    // The word before the element still holds the block pointer that take or allocateRun stored.
    void* slot = static_cast<unsigned char*>(element) - kElementOffset;
    auto* block = static_cast<Block*>(slotLink(slot));
    slotLink(slot) = block->freeSlots;
    block->freeSlots = slot;
    // A block that was full was unlinked in take, or was never listed by allocateRun; it rejoins
    // at the tail.
    if (!block->inFreeList)
        appendFree(block);
    // The oldest block is released only by releaseAll.
    if (--block->inUse == 0 && block != m_oldest) {
        unlinkFree(block);
        unlinkAll(block);
        m_totalBytes -= std::size_t(block->slotCount) * m_slotSize + kHeaderSize;
        --m_blocks;
        block->~Block();
        freeRaw(block);
    }
}

void RegularAllocator::releaseAll() {
    std::lock_guard lock(m_lock);
    // inUse is not checked; every outstanding element is lost with its block.
    for (Block* b = m_oldest; b;) {
        Block* next = b->nextAll;
        b->~Block();
        freeRaw(b);
        b = next;
    }
    m_oldest = m_newest = m_freeHead = m_freeTail = nullptr;
    m_totalBytes = 0;
    m_blocks = 0;
    m_largestBlockCount = 0;
    // Growth restarts from the initial count for the next block.
    m_nextBlockCount = m_initialBlockCount;
}

void RegularAllocator::appendFree(Block* block) {
    block->prevFree = m_freeTail;
    block->nextFree = nullptr;
    (m_freeTail ? m_freeTail->nextFree : m_freeHead) = block;
    m_freeTail = block;
    block->inFreeList = true;
}

void RegularAllocator::unlinkFree(Block* block) {
    // Makes unlinking a no-op for a block that is not listed, such as a full one.
    if (!block->inFreeList)
        return;
    (block->prevFree ? block->prevFree->nextFree : m_freeHead) = block->nextFree;
    (block->nextFree ? block->nextFree->prevFree : m_freeTail) = block->prevFree;
    block->prevFree = block->nextFree = nullptr;
    block->inFreeList = false;
}

void RegularAllocator::unlinkAll(Block* block) {
    (block->prevAll ? block->prevAll->nextAll : m_oldest) = block->nextAll;
    (block->nextAll ? block->nextAll->prevAll : m_newest) = block->prevAll;
}

std::size_t RegularAllocator::totalBytes() const {
    std::lock_guard lock(m_lock);
    return m_totalBytes;
}

std::size_t RegularAllocator::blockCount() const {
    std::lock_guard lock(m_lock);
    return m_blocks;
}

std::uint32_t RegularAllocator::nextBlockCount() const {
    std::lock_guard lock(m_lock);
    return m_nextBlockCount;
}

std::uint32_t RegularAllocator::largestBlockCount() const {
    std::lock_guard lock(m_lock);
    return m_largestBlockCount;
}

} // namespace Lumo::GP::DA
