#pragma once
// One I/O control request between the channel and a driver, the counterpart
// of an overlapped request: the issuer fills in the code and buffers, the
// driver completes it (at once or later) with an error code and the number of
// bytes it returned, and the issuer waits on its completion event.
#include "gp/WaitEvent.h"

#include <cstdint>

namespace Lumo::Lhl2 {

class IoRequest {
public:
    std::uint32_t code = 0;
    const void* input = nullptr;
    std::uint32_t inputSize = 0;
    void* output = nullptr;
    std::uint32_t outputSize = 0;

    // Prepares the request for a new submission (clears the event).
    void reset();
    // Driver side: records the outcome and signals the completion event.
    void complete(std::uint32_t error, std::uint32_t bytesReturned);

    const GP::WaitEvent& completion() const { return m_completion; }
    bool isComplete() const { return m_completion.isSet(); }
    std::uint32_t error() const { return m_error; }
    std::uint32_t bytesReturned() const { return m_bytesReturned; }

private:
    std::uint32_t m_error = 0;
    std::uint32_t m_bytesReturned = 0;
    GP::WaitEvent m_completion;
};

} // namespace Lumo::Lhl2
