/*
 * Checks that a FontRegistry stores font files under a key and hands out render caches shared by
 * fonts with the same file, pixel size and hinting flag. A Font built from a FontDescription that
 * points at a registry takes its cache from that registry. A null registry pointer sends it to the
 * process-wide registry instead. The tests check which fonts share a cache, that a cache lives
 * only while a font holds it, that files are keyed by exact name, and that unknown or unreadable
 * data gives no cache.
 */
#include "uia/font/FontRegistry.h"

#include "gp/BuiltinResources.h"
#include "support/PictureTestSupport.h"
#include "uia/font/Font.h"

#include <gtest/gtest.h>

using namespace Lumo;
using namespace Lumo::UIA;
using Lumo::UIA::Testing::BytesStream;

namespace {

// Copies built-in resource number 1 of this type into a vector. If the resource is missing, the
// EXPECT fails the test and callers still get an empty vector to wrap in a stream.
std::vector<unsigned char> regularFontBytes() {
    const auto bytes = GP::BuiltinResources::find("TTFd", std::uint16_t(1));
    EXPECT_TRUE(bytes);
    return bytes ? std::vector<unsigned char>(bytes->begin(), bytes->end())
                 : std::vector<unsigned char>();
}

// Empty name, resource number 1, the given size and style, bound to the given registry rather than
// the process one.
FontDescription described(FontRegistry& registry, std::int32_t size, std::uint32_t style = 0) {
    return {"", 1, size, style, &registry};
}

} // namespace

TEST(FontRegistryTest, FontsOfSameFileSizeAndHintingShareOneCache) {
    FontRegistry registry;
    Font a(described(registry, 12)), b(described(registry, 12));
    Font underlined(described(registry, 12, FontDescription::kUnderline));
    Font hinted(described(registry, 12, FontDescription::kHinting));
    Font larger(described(registry, 13));
    ASSERT_TRUE(a.renderCache());
    EXPECT_EQ(a.renderCache(), b.renderCache());
    // Underline does not split the cache. Hinting and size do, as the next two checks show.
    EXPECT_EQ(a.renderCache(), underlined.renderCache());
    EXPECT_NE(a.renderCache(), hinted.renderCache());
    EXPECT_NE(a.renderCache(), larger.renderCache());
    // A glyph rasterised for one font is there for the other.
    a.advance(U'x');
    // One glyph drawn through a is counted in the cache b also holds, so nothing was rasterised
    // twice.
    EXPECT_EQ(b.renderCache()->glyphCount(), 1u);
    // Another scale of one font is the same cache as that size of another.
    Font twentyFour(described(registry, 24));
    // Scale 2 on a 12-pixel font asks for 24 pixels, which is the same key as the 24-pixel font.
    a.setScale(2.0f);
    EXPECT_EQ(a.renderCache(), twentyFour.renderCache());
}

TEST(FontRegistryTest, CacheLivesOnlyWhileSomeFontUsesIt) {
    FontRegistry registry;
    // A weak pointer watches the cache without keeping it alive, so its expiry shows when the last
    // owning font is gone.
    std::weak_ptr<DETAIL::FTRenderCache> watched;
    {
        auto first = std::make_unique<Font>(described(registry, 12));
        watched = first->renderCache();
        first->advance(U'x');
        Font second(described(registry, 12));
        // second is now the only owner, and the cache must survive it.
        first.reset();
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
    // The file stays: a new font gets a fresh cache from it.
    Font again(described(registry, 12));
    ASSERT_TRUE(again.hasFace());
    EXPECT_EQ(again.renderCache()->glyphCount(), 0u);
}

TEST(FontRegistryTest, FileIsKeptUnderItsKeyFromTheFirstFont) {
    FontRegistry registry;
    BytesStream good(regularFontBytes());
    Font first({"skin.ttf", 0, 12, 0, &registry}, &good);
    EXPECT_TRUE(first.hasFace());
    // A later stream for the same name is not read: the stored file serves.
    BytesStream garbage(std::vector<unsigned char>(1000, 0x33));
    Font second({"skin.ttf", 0, 12, 0, &registry}, &garbage);
    EXPECT_TRUE(second.hasFace());
    // A stream position still at 0 proves the registry never read from the second stream.
    EXPECT_EQ(garbage.memory().position64(), 0);
    // Keys are per registry and per name.
    FontRegistry other;
    EXPECT_TRUE(registry.hasFile(std::string("skin.ttf")));
    EXPECT_FALSE(other.hasFile(std::string("skin.ttf")));
    // Names are compared exactly, so a different case is a different key.
    EXPECT_FALSE(registry.hasFile(std::string("SKIN.TTF")));
}

TEST(FontRegistryTest, UnknownKeyOrUnreadableFileGivesNoCache) {
    FontRegistry registry;
    // Number 7 was never registered in this registry, so there is nothing to build a cache from.
    EXPECT_FALSE(registry.renderCache(std::uint32_t(7), 12, false));
    registry.addFile(std::string("bad"), std::vector<unsigned char>(64, 1));
    EXPECT_TRUE(registry.hasFile(std::string("bad")));
    // Bytes that are not a font are still stored under their name; only building the cache from
    // them fails.
    EXPECT_FALSE(registry.renderCache(std::string("bad"), 12, false));
    registry.addFile(std::string("empty"), {});
    // Empty data is not stored at all.
    EXPECT_FALSE(registry.hasFile(std::string("empty")));
}

TEST(FontRegistryTest, FontsWithoutRegistryUseTheProcessOne) {
    Font font({"", 1, 12, 0, nullptr});
    ASSERT_TRUE(font.hasFace());
    // The same key asked of the process registry returns the very cache the font got, and
    // process() always returns one object.
    EXPECT_EQ(FontRegistry::process().renderCache(std::uint32_t(1), 12, false), font.renderCache());
    EXPECT_EQ(&FontRegistry::process(), &FontRegistry::process());
}
