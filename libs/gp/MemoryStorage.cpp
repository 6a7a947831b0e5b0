/*
 * Keeps a buffer, its size and a position. Read and write copy bytes at the position and then call
 * advance, which sets the end state once the position reaches the size. A write past the end grows
 * an owned buffer. A fixed view instead stops short and sets the error state. A seek checks the
 * target against the size and sets the state to good or end, so a seek from the start or the end
 * also clears an error.
 */
#include "gp/MemoryStorage.h"

#include <cstring>
#include <new>

namespace Lumo::GP {
namespace {

// Where an owned buffer of size 0 with only a growth factor starts growing.
constexpr std::size_t kFirstFactorSize = 64;

} // namespace

MemoryStorage::~MemoryStorage() {
    close();
}

void MemoryStorage::attach(const void* buffer, std::size_t size) {
    attachWritable(const_cast<void*>(buffer), size, eRead);
}

void MemoryStorage::attachWritable(void* buffer, std::size_t size, std::int32_t openMode) {
    close();
    m_buffer = static_cast<unsigned char*>(buffer);
    m_size = size;
    m_ownsBuffer = false;
    m_fixedSize = true;
    m_position = 0;
    m_openMode = openMode;
    m_state = eGood;
}

bool MemoryStorage::create(std::size_t size, std::size_t growthStep, float growthFactor) {
    close();
    // At least one byte is allocated, so a size of 0 still gives a non-null buffer, and null means
    // only failure. The () zero-fills it.
    m_buffer = new (std::nothrow) unsigned char[size ? size : 1]();
    if (!m_buffer)
        return false;
    m_size = size;
    m_ownsBuffer = true;
    m_fixedSize = false;
    m_growthStep = growthStep;
    m_growthFactor = growthFactor;
    m_position = 0;
    m_openMode = eReadWrite;
    m_state = eGood;
    return true;
}

void MemoryStorage::close() {
    if (m_ownsBuffer)
        delete[] m_buffer;
    m_buffer = nullptr;
    m_ownsBuffer = false;
    m_fixedSize = true;
    m_size = m_position = 0;
    m_openMode = eNoAccess;
    m_state = eNotOpen;
}

void MemoryStorage::advance(std::size_t count) {
    m_position += count;
    // Error and not-open are kept. Example: size 10, position 8, reading 2 moves to 10 and sets
    // end.
    if (m_position >= m_size && m_state != eError && m_state != eNotOpen)
        m_state = eEnd;
}

std::size_t MemoryStorage::read(void* destination, std::size_t count) {
    if (!canTransfer())
        return 0;
    // A request longer than the rest returns the rest and sets error, which advance keeps.
    // Example: size 10, position 8, count 5 gives 2 bytes.
    if (count > m_size - m_position) {
        count = m_size - m_position;
        m_state = eError;
    }
    if (count)
        std::memcpy(destination, m_buffer + m_position, count);
    advance(count);
    return count;
}

bool MemoryStorage::grow(std::size_t needed) {
    if (!m_ownsBuffer || m_fixedSize)
        return false;
    std::size_t newSize = 0;
    if (m_growthStep > 0) {
        // This rounds up to a multiple of the step. Example: needed 100 with step 64 gives 128.
        newSize = (needed + m_growthStep - 1) / m_growthStep * m_growthStep;
    } else if (m_growthFactor > 0) {
        // Example: size 0 with factor 0.5 goes 64, 96, 144 until it is at least needed. A step
        // that truncates to 0 adds 1, so the loop ends.
        newSize = m_size ? m_size : kFirstFactorSize;
        while (newSize < needed) {
            std::size_t step = static_cast<std::size_t>(double(newSize) * m_growthFactor);
            newSize += step ? step : 1;
        }
    } else {
        return false;
    }
    auto* bigger = new (std::nothrow) unsigned char[newSize]();
    if (!bigger)
        return false;
    std::memcpy(bigger, m_buffer, m_position);
    delete[] m_buffer;
    m_buffer = bigger;
    m_size = newSize;
    // Good again, so the write that follows can reach the end state through advance.
    m_state = eGood;
    return true;
}

std::size_t MemoryStorage::write(const void* source, std::size_t count) {
    if (!canTransfer())
        return 0;
    // If growing fails or is not allowed, the write keeps only what fits and leaves the error
    // state.
    if (count > m_size - m_position && !grow(m_position + count)) {
        m_state = eError;
        count = m_size - m_position;
    }
    if (count)
        std::memcpy(m_buffer + m_position, source, count);
    advance(count);
    return count;
}

std::int64_t MemoryStorage::position64() {
    // Returns -1 while closed, as the interface asks.
    return m_state == eNotOpen ? -1 : static_cast<std::int64_t>(m_position);
}

void MemoryStorage::seek64(std::int64_t offset, int origin) {
    if (m_state == eNotOpen)
        return;
    std::int64_t target;
    switch (origin) {
    case eFromStart:
        target = offset;
        break;
    case eFromCurrent:
        // A relative seek is refused in the error state, while seeks from the start or the end
        // still work.
        if (!canTransfer())
            return;
        target = static_cast<std::int64_t>(m_position) + offset;
        break;
    case eFromEnd:
        target = static_cast<std::int64_t>(m_size) + offset;
        break;
    default:
        return;
    }
    // A target equal to the size is allowed and gives the end state. Beyond it, or below 0, the
    // position stays and the state becomes error.
    if (target < 0 || static_cast<std::uint64_t>(target) > m_size) {
        m_state = eError;
        return;
    }
    m_position = static_cast<std::size_t>(target);
    m_state = m_position == m_size ? eEnd : eGood;
}

} // namespace Lumo::GP
