/*
 * Maps type names to numbers under a mutex. A new name takes the next counter value: the first
 * name gets 1, the second 2, and a repeated name gets its old number back.
 */
#include "uia/clipboard/DragItem.h"

#include <map>
#include <mutex>

namespace Lumo::UIA {

DragItem::~DragItem() = default;

std::uint32_t DragItem::typeNumber(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::uint32_t> numbers;
    static std::uint32_t counter = 0;
    std::lock_guard guard(lock);
    auto [it, added] = numbers.emplace(name, 0);
    if (added)
        it->second = ++counter;
    return it->second;
}

} // namespace Lumo::UIA
