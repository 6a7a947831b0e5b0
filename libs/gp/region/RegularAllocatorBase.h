#pragma once
#include <cstddef>

namespace Lumo::GP::DA::DETAIL {

// Where a pool gets its raw blocks from. A pool subclass may take them from
// somewhere else (tests take them from a budget to run out of memory).
class RegularAllocatorBase {
public:
    // Returns null when the block cannot be had.
    virtual void* allocateRaw(std::size_t bytes) = 0;
    virtual void freeRaw(void* block) = 0;
    virtual ~RegularAllocatorBase() = default;
};

} // namespace Lumo::GP::DA::DETAIL
