#pragma once
// A block of bytes handed between a data format and a data object, the way
// clipboard data travels between programs: a format writes its byte form
// into a new block, a data object keeps the block, a reader takes a format
// back out of it. Blocks are shared (a reader and the data object that
// offers it hold the same block) and never change size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Lumo::UIA {

class MemoryBlock {
public:
    // Larger requests are refused as if no memory were left.
    static constexpr std::size_t kLargest = std::size_t(1) << 30;

    // A zero-filled block of size bytes, or null when none can be had.
    static std::shared_ptr<MemoryBlock> allocate(std::size_t size);
    // A block holding a copy of the bytes, or null.
    static std::shared_ptr<MemoryBlock> copyOf(const void* bytes, std::size_t size);

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace Lumo::UIA
