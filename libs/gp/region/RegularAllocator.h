#pragma once
// A thread-safe pool of equal-sized elements, used for the nodes of rectangle
// regions. Elements come from blocks of slots; each slot holds an 8-byte
// pointer to its block followed by the element. Block sizes double from the
// initial count up to the maximum count. A block whose elements are all freed
// is released, except the oldest block, which stays for the next user.
#include "gp/region/RegularAllocatorBase.h"

#include <cstdint>
#include <mutex>

namespace Lumo::GP::DA {

class RegularAllocator : public DETAIL::RegularAllocatorBase {
public:
    static constexpr std::size_t kHeaderSize = 56;
    static constexpr std::size_t kElementOffset = 8;

    explicit RegularAllocator(std::size_t elementSize = 32, std::uint32_t initialBlockCount = 8192,
                              std::uint32_t maximumBlockCount = 6710886);
    ~RegularAllocator() override;
    RegularAllocator(const RegularAllocator&) = delete;
    RegularAllocator& operator=(const RegularAllocator&) = delete;

    // A pointer to elementSize() writable bytes; raises std::bad_alloc when a
    // new block is needed and cannot be had.
    void* allocate();
    // Gives back an element returned by allocate().
    void free(void* element);
    // Many elements under one lock, for users that take or give back nodes by
    // the dozen: a chain of up to count elements linked through the pointer
    // each holds at linkOffset, ending in null. taken says how many; fewer than count when the
    // memory ran out on the way. Raises std::bad_alloc when not even one can be had.
    void* allocateChain(std::size_t count, std::size_t linkOffset, std::size_t& taken);
    // Gives back every element of a chain linked as above.
    void freeChain(void* head, std::size_t linkOffset);
    // count elements in a new block of their own, one slot apart in address
    // order and linked as above, for a user that fills them in one pass.
    // Null when that block cannot be had. Its elements are given back like
    // any others; the block goes when the last of them does.
    void* allocateRun(std::size_t count, std::size_t linkOffset);
    // Releases every block; elements handed out become invalid.
    void releaseAll();

    std::size_t elementSize() const { return m_elementSize; }
    std::size_t slotSize() const { return m_slotSize; }
    std::size_t totalBytes() const;
    std::size_t blockCount() const;
    std::uint32_t nextBlockCount() const;
    std::uint32_t largestBlockCount() const;

    void* allocateRaw(std::size_t bytes) override;
    void freeRaw(void* block) override;

private:
    struct Block;

    Block* createBlock();
    Block* newBlock(std::uint32_t count);
    void* take();
    void give(void* element);
    void unlinkFree(Block* block);
    void appendFree(Block* block);
    void unlinkAll(Block* block);

    const std::size_t m_elementSize;
    const std::size_t m_slotSize;
    std::uint32_t m_nextBlockCount;
    const std::uint32_t m_initialBlockCount;
    const std::uint32_t m_maximumBlockCount;
    std::uint32_t m_largestBlockCount = 0;

    Block* m_oldest = nullptr;
    Block* m_newest = nullptr;
    Block* m_freeHead = nullptr;
    Block* m_freeTail = nullptr;
    std::size_t m_totalBytes = 0;
    std::size_t m_blocks = 0;
    mutable std::mutex m_lock;
};

} // namespace Lumo::GP::DA
