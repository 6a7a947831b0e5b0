#pragma once
// A byte source or sink with a position and a state. Read and write do
// nothing and return 0 unless the state is good or end-of-data.
#include <cstddef>
#include <cstdint>

namespace Lumo::GP {

class IStorage {
public:
    enum eState : std::int32_t { eNotOpen = 0, eGood = 1, eEnd = 2, eError = 3 };
    enum eMode : std::int32_t { eNoAccess = 0, eRead = 1, eWrite = 2, eReadWrite = 3 };
    enum eOrigin : int { eFromStart = 0, eFromCurrent = 1, eFromEnd = 2 };

    virtual ~IStorage() = default;

    virtual bool isOpen() const { return m_state != eNotOpen; }
    virtual std::size_t read(void* destination, std::size_t count) = 0;
    virtual std::size_t write(const void* source, std::size_t count) = 0;
    // The current position, or -1 when not open or not available.
    virtual std::int64_t position64() = 0;
    virtual void seek64(std::int64_t offset, int origin) = 0;

    std::int64_t position() { return position64(); }
    void seek(std::int32_t offset, int origin) { seek64(offset, origin); }

    std::int32_t state() const { return m_state; }
    std::int32_t openMode() const { return m_openMode; }

protected:
    bool canTransfer() const { return m_state == eGood || m_state == eEnd; }

    std::int32_t m_openMode = eNoAccess;
    std::int32_t m_state = eNotOpen;
};

} // namespace Lumo::GP
