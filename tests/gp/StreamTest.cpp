/*
 * Checks Stream, which reads and writes 8-, 16- and 32-bit values through an IStorage in a
 * settable byte order. Order 1 is little-endian and is the default, while orders 2 and 0 both read
 * big-endian. A short read fills the missing bytes with zero and leaves the storage in eError.
 */
#include "gp/Stream.h"
#include "gp/MemoryStorage.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Lumo::GP;

TEST(StreamTest, ByteOrderDecidesHowValuesAreRead) {
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    const struct {
        std::int32_t order;
        std::uint32_t v32;
        std::uint16_t v16;
    } cases[] = {{1, 0x04030201u, 0x0605}, {2, 0x01020304u, 0x0506}, {0, 0x01020304u, 0x0506}};
    // Bytes 01 to 07: a little-endian read32 gives 0x04030201 and a big-endian one gives
    // 0x01020304. The 16-bit read then takes 05 06, and the last byte brings the storage to eEnd.
    for (const auto& c : cases) {
        MemoryStorage m;
        m.attach(bytes, sizeof bytes);
        Stream s(&m);
        s.setByteOrder(c.order);
        EXPECT_EQ(s.read32(), c.v32) << "order " << c.order;
        EXPECT_EQ(s.read16(), c.v16) << "order " << c.order;
        EXPECT_EQ(s.read8(), 0x07);
        EXPECT_EQ(m.state(), IStorage::eEnd);
    }
}

TEST(StreamTest, NewStreamIsLittleEndianAndWritesRoundTrip) {
    MemoryStorage m;
    // An empty owned buffer growing in steps of 8, so each write extends it.
    ASSERT_TRUE(m.create(0, 8, 0));
    Stream s(&m);
    EXPECT_EQ(s.byteOrder(), 1);
    EXPECT_TRUE(s.write32(0xA1B2C3D4));
    s.setByteOrder(2);
    EXPECT_TRUE(s.write16(0x1122));
    EXPECT_TRUE(s.write8(0x33));
    // The first four bytes are little-endian, then 0x1122 is big-endian, then comes the single
    // byte.
    const unsigned char expected[] = {0xD4, 0xC3, 0xB2, 0xA1, 0x11, 0x22, 0x33};
    EXPECT_EQ(0, std::memcmp(m.data(), expected, sizeof expected));
    m.seek(0, IStorage::eFromStart);
    s.setByteOrder(1);
    EXPECT_EQ(s.read32(), 0xA1B2C3D4u);
}

TEST(StreamTest, ShortReadLeavesTheStorageInErrorAndReadsZeroes) {
    const unsigned char bytes[] = {0xAA, 0xBB};
    MemoryStorage m;
    m.attach(bytes, 2);
    Stream s(&m);
    // Only AA and BB exist. Read little-endian they form the low half, and the missing bytes read
    // as zero.
    EXPECT_EQ(s.read32(), 0x0000BBAAu);
    EXPECT_EQ(m.state(), IStorage::eError);
}
