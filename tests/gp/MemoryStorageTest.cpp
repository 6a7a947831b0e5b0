/*
 * Covers MemoryStorage, an IStorage over a byte buffer. The buffer is either attached (read-only
 * or writable, fixed size) or created and owned, growing by a step or by a factor. The state is
 * eGood, becomes eEnd when the position reaches the size, becomes eError after a transfer or seek
 * out of range, and is eNotOpen before any buffer exists. Relative seeks do nothing in eError,
 * while an absolute seek within range recovers.
 */
#include "gp/MemoryStorage.h"

#include <gtest/gtest.h>
#include <string>

using namespace Lumo::GP;
using S = IStorage;

namespace {
// Ten digits; the terminator is never part of the storage, since every attach passes length 10.
const char kBytes[] = "0123456789";
}

TEST(MemoryStorageTest, ReadingToTheEndThenPastIt) {
    MemoryStorage m;
    m.attach(kBytes, 10);
    char buf[16] = {};
    EXPECT_EQ(m.read(buf, 9), 9u);
    EXPECT_EQ(m.state(), S::eGood);
    EXPECT_EQ(m.read(buf, 1), 1u);
    EXPECT_EQ(buf[0], '9');
    EXPECT_EQ(m.state(), S::eEnd);
    // Reading at the end copies nothing and turns eEnd into eError, and from then on reads return
    // 0.
    EXPECT_EQ(m.read(buf, 1), 0u);
    EXPECT_EQ(m.state(), S::eError);
    EXPECT_EQ(m.read(buf, 1), 0u) << "no transfer in the error state";
}

TEST(MemoryStorageTest, ShortReadCopiesTheRestAndSetsError) {
    MemoryStorage m;
    m.attach(kBytes, 10);
    m.seek(7, S::eFromStart);
    char buf[8] = {};
    // Only three bytes remain after position 7, so the read copies "789", stops at 10 and reports
    // eError rather than eEnd.
    EXPECT_EQ(m.read(buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(m.state(), S::eError);
    EXPECT_EQ(m.position(), 10);
}

TEST(MemoryStorageTest, SeekTable) {
    const struct {
        std::int64_t start;
        std::int64_t offset;
        int origin;
        std::int64_t position;
        std::int32_t state;
    } cases[] = {
        {3, 0, S::eFromEnd, 10, S::eEnd},
        {3, -4, S::eFromEnd, 6, S::eGood},
        {3, 11, S::eFromStart, 3, S::eError},
        {3, -1, S::eFromStart, 3, S::eError},
        {3, 4, S::eFromCurrent, 7, S::eGood},
        {3, 8, S::eFromCurrent, 3, S::eError},
        {3, 1, 7, 3, S::eGood},
        {3, 10, S::eFromStart, 10, S::eEnd},
    };
    // Each row starts at position 3 and applies one seek. A target outside 0..10 leaves the
    // position at 3 and sets eError, and landing exactly on 10 gives eEnd. Origin 7 matches none
    // of the three origins and changes nothing. Example: 3 plus 8 from the current position is 11,
    // past the end, so the position stays 3.
    for (const auto& c : cases) {
        MemoryStorage m;
        m.attach(kBytes, 10);
        m.seek64(c.start, S::eFromStart);
        m.seek64(c.offset, c.origin);
        EXPECT_EQ(m.position64(), c.position) << c.offset << " origin " << c.origin;
        EXPECT_EQ(m.state(), c.state) << c.offset << " origin " << c.origin;
    }
}

TEST(MemoryStorageTest, RelativeSeekIsIgnoredInTheErrorStateButAbsoluteRecovers) {
    MemoryStorage m;
    m.attach(kBytes, 10);
    m.seek(20, S::eFromStart);
    ASSERT_EQ(m.state(), S::eError);
    // The relative seek in eError is ignored, so the position stays at the 0 it had before the
    // failed seek.
    m.seek(1, S::eFromCurrent);
    EXPECT_EQ(m.position(), 0);
    EXPECT_EQ(m.state(), S::eError);
    m.seek(2, S::eFromStart);
    EXPECT_EQ(m.state(), S::eGood);
    EXPECT_EQ(m.position(), 2);
}

TEST(MemoryStorageTest, FixedViewRefusesToGrowAndWritesUpToItsEnd) {
    char buf[4] = {};
    MemoryStorage m;
    m.attachWritable(buf, 4, S::eReadWrite);
    m.seek(2, S::eFromStart);
    // From position 2 only two of the four bytes are free, so "ab" is written, "c" is dropped and
    // the state becomes eError.
    EXPECT_EQ(m.write("abc", 3), 2u);
    EXPECT_EQ(std::string(buf + 2, 2), "ab");
    EXPECT_EQ(m.state(), S::eError);
}

TEST(MemoryStorageTest, GrowthByStepRoundsUpToAMultiple) {
    MemoryStorage m;
    // create(4, 16, 0) starts with four bytes and grows in steps of 16. Writing 10 bytes at
    // position 3 needs 13, which rounds up to a size of 16.
    ASSERT_TRUE(m.create(4, 16, 0));
    m.seek(3, S::eFromStart);
    EXPECT_EQ(m.write("0123456789", 10), 10u);
    EXPECT_EQ(m.size(), 16u);
    EXPECT_EQ(m.position(), 13);
    EXPECT_EQ(m.state(), S::eGood);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data()) + 3, 10), "0123456789");
}

TEST(MemoryStorageTest, GrowthByFactorMultipliesUntilItFits) {
    MemoryStorage m;
    ASSERT_TRUE(m.create(10, 0, 0.5f));
    m.seek(0, S::eFromEnd);
    std::string data(13, 'x'); // needs 23: 10 -> 15 -> 22 -> 33
    EXPECT_EQ(m.write(data.data(), data.size()), 13u);
    EXPECT_EQ(m.size(), 33u);
    MemoryStorage empty;
    // Starting from size 0 with factor 1, the write must still fit. Only a lower bound on the
    // resulting size is checked.
    ASSERT_TRUE(empty.create(0, 0, 1.0f));
    EXPECT_EQ(empty.write(data.data(), data.size()), 13u);
    EXPECT_GE(empty.size(), 13u);
}

TEST(MemoryStorageTest, OwnedBufferWithoutStepOrFactorCannotGrow) {
    MemoryStorage m;
    // With no step and no factor the two-byte owned buffer is fixed, so a three-byte write stops
    // after two bytes with eError, just as an attached buffer does.
    ASSERT_TRUE(m.create(2, 0, 0));
    EXPECT_EQ(m.write("abc", 3), 2u);
    EXPECT_EQ(m.state(), S::eError);
}

TEST(MemoryStorageTest, ClosedStorageHasNoPositionAndIgnoresSeeks) {
    MemoryStorage m;
    EXPECT_FALSE(m.isOpen());
    // Before attach or create, position64 reports -1 and a seek leaves the state at eNotOpen.
    EXPECT_EQ(m.position64(), -1);
    m.seek(0, S::eFromStart);
    EXPECT_EQ(m.state(), S::eNotOpen);
}
