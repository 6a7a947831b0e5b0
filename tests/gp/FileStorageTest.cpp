/*
 * Checks file storage: the state machine of read results and seeks, the open modes (read, write
 * with truncation, read-write with creation), and lock kind eLockOrFail. That lock kind refuses an
 * open at once while another process holds the file, and it leaves the file untouched when it
 * refuses. Each test works in a temporary directory named after the process id. Another process
 * holds the lock through a forked child that talks to the test over two pipes.
 */
#include "gp/FileStorage.h"
#include "gp/FileStream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lumo::GP;
using S = IStorage;
namespace fs = std::filesystem;

namespace {

class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time apart.
        dir = fs::temp_directory_path() / ("lumo-fs-" + std::to_string(getpid()));
        fs::create_directories(dir);
        path = (dir / "data.bin").string();
        // Each test starts from this 10-byte file.
        std::ofstream(path, std::ios::binary) << "0123456789";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string contents() {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
    std::string path;
};

// Runs a child process that holds a lock-kind-1 open of the file until told
// to let go.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        EXPECT_EQ(pipe(m_ready), 0);
        EXPECT_EQ(pipe(m_release), 0);
        // The child takes the lock and reports 'y' or 'n' on m_ready, then blocks on m_release
        // until the destructor writes to it.
        m_child = fork();
        if (m_child == 0) {
            FileStorage held;
            char ok = held.open(path, S::eReadWrite, FileStorage::eLockOrFail) ? 'y' : 'n';
            (void)!write(m_ready[1], &ok, 1);
            char c;
            (void)!read(m_release[0], &c, 1);
            // _exit leaves the child without running exit handlers or static destructors that
            // belong to the parent's test state.
            _exit(0);
        }
        char ok = 0;
        // Waiting for the child's report means the lock is held before the constructor returns.
        EXPECT_EQ(read(m_ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
    }
    ~LockHolder() {
        char c = 'x';
        (void)!write(m_release[1], &c, 1);
        int status = 0;
        // Waiting for the child means it has exited, and so let go of its lock, before the test
        // opens the file again.
        waitpid(m_child, &status, 0);
        for (int fd : {m_ready[0], m_ready[1], m_release[0], m_release[1]})
            close(fd);
    }

private:
    int m_ready[2];
    int m_release[2];
    pid_t m_child;
};

} // namespace

TEST_F(FileStorageTest, ReadingSetsEndAtTheLastByteAndErrorOnAShortRead) {
    FileStorage f;
    ASSERT_TRUE(f.open(path, S::eRead, FileStorage::eNoLock));
    EXPECT_EQ(f.sizeAtOpen(), 10u);
    char buf[16];
    EXPECT_EQ(f.read(buf, 4), 4u);
    EXPECT_EQ(f.state(), S::eGood);
    // A read that ends exactly on the last byte (4 + 6 = 10) gives eEnd. Only a read that comes up
    // short gives eError.
    EXPECT_EQ(f.read(buf, 6), 6u);
    EXPECT_EQ(f.state(), S::eEnd);
    EXPECT_EQ(f.read(buf, 1), 0u);
    EXPECT_EQ(f.state(), S::eError);
    f.seek(1, S::eFromCurrent);
    EXPECT_EQ(f.state(), S::eError) << "relative seek ignored in the error state";
    // A seek from the end leaves the error state: 10 − 2 puts the position at 8.
    f.seek(-2, S::eFromEnd);
    EXPECT_EQ(f.state(), S::eGood);
    EXPECT_EQ(f.position(), 8);
    // Origin 5 is not one of the known origins, so the position stays at 8.
    f.seek(0, 5);
    EXPECT_EQ(f.position(), 8) << "unknown origin does nothing";
    f.close();
    EXPECT_EQ(f.state(), S::eNotOpen);
    EXPECT_EQ(f.path(), "");
}

TEST_F(FileStorageTest, OpenModes) {
    FileStorage f;
    EXPECT_FALSE(f.open(dir.string(), S::eRead, 0)) << "a directory cannot be read";
    EXPECT_EQ(f.state(), S::eError);
    EXPECT_FALSE(f.open((dir / "missing").string(), S::eRead, 0));
    // Mode 4 is not an accepted mode, so the open fails.
    EXPECT_FALSE(f.open(path, 4, 0));

    // Read-write opening keeps the existing bytes. After appending "AB" the file has 12 bytes, and
    // a seek of -3 from the end lands on index 9, the '9'.
    ASSERT_TRUE(f.open(path, S::eReadWrite, 0));
    f.seek(0, S::eFromEnd);
    EXPECT_EQ(f.write("AB", 2), 2u);
    char c;
    f.seek(-3, S::eFromEnd);
    EXPECT_EQ(f.read(&c, 1), 1u);
    EXPECT_EQ(c, '9');
    f.close();
    EXPECT_EQ(contents(), "0123456789AB");

    // Write-only opening truncates, so only "new" remains.
    ASSERT_TRUE(f.open(path, S::eWrite, 0));
    EXPECT_EQ(f.write("new", 3), 3u);
    f.close();
    EXPECT_EQ(contents(), "new");

    std::string created = (dir / "created.bin").string();
    // Read-write opening creates a missing file, which then has a size of 0 at open.
    ASSERT_TRUE(f.open(created, S::eReadWrite, 0));
    EXPECT_EQ(f.sizeAtOpen(), 0u);
}

TEST_F(FileStorageTest, LockKindOneFailsAtOnceWhileAnotherProcessHoldsTheLock) {
    {
        LockHolder holder(path);
        FileStorage f;
        EXPECT_FALSE(f.open(path, S::eReadWrite, FileStorage::eLockOrFail));
        EXPECT_EQ(f.state(), S::eError);
        // The truncating write mode must also be refused, and the file must keep its 10 bytes.
        EXPECT_FALSE(f.open(path, S::eWrite, FileStorage::eLockOrFail));
        EXPECT_EQ(contents(), "0123456789") << "a refused open must not truncate";
        EXPECT_TRUE(f.open(path, S::eRead, FileStorage::eNoLock)) << "kind 0 takes no lock";
    }
    // The holder's scope has ended and the child has exited, so the same lock kind now succeeds.
    FileStorage f;
    EXPECT_TRUE(f.open(path, S::eReadWrite, FileStorage::eLockOrFail));
    EXPECT_TRUE(f.isLocked());
}

TEST_F(FileStorageTest, FileStreamReadsTypedValues) {
    std::ofstream(path, std::ios::binary).write("\x01\x02\x03\x04", 4);
    auto stream = FileStream::open(path, S::eRead);
    ASSERT_TRUE(stream);
    // With byte order 2, the first byte read becomes the most significant one.
    stream->setByteOrder(2);
    EXPECT_EQ(stream->read32(), 0x01020304u);
    EXPECT_FALSE(FileStream::open((dir / "missing").string(), S::eRead));
}
