/*
 * Reads fixed-size values through the storage and swaps their bytes when the chosen order is not
 * the machine's little-endian one; writes swap before storing.
 */
#include "gp/Stream.h"

#include <bit>
#include <cstring>

namespace Lumo::GP {

static_assert(std::endian::native == std::endian::little, "the byte order code assumes it");

std::size_t Stream::read(void* destination, std::size_t count) {
    return m_storage ? m_storage->read(destination, count) : 0;
}

bool Stream::readExact(void* destination, std::size_t count) {
    // Zeroed first, so the bytes a short read misses come out as 0: with one byte 0x12 left,
    // read16 gives 0x0012, or 0x1200 when big-endian.
    std::memset(destination, 0, count);
    return read(destination, count) == count;
}

bool Stream::writeExact(const void* source, std::size_t count) {
    return m_storage && m_storage->write(source, count) == count;
}

std::uint8_t Stream::read8() {
    std::uint8_t v;
    readExact(&v, 1);
    return v;
}

std::uint16_t Stream::read16() {
    std::uint16_t v;
    readExact(&v, 2);
    return swaps() ? __builtin_bswap16(v) : v;
}

std::uint32_t Stream::read32() {
    std::uint32_t v;
    readExact(&v, 4);
    return swaps() ? __builtin_bswap32(v) : v;
}

bool Stream::write8(std::uint8_t value) {
    return writeExact(&value, 1);
}

bool Stream::write16(std::uint16_t value) {
    // Big-endian 0x1234 is swapped to 0x3412, which is stored as the bytes 12 34.
    if (swaps())
        value = __builtin_bswap16(value);
    return writeExact(&value, 2);
}

bool Stream::write32(std::uint32_t value) {
    if (swaps())
        value = __builtin_bswap32(value);
    return writeExact(&value, 4);
}

} // namespace Lumo::GP
