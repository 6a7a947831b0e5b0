/*
 * Tests the fixed-size slot pool. Block sizes double from an initial slot count up to a maximum,
 * and every emptied block except the oldest is given back. Failed growth raises std::bad_alloc
 * without touching slots already handed out. Chains take and return many elements linked through a
 * caller-given offset, and runs are contiguous blocks of their own. Byte totals assume 40-byte
 * slots for 32-byte elements plus 56 bytes a block, and several threads share one pool.
 */
#include "gp/region/RegularAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

using namespace Lumo::GP::DA;

namespace {

// A pool whose raw blocks come from a byte budget, to run it out of memory.
class BudgetAllocator : public RegularAllocator {
public:
    BudgetAllocator(std::size_t budget, std::uint32_t initial)
        : RegularAllocator(32, initial, 1024), m_budget(budget) {}
    void* allocateRaw(std::size_t bytes) override {
        if (bytes > m_budget)
            return nullptr;
        m_budget -= bytes;
        return RegularAllocator::allocateRaw(bytes);
    }

private:
    std::size_t m_budget;
};

std::size_t blockBytes(std::size_t count) {
    // Block cost as these tests expect it; blockBytes(4) = 216 and blockBytes(8) = 376.
    return count * 40 + 56;
}

} // namespace

TEST(RegularAllocatorTest, BlocksDoubleUpToTheMaximumCount) {
    RegularAllocator pool(32, 4, 16);
    EXPECT_EQ(pool.slotSize(), 40u);
    std::vector<void*> held;
    // Taking exactly one block's slots forces the next block. Counts go 4, 8, 16, 16 because each
    // growth doubles the next count, capped at 16.
    const std::size_t expectedNext[] = {8, 16, 16, 16};
    std::size_t expectedTotal = 0;
    std::size_t blockCounts[] = {4, 8, 16, 16};
    for (int b = 0; b < 4; ++b) {
        for (std::size_t i = 0; i < blockCounts[b]; ++i)
            held.push_back(pool.allocate());
        expectedTotal += blockBytes(blockCounts[b]);
        EXPECT_EQ(pool.blockCount(), std::size_t(b + 1));
        EXPECT_EQ(pool.totalBytes(), expectedTotal);
        EXPECT_EQ(pool.nextBlockCount(), expectedNext[b]);
    }
    EXPECT_EQ(pool.largestBlockCount(), 16u);
    EXPECT_EQ(std::set<void*>(held.begin(), held.end()).size(), held.size());
    for (void* p : held)
        pool.free(p);
}

TEST(RegularAllocatorTest, ProgramPoolStartsWith8192SlotBlocks) {
    RegularAllocator pool;
    void* p = pool.allocate();
    // With no arguments the first block has 8192 slots and the next would have 16384.
    EXPECT_EQ(pool.totalBytes(), blockBytes(8192));
    EXPECT_EQ(pool.nextBlockCount(), 16384u);
    pool.free(p);
}

TEST(RegularAllocatorTest, FreeingEveryElementKeepsOnlyTheOldestBlock) {
    RegularAllocator pool(32, 4, 64);
    std::vector<void*> held;
    for (int i = 0; i < 4 + 8 + 16; ++i)
        held.push_back(pool.allocate());
    ASSERT_EQ(pool.blockCount(), 3u);
    for (void* p : held)
        pool.free(p);
    // All 28 slots freed; of the three blocks only the first, 4-slot one remains.
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.totalBytes(), blockBytes(4));
    // The kept block serves the next allocations without growth.
    for (int i = 0; i < 4; ++i)
        held[i] = pool.allocate();
    EXPECT_EQ(pool.blockCount(), 1u);
    for (int i = 0; i < 4; ++i)
        pool.free(held[i]);
}

TEST(RegularAllocatorTest, ElementsAreWritableAndIndependent) {
    RegularAllocator pool(32, 2, 8);
    std::vector<unsigned char*> held;
    for (int i = 0; i < 20; ++i) {
        auto* p = static_cast<unsigned char*>(pool.allocate());
        // Each element is filled with its index across all 32 bytes, so overlapping slots would
        // show as a wrong byte.
        std::memset(p, i, 32);
        held.push_back(p);
    }
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(held[i][k], i);
    for (auto* p : held)
        pool.free(p);
}

TEST(RegularAllocatorTest, RunningOutOfMemoryRaisesAndKeepsWhatWasHandedOut) {
    // The budget of 592 bytes fits exactly a 4-slot and an 8-slot block. The 13th allocation would
    // need a 16-slot block.
    BudgetAllocator pool(blockBytes(4) + blockBytes(8), 4);
    std::vector<void*> held;
    for (int i = 0; i < 12; ++i)
        held.push_back(pool.allocate());
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
    EXPECT_EQ(pool.blockCount(), 2u);
    pool.free(held.back());
    held.pop_back();
    held.push_back(pool.allocate()); // a freed slot is still usable
    for (void* p : held)
        pool.free(p);
}

TEST(RegularAllocatorTest, ThreadsShareThePoolSafely) {
    RegularAllocator pool(32, 16, 256);
    auto churn = [&pool](int seed) {
        std::vector<void*> mine;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) {
                auto* p = static_cast<int*>(pool.allocate());
                *p = seed;
                mine.push_back(p);
            }
            for (void* p : mine)
                ASSERT_EQ(*static_cast<int*>(p), seed);
            for (void* p : mine)
                pool.free(p);
            mine.clear();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(churn, t);
    for (auto& t : threads)
        t.join();
    // Once every thread has freed all it took, only the oldest block remains.
    EXPECT_EQ(pool.blockCount(), 1u);
}

