/*
 * Each factory makes a new shared stream whose storage is its own member, then opens the resource
 * in that storage; on failure the stream is dropped and null is returned.
 */
#include "gp/ResourceStream.h"

namespace Lumo::GP {

const char* ResourceStream::typeName(int type) {
    static const char* const kNames[] = {"PICTURE", "STYLESHEET", "TTFd", "ICON"};
    // Indices outside 0 to 3 give a null type name.
    return type >= 0 && type < 4 ? kNames[type] : nullptr;
}

std::shared_ptr<ResourceStream> ResourceStream::open(std::uint16_t number, const char* type,
                                                     std::int32_t byteOrder) {
    auto stream = std::make_shared<ResourceStream>();
    // The byte order is set before opening; the string-named factories leave the stream's default,
    // little-endian.
    stream->setByteOrder(byteOrder);
    if (!stream->m_resource.open(type, number))
        return nullptr;
    return stream;
}

std::shared_ptr<ResourceStream> ResourceStream::open(const char* name, int type) {
    auto stream = std::make_shared<ResourceStream>();
    if (!stream->m_resource.open(typeName(type), name))
        return nullptr;
    return stream;
}

std::shared_ptr<ResourceStream> ResourceStream::openRegistered(const char* name) {
    auto stream = std::make_shared<ResourceStream>();
    if (!stream->m_resource.openRegistered(name))
        return nullptr;
    return stream;
}

} // namespace Lumo::GP
