/*
 * Makes a stream and opens its embedded file storage, giving null instead of a stream whose open
 * failed.
 */
#include "gp/FileStream.h"

namespace Lumo::GP {

std::shared_ptr<FileStream> FileStream::open(const std::string& path, std::int32_t openMode,
                                             int lockKind) {
    auto stream = std::make_shared<FileStream>();
    if (!stream->file().open(path, openMode, lockKind))
        return nullptr;
    return stream;
}

} // namespace Lumo::GP
