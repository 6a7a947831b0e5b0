#pragma once
// A file on disk. Lock kind 0 takes no lock; kind 1 takes a whole-file lock
// that fails at once when another holder has it; kind 2 waits for it. Locks
// are POSIX open-file-description record locks: exclusive (write) when the
// file is open for writing, shared (read) when it is open only for reading.
#include "gp/IStorage.h"

#include <cstdio>
#include <string>

namespace Lumo::GP {

class FileStorage : public IStorage {
public:
    enum eLock : int { eNoLock = 0, eLockOrFail = 1, eLockAndWait = 2 };

    FileStorage() = default;
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    // Mode 1 reads an existing file; 2 creates or truncates; 3 reads and
    // writes an existing file or creates a missing one.
    bool open(const std::string& path, std::int32_t openMode, int lockKind);
    void close();

    std::size_t read(void* destination, std::size_t count) override;
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position64() override;
    void seek64(std::int64_t offset, int origin) override;

    const std::string& path() const { return m_path; }
    std::uint64_t sizeAtOpen() const { return m_sizeAtOpen; }
    bool isLocked() const { return m_locked; }

private:
    bool openFile(const std::string& path, std::int32_t openMode);
    bool lock(int lockKind);
    void switchDirection(bool writing);

    std::string m_path;
    std::FILE* m_file = nullptr;
    std::uint64_t m_sizeAtOpen = 0;
    std::uint64_t m_size = 0; // grows with writes past the end
    bool m_locked = false;
    bool m_lastWasWrite = false;
};

} // namespace Lumo::GP
