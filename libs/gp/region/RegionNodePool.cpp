#include "gp/region/RegionNodePool.h"

#include <mutex>

namespace Lumo::GP {

namespace {

std::mutex g_countLock;
std::uint32_t g_useCount = 0;

} // namespace

DA::RegularAllocator& RegionNodePool::shared() {
    // Never destroyed: regions held by static objects may still return their
    // nodes while the process ends.
    static auto* pool = new DA::RegularAllocator(kNodeSize, kInitialBlockCount, kMaximumBlockCount);
    return *pool;
}

void RegionNodePool::acquire() {
    std::lock_guard lock(g_countLock);
    shared();
    ++g_useCount;
}

void RegionNodePool::release() {
    std::lock_guard lock(g_countLock);
    if (g_useCount == 0)
        return;
    if (--g_useCount == 0)
        shared().releaseAll();
}

std::uint32_t RegionNodePool::useCount() {
    std::lock_guard lock(g_countLock);
    return g_useCount;
}

} // namespace Lumo::GP
