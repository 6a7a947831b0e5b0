#pragma once
// A read-only storage over a built-in resource. Every operation goes to an
// inner memory view of the resource bytes, whose state is copied back after
// each call; writes are refused.
#include "gp/MemoryStorage.h"

#include <memory>

namespace Lumo::GP {

class ResourceStorage : public IStorage {
public:
    ResourceStorage();
    ~ResourceStorage() override;

    // On failure writes "cannot resolve resource: <name>" to stderr.
    bool open(const char* type, std::uint16_t number);
    bool open(const char* type, const char* name);
    // A resource registered under the name alone, whatever its type; false
    // (and nothing written) when there is none.
    bool openRegistered(const char* name);
    void close();

    std::size_t read(void* destination, std::size_t count) override;
    // Writes nothing, returns 0 and sets the error state.
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position64() override;
    void seek64(std::int64_t offset, int origin) override;

    // The whole resource (empty when not open).
    const unsigned char* data() const { return m_inner->data(); }
    std::size_t size() const { return m_inner->size(); }

private:
    bool attach(const unsigned char* begin, std::size_t size);
    void syncState() { m_state = m_inner->state(); }

    std::unique_ptr<MemoryStorage> m_inner;
};

} // namespace Lumo::GP
