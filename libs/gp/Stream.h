#pragma once
// Typed reads and writes of 8-, 16- and 32-bit values over a storage, in a
// chosen byte order (1 = little-endian, any other value = big-endian). A
// stream keeps no state of its own: after a short read the storage's state
// says so (and the missing bytes read as zero).
#include "gp/IStorage.h"

#include <cstdint>

namespace Lumo::GP {

class Stream {
public:
    static constexpr std::int32_t kLittleEndian = 1;
    static constexpr std::int32_t kBigEndian = 2;

    explicit Stream(IStorage* storage = nullptr) : m_storage(storage) {}
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    IStorage* storage() const { return m_storage; }
    std::int32_t byteOrder() const { return m_byteOrder; }
    void setByteOrder(std::int32_t order) { m_byteOrder = order; }

    std::uint8_t read8();
    std::uint16_t read16();
    std::uint32_t read32();
    bool write8(std::uint8_t value);
    bool write16(std::uint16_t value);
    bool write32(std::uint32_t value);

    // Raw bytes, for decoders.
    std::size_t read(void* destination, std::size_t count);

protected:
    void setStorage(IStorage* storage) { m_storage = storage; }

private:
    bool readExact(void* destination, std::size_t count);
    bool writeExact(const void* source, std::size_t count);
    bool swaps() const { return m_byteOrder != kLittleEndian; }

    IStorage* m_storage;
    std::int32_t m_byteOrder = kLittleEndian;
};

} // namespace Lumo::GP
