#pragma once
// A stream over a built-in resource. Streams are shared: a stream and its
// storage live as long as their last holder.
#include "gp/ResourceStorage.h"
#include "gp/Stream.h"

#include <memory>

namespace Lumo::GP {

class ResourceStream : public Stream {
public:
    // Resource types by index, as the resource manager names them.
    // eIcon: a window icon, held as a PNG picture.
    enum eType : int { ePicture = 0, eStylesheet = 1, eFont = 2, eIcon = 3 };
    static const char* typeName(int type);

    ResourceStream() : Stream(&m_resource) {}

    // By numeric name: a new stream, or null when the resource is missing.
    static std::shared_ptr<ResourceStream> open(std::uint16_t number, const char* type,
                                                std::int32_t byteOrder);
    // By string name, with a type index from eType.
    static std::shared_ptr<ResourceStream> open(const char* name, int type);
    // A resource registered at run time under the name alone, or null.
    static std::shared_ptr<ResourceStream> openRegistered(const char* name);

    ResourceStorage& resource() { return m_resource; }

private:
    ResourceStorage m_resource;
};

} // namespace Lumo::GP