namespace {

// An element as region nodes use it: the chain link is its second pointer.
struct Linked {
    // Two pointers and two 8-byte words. The pool writes its link into the element at next's
    // offset.
    void* first;
    Linked* next;
    std::uint64_t payload[2];
};
constexpr std::size_t kNextOffset = offsetof(Linked, next);

std::vector<Linked*> chainElements(void* head) {
    std::vector<Linked*> out;
    for (auto* e = static_cast<Linked*>(head); e; e = e->next)
        out.push_back(e);
    return out;
}

} // namespace

TEST(RegularAllocatorTest, ChainsTakeAndGiveBackManyElementsAcrossBlocks) {
    RegularAllocator pool(32, 4, 64);
    std::size_t taken = 0;
    // Fifteen elements use the 4-slot block, then new 8- and 16-slot blocks: 4 + 8 + 3.
    void* head = pool.allocateChain(15, kNextOffset, taken);
    EXPECT_EQ(taken, 15u);
    const auto elements = chainElements(head);
    ASSERT_EQ(elements.size(), 15u);
    EXPECT_EQ(std::set<Linked*>(elements.begin(), elements.end()).size(), 15u);
    EXPECT_EQ(pool.blockCount(), 3u); // 4 + 8 + 16 slots
    // The words outside the link are the user's, as with single elements.
    for (Linked* e : elements)
        e->first = e;
    void* single = pool.allocate();
    pool.freeChain(head, kNextOffset);
    EXPECT_EQ(pool.blockCount(), 2u); // the 8-slot block went; the oldest stays
    pool.free(single);
    // Freeing single empties the 16-slot block, so only the first block's 216 bytes stay.
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.totalBytes(), blockBytes(4));
}

TEST(RegularAllocatorTest, ChainRunningOutOfMemoryHandsOutWhatThereWas) {
    BudgetAllocator pool(blockBytes(4) + blockBytes(8), 4);
    std::size_t taken = 0;
    void* head = pool.allocateChain(20, kNextOffset, taken);
    // Only 4 + 8 slots can be had, so the chain delivers 12 and reports the count in taken. Once
    // nothing can be had, a chain request throws.
    EXPECT_EQ(taken, 12u);
    EXPECT_EQ(chainElements(head).size(), 12u);
    EXPECT_THROW(pool.allocateChain(1, kNextOffset, taken), std::bad_alloc);
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
    pool.freeChain(head, kNextOffset);
    EXPECT_EQ(pool.blockCount(), 1u);
}

TEST(RegularAllocatorTest, ThreadsShareThePoolSafelyWithChains) {
    RegularAllocator pool(32, 16, 256);
    auto churn = [&pool](std::uint64_t seed) {
        for (int round = 0; round < 200; ++round) {
            std::size_t taken = 0;
            // Lengths from 1 to 70 vary with seed and round, so chains cross block boundaries.
            void* head = pool.allocateChain(1 + (seed + round) % 70, kNextOffset, taken);
            for (Linked* e : chainElements(head))
                e->payload[0] = seed;
            void* single = pool.allocate();
            for (Linked* e : chainElements(head))
                ASSERT_EQ(e->payload[0], seed);
            pool.freeChain(head, kNextOffset);
            pool.free(single);
        }
    };
    std::vector<std::thread> threads;
    for (std::uint64_t t = 0; t < 4; ++t)
        threads.emplace_back(churn, t);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(pool.blockCount(), 1u);
}

TEST(RegularAllocatorTest, RunIsABlockOfItsOwnInAddressOrder) {
    RegularAllocator pool(32, 4, 64);
    void* single = pool.allocate();
    // The run of 10 gets a block of exactly 10 slots, 456 bytes, laid out in address order.
    void* head = pool.allocateRun(10, kNextOffset);
    const auto elements = chainElements(head);
    ASSERT_EQ(elements.size(), 10u);
    for (std::size_t i = 1; i < elements.size(); ++i)
        EXPECT_EQ(reinterpret_cast<char*>(elements[i]) - reinterpret_cast<char*>(elements[i - 1]),
                  40);
    EXPECT_EQ(pool.blockCount(), 2u);
    EXPECT_EQ(pool.totalBytes(), blockBytes(4) + blockBytes(10));
    EXPECT_EQ(pool.nextBlockCount(), 8u); // runs leave the growth alone

    // Its elements go back singly or by the chain; the block goes with the
    // last of them.
    elements[2]->next = elements[4];
    pool.free(elements[3]);
    EXPECT_EQ(pool.blockCount(), 2u);
    pool.freeChain(head, kNextOffset);
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.totalBytes(), blockBytes(4));
    pool.free(single);
}

TEST(RegularAllocatorTest, RunThatDoesNotFitIsRefusedWithoutChange) {
    BudgetAllocator pool(blockBytes(4) + blockBytes(8), 4);
    void* single = pool.allocate();
    // After the first block, 376 of 592 bytes remain. A 9-slot run needs 416, so it is refused
    // with no new block, while an 8-slot run fits exactly.
    EXPECT_EQ(pool.allocateRun(9, kNextOffset), nullptr);
    EXPECT_EQ(pool.blockCount(), 1u);
    void* run = pool.allocateRun(8, kNextOffset);
    EXPECT_EQ(chainElements(run).size(), 8u);
    pool.freeChain(run, kNextOffset);
    pool.free(single);
    EXPECT_EQ(pool.blockCount(), 1u);
}
