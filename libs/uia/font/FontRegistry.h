#pragma once
// Shares font files and rasterised glyphs among fonts. Each font file is
// kept once under its key (a resource number or a name) for the life of the
// registry, with weak references to the render caches made from it per
// (pixel size, hinting): fonts with the same file, size and hinting share
// one cache, and a cache goes when the last font using it goes.
#include "uia/font/FTRenderCache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Lumo::UIA {

class FontRegistry {
public:
    using tKey = std::variant<std::uint32_t, std::string>;
    using tCache = std::shared_ptr<DETAIL::FTRenderCache>;

    // The process's registry, made on first use (thread-safe) and kept until exit.
    static FontRegistry& process();

    FontRegistry();
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    bool hasFile(const tKey& key) const;
    // Stores the bytes under a new key; a key already present keeps its file.
    void addFile(const tKey& key, std::vector<unsigned char> bytes);
    // The live cache for the request, or a new one; null when the key has
    // no file or the face cannot be opened at that size.
    tCache renderCache(const tKey& key, std::int32_t pixelSize, bool hinting);

private:
    struct tEntry {
        std::shared_ptr<const std::vector<unsigned char>> file;
        // (pixel size << 1 | hinting) → cache
        std::unordered_map<std::uint64_t, std::weak_ptr<DETAIL::FTRenderCache>> caches;
    };

    std::shared_ptr<DETAIL::FreeTypeLibrary> m_library;
    std::unordered_map<tKey, tEntry> m_entries;
};

} // namespace Lumo::UIA
