/*
 * Opens a built-in resource by finding its bytes and attaching the inner memory storage to them,
 * so reads, seeks and positions all go to that memory view, and each call copies the inner state
 * into this storage afterwards. Every open closes first, so a failed open leaves the storage
 * closed.
 */
#include "gp/ResourceStorage.h"

#include "gp/BuiltinResources.h"

#include <cstdio>

namespace Lumo::GP {

ResourceStorage::ResourceStorage() : m_inner(std::make_unique<MemoryStorage>()) {}

ResourceStorage::~ResourceStorage() {
    close();
}

// Succeeds when the attached view reads as good or at its end; the mode is read-only whatever the
// bytes.
bool ResourceStorage::attach(const unsigned char* begin, std::size_t size) {
    m_inner->attach(begin, size);
    m_openMode = eRead;
    syncState();
    return m_state == eGood || m_state == eEnd;
}

bool ResourceStorage::open(const char* type, std::uint16_t number) {
    close();
    if (auto bytes = BuiltinResources::find(type, number))
        return attach(bytes->data(), bytes->size());
    // A null type prints as empty text.
    std::fprintf(stderr, "cannot resolve resource: %s %u\n", type ? type : "", unsigned(number));
    return false;
}

bool ResourceStorage::open(const char* type, const char* name) {
    close();
    if (auto bytes = BuiltinResources::find(type, name))
        return attach(bytes->data(), bytes->size());
    std::fprintf(stderr, "cannot resolve resource: %s\n", name ? name : "");
    return false;
}

bool ResourceStorage::openRegistered(const char* name) {
    close();
    if (auto bytes = BuiltinResources::findRegisteredByName(name))
        return attach(bytes->data(), bytes->size());
    return false;
}

void ResourceStorage::close() {
    m_inner->close();
    m_openMode = eNoAccess;
    syncState();
}

std::size_t ResourceStorage::read(void* destination, std::size_t count) {
    std::size_t n = m_inner->read(destination, count);
    syncState();
    return n;
}

std::size_t ResourceStorage::write(const void*, std::size_t) {
    // The inner storage is not called, so this error lasts only until the next call that copies
    // the inner state back.
    m_state = eError;
    return 0;
}

std::int64_t ResourceStorage::position64() {
    std::int64_t at = m_inner->position64();
    syncState();
    return at;
}

void ResourceStorage::seek64(std::int64_t offset, int origin) {
    m_inner->seek64(offset, origin);
    syncState();
}

} // namespace Lumo::GP
