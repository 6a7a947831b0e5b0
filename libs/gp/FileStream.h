#pragma once
// A stream over a file on disk. FileStreamBase embeds the file storage and
// may own an auxiliary object (for example a decoder's state tied to the
// file), which is deleted before the file is closed.
#include "gp/FileStorage.h"
#include "gp/Stream.h"

#include <memory>

namespace Lumo::GP {

template <typename Base> class FileStreamBase : public Base {
public:
    struct tAuxiliary {
        virtual ~tAuxiliary() = default;
    };

    FileStreamBase() : Base(&m_file) {}
    ~FileStreamBase() override {
        m_auxiliary.reset();
        m_file.close();
    }

    FileStorage& file() { return m_file; }
    void setAuxiliary(std::unique_ptr<tAuxiliary> auxiliary) { m_auxiliary = std::move(auxiliary); }
    tAuxiliary* auxiliary() const { return m_auxiliary.get(); }

private:
    FileStorage m_file;
    std::unique_ptr<tAuxiliary> m_auxiliary;
};

class FileStream : public FileStreamBase<Stream> {
public:
    // A new stream on the file, or null when it cannot be opened.
    static std::shared_ptr<FileStream> open(const std::string& path, std::int32_t openMode,
                                            int lockKind = FileStorage::eNoLock);
};

} // namespace Lumo::GP
