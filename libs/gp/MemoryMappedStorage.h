#pragma once
// A storage over a memory-mapped view of a file: reads and writes go straight
// to the view (writes do not grow the file). It is open while a view exists.
#include "gp/MemoryStorage.h"

#include <string>

namespace Lumo::GP {

class MemoryMappedStorage : public IStorage {
public:
    MemoryMappedStorage() = default;
    ~MemoryMappedStorage() override;
    MemoryMappedStorage(const MemoryMappedStorage&) = delete;
    MemoryMappedStorage& operator=(const MemoryMappedStorage&) = delete;

    // Maps an existing, non-empty file for reading (mode 1) or for reading
    // and writing (mode 3).
    bool open(const std::string& path, std::int32_t openMode);
    void close();

    bool isOpen() const override { return m_view != nullptr; }
    std::size_t read(void* destination, std::size_t count) override;
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position64() override;
    void seek64(std::int64_t offset, int origin) override;

private:
    void syncState() { m_state = m_inner.state(); }

    void* m_view = nullptr;
    std::size_t m_length = 0;
    MemoryStorage m_inner;
};

} // namespace Lumo::GP
