/*
 * Keeps font bytes per key and hands out render caches, reusing a cache while any font still holds
 * it and opening a new one otherwise.
 */
#include "uia/font/FontRegistry.h"

#include "uia/font/FreeTypeLibrary.h"

namespace Lumo::UIA {

FontRegistry& FontRegistry::process() {
    static FontRegistry registry;
    return registry;
}

FontRegistry::FontRegistry() : m_library(DETAIL::FreeTypeLibrary::create()) {}

FontRegistry::~FontRegistry() = default;

bool FontRegistry::hasFile(const tKey& key) const {
    return m_entries.contains(key);
}

void FontRegistry::addFile(const tKey& key, std::vector<unsigned char> bytes) {
    if (bytes.empty() || hasFile(key))
        return;
    m_entries[key].file = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
}

FontRegistry::tCache FontRegistry::renderCache(const tKey& key, std::int32_t pixelSize,
                                               bool hinting) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return nullptr;
    tEntry& entry = found->second;
    // For example, 16 px with hinting gives slot 33.
    const std::uint64_t request =
        (std::uint64_t(std::uint32_t(pixelSize)) << 1) | (hinting ? 1 : 0);
    std::weak_ptr<DETAIL::FTRenderCache>& slot = entry.caches[request];
    if (tCache live = slot.lock())
        return live;
    // A failed open stores an empty pointer, so the next request for this slot tries again.
    tCache cache = DETAIL::FTRenderCache::open(m_library, entry.file, {pixelSize, hinting});
    slot = cache;
    return cache;
}

} // namespace Lumo::UIA
