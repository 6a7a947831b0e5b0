/*
 * Owns its bytes so the memory storage it reads through stays valid.
 */
#include "gp/BytesStream.h"

namespace Lumo::GP {

BytesStream::BytesStream(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {
    m_memory.attach(m_bytes.data(), m_bytes.size());
    setStorage(&m_memory);
}

} // namespace Lumo::GP
