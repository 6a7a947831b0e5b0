#pragma once
// A storage over a byte buffer: either a fixed view of bytes it does not own
// (resource bytes) or an owned buffer that grows on writes past its end, by a
// step (rounded up to a multiple) or by a factor (size × (1 + factor) until it
// fits).
#include "gp/IStorage.h"

namespace Lumo::GP {

class MemoryStorage : public IStorage {
public:
    MemoryStorage() = default;
    ~MemoryStorage() override;
    MemoryStorage(const MemoryStorage&) = delete;
    MemoryStorage& operator=(const MemoryStorage&) = delete;

    // A non-owning, fixed-size view, open for reading.
    void attach(const void* buffer, std::size_t size);
    // A non-owning, fixed-size view with the given open mode.
    void attachWritable(void* buffer, std::size_t size, std::int32_t openMode);
    // An owned buffer of the given size (zero-filled), open for reading and
    // writing, that grows by step or factor.
    bool create(std::size_t size, std::size_t growthStep, float growthFactor);
    void close();

    std::size_t read(void* destination, std::size_t count) override;
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position64() override;
    void seek64(std::int64_t offset, int origin) override;

    const unsigned char* data() const { return m_buffer; }
    std::size_t size() const { return m_size; }

private:
    bool grow(std::size_t needed);
    void advance(std::size_t count);

    bool m_ownsBuffer = false;
    bool m_fixedSize = true;
    unsigned char* m_buffer = nullptr;
    std::size_t m_size = 0;
    std::size_t m_growthStep = 0;
    float m_growthFactor = 0;
    std::size_t m_position = 0;
};

} // namespace Lumo::GP
