/*
 * Checks that interning maps equal text to one shared string object: names built from a literal,
 * from a composed std::string or by default construction compare equal and expose the same str()
 * address. Several threads interning the same texts through InternedNameTable::instance() must
 * receive identical pointers.
 */
#include "lwl/style/InternedNameTable.h"
#include "lwl/style/InternedName.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace Lumo::Lwl;

TEST(InternedNameTableTest, EqualTextsGiveTheSameObject) {
    std::string built = std::string("background") + "-color";
    InternedName a("background-color");
    InternedName b(built);
    EXPECT_EQ(a, b);
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_EQ(a.str(), "background-color");
    EXPECT_FALSE(a == InternedName("foreground-color"));
}

TEST(InternedNameTableTest, TheEmptyNameIsInternedToo) {
    InternedName none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, InternedName(""));
    EXPECT_EQ(none, InternedName(std::string()));
}

TEST(InternedNameTableTest, ConcurrentInterningAgreesOnOneObjectPerText) {
    constexpr int kThreads = 4;
    constexpr int kNames = 500;
    std::vector<std::vector<const std::string*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kNames; ++i)
                seen[t].push_back(
                    InternedNameTable::instance().intern("concurrent-" + std::to_string(i)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Pointers are compared, not text, so equal vectors mean each index got the same object in
    // every thread; a table that made a second entry under concurrent calls would fail here.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(*seen[0][42], "concurrent-42");
}
