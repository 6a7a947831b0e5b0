#include "hl/driver/AbandonedObjects.h"

#include <mutex>
#include <vector>

namespace Lumo::Lhl2 {
namespace {

struct tStore {
    std::mutex lock;
    std::vector<std::shared_ptr<void>> objects;
};

// Never destroyed: the objects must outlive every thread that may still
// complete into them, up to the end of the process.
tStore& store() {
    static tStore* kept = new tStore;
    return *kept;
}

} // namespace

void AbandonedObjects::keepRaw(std::shared_ptr<void> object) {
    std::lock_guard lock(store().lock);
    store().objects.push_back(std::move(object));
}

std::size_t AbandonedObjects::count() {
    std::lock_guard lock(store().lock);
    return store().objects.size();
}

} // namespace Lumo::Lhl2
