#include "hl/driver/IoRequest.h"

namespace Lumo::Lhl2 {

void IoRequest::reset() {
    m_completion.reset();
    m_error = 0;
    m_bytesReturned = 0;
}

void IoRequest::complete(std::uint32_t error, std::uint32_t bytesReturned) {
    // The event's lock orders these writes before the waiter's reads.
    m_error = error;
    m_bytesReturned = bytesReturned;
    m_completion.set();
}

} // namespace Lumo::Lhl2
