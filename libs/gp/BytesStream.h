#pragma once
// A read stream over bytes it owns: a file read whole into memory, handed on
// as a stream once nothing can change it any more.
#include "gp/MemoryStorage.h"
#include "gp/Stream.h"

#include <vector>

namespace Lumo::GP {

class BytesStream : public Stream {
public:
    explicit BytesStream(std::vector<unsigned char> bytes);

    MemoryStorage& memory() { return m_memory; }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
    MemoryStorage m_memory;
};

} // namespace Lumo::GP
