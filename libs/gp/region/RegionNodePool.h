#pragma once
// The one process-wide pool of 32-byte rectangle nodes that every region
// draws from unless it was given a pool of its own. The widget toolkit's
// start-up takes a use count and its shutdown drops it; when the last count
// is dropped the pool gives back all its blocks, so no region may outlive
// that. The pool object itself stays for the whole process, so a region that
// is used without any count taken still works.
#include "gp/region/RegularAllocator.h"

#include <cstdint>

namespace Lumo::GP {

class RegionNodePool {
public:
    static constexpr std::size_t kNodeSize = 32;
    static constexpr std::uint32_t kInitialBlockCount = 8192;
    static constexpr std::uint32_t kMaximumBlockCount = 6710886;

    static DA::RegularAllocator& shared();
    static void acquire();
    static void release();
    static std::uint32_t useCount();
};

} // namespace Lumo::GP
