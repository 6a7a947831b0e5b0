#include "update/ControllerLock.h"

#include "support/PrivateRuntimeDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lumo;
namespace fs = std::filesystem;

namespace {

class ControllerLockTest : public ::testing::Test {
protected:
    // The locks in a folder of the test's own (VQ4_LOCK_DIR).
    Testing::PrivateRuntimeDirectory folder;

    std::string pathOf(const std::string& key) const {
        return folder.path() + "/" + ControllerLock::fileName(key);
    }
    static std::string text(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// VQ4_LOCK_DIR for as long as the object lives.
class LockFolder {
public:
    explicit LockFolder(const std::string& path) {
        if (const char* old = std::getenv(ControllerLock::kFolderVariable))
            m_old = old;
        ::setenv(ControllerLock::kFolderVariable, path.c_str(), 1);
    }
    ~LockFolder() { ::setenv(ControllerLock::kFolderVariable, m_old.c_str(), 1); }

private:
    std::string m_old;
};

} // namespace

// A second holder, in this process as in another, is refused and learns the
// first one's process id from the file, which every user may read and
// write; the lock is free again once its holder lets go, and its file gone.
TEST_F(ControllerLockTest, OneHolderPerKeyUntilItLetsGo) {
    auto first = ControllerLock::take("VQ4-A");
    ASSERT_EQ(first.outcome, ControllerLock::eTaken) << first.why;
    ASSERT_TRUE(first.lock);
    const std::string file = pathOf("VQ4-A");
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(text(file), std::to_string(getpid()) + "\n");

    auto second = ControllerLock::take("VQ4-A");
    EXPECT_EQ(second.outcome, ControllerLock::eHeld);
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.holder, long(getpid()));

    auto other = ControllerLock::take("VQ4-B");
    EXPECT_EQ(other.outcome, ControllerLock::eTaken) << "another controller is free";

    first.lock.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    auto again = ControllerLock::take("VQ4-A");
    EXPECT_EQ(again.outcome, ControllerLock::eTaken) << again.why;
}

// A file left by a holder that died is locked again, and names its new
// holder.
TEST_F(ControllerLockTest, AFileLeftBehindIsTakenAgain) {
    const std::string file = pathOf("VQ4-A");
    std::ofstream(file) << "999999999\n";
    auto taken = ControllerLock::take("VQ4-A");
    ASSERT_EQ(taken.outcome, ControllerLock::eTaken) << taken.why;
    EXPECT_EQ(text(file), std::to_string(getpid()) + "\n");
}

// A serial number comes from the device: whatever its length and bytes,
// the name stays short, inside the folder, readable where it can, and
// different for serial numbers that differ anywhere. The name does not
// depend on the build: programs of different builds share the locks.
TEST_F(ControllerLockTest, FileNamesAreBoundedSafeAndDistinct) {
    EXPECT_EQ(ControllerLock::fileName("VQ4-0001234"),
              "vq4-controller-VQ4-0001234-fde00f774d3edac40f61bb18034e731a.lock");
    const std::string longSerial(300, 'S');
    const std::pair<std::string, std::string> cases[] = {
        {"../../etc/x", "vq4-controller-%2E%2E%2F%2E%2E%2Fetc%2Fx-"},
        {"a b%", "vq4-controller-a%20b%25-"},
        {"\x1b\xff", "vq4-controller-%1B%FF-"},
        {"", "vq4-controller--"},
        {std::string(80, '7'), "vq4-controller-" + std::string(32, '7') + "-"},
        {longSerial, "vq4-controller-" + std::string(32, 'S') + "-"},
        // An escape that would be cut in half is left out.
        {std::string(31, 'x') + "/", "vq4-controller-" + std::string(31, 'x') + "-"},
    };
    for (const auto& [serial, start] : cases) {
        const std::string name = ControllerLock::fileName(serial);
        EXPECT_EQ(name.rfind(start, 0), 0u) << name;
        EXPECT_EQ(name.size(), start.size() + 32 + 5) << name;
        EXPECT_LE(name.size(), 85u);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_%."),
                  std::string::npos)
            << name;
    }
    EXPECT_NE(ControllerLock::fileName(longSerial), ControllerLock::fileName(longSerial + "T"));
    EXPECT_NE(ControllerLock::fileName(std::string(80, '7')),
              ControllerLock::fileName(std::string(79, '7') + "8"));
}

// Serial numbers of 80 and 300 characters take their locks like short ones.
TEST_F(ControllerLockTest, LongSerialNumbersTakeLocks) {
    for (std::size_t length : {80u, 300u}) {
        const std::string serial(length, 'L');
        auto first = ControllerLock::take(serial);
        ASSERT_EQ(first.outcome, ControllerLock::eTaken) << length << ": " << first.why;
        auto second = ControllerLock::take(serial);
        EXPECT_EQ(second.outcome, ControllerLock::eHeld) << length;
    }
}

// Where no lock can be had that would exclude every other updater, there
// is none, and why says what stands in the way; nothing at the lock's name
// is followed or changed.
TEST_F(ControllerLockTest, NoLockWhereTheFolderOrTheFileCannotBeUsed) {
    const std::string base = folder.path();
    const std::string lockName = ControllerLock::fileName("VQ4-A");
    const std::string target = base + "/target";
    std::ofstream(target) << "kept\n";
    const struct {
        const char* name;
        std::function<std::string()> prepare; // the folder to use
        std::string says;
    } cases[] = {
        {"no folder", [&] { return base + "/missing"; },
         base + "/missing: No such file or directory"},
        {"a file in the folder's place",
         [&] {
             std::ofstream(base + "/file");
             return base + "/file";
         },
         base + "/file: Not a directory"},
        {"a relative folder", [] { return std::string("locks"); },
         "VQ4_LOCK_DIR is not an absolute path (locks)"},
        {"a folder others may write that is not sticky",
         [&] {
             fs::create_directory(base + "/open");
             ::chmod((base + "/open").c_str(), 0777);
             return base + "/open";
         },
         base + "/open may be written by other users but is not sticky (mode 0777)"},
        {"a symbolic link at the lock's name",
         [&] {
             fs::create_directory(base + "/linked");
             fs::create_symlink(target, base + "/linked/" + lockName);
             return base + "/linked";
         },
         base + "/linked/" + lockName + " is a symbolic link, not a lock file"},
        {"a dangling symbolic link at the lock's name",
         [&] {
             fs::create_directory(base + "/dangling");
             fs::create_symlink(base + "/nowhere", base + "/dangling/" + lockName);
             return base + "/dangling";
         },
         base + "/dangling/" + lockName + " is a symbolic link, not a lock file"},
        {"a pipe at the lock's name",
         [&] {
             fs::create_directory(base + "/piped");
             ::mkfifo((base + "/piped/" + lockName).c_str(), 0666);
             return base + "/piped";
         },
         base + "/piped/" + lockName + " is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LockFolder moved(c.prepare());
        auto attempt = ControllerLock::take("VQ4-A");
        EXPECT_EQ(attempt.outcome, ControllerLock::eUnavailable);
        EXPECT_FALSE(attempt.lock);
        EXPECT_EQ(attempt.why, c.says);
    }
    EXPECT_EQ(text(target), "kept\n");
    EXPECT_FALSE(fs::exists(base + "/nowhere"));
}

namespace {

// Runs what in a child process of another user and returns what it wrote
// to its pipe.
std::string asUser(uid_t user, const std::function<std::string()>& what) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string said = ::setgid(user) == 0 && ::setuid(user) == 0 ? what() : "no setuid";
        if (::write(pipeEnds[1], said.data(), said.size()) < 0)
            _exit(2);
        _exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

} // namespace

// Locks of different users meet in one folder (root's, sticky, writable by
// all, as /run/lock): a file another user left behind is locked and names
// its new holder, whichever user made it, and the other user is refused
// while it is held and told who holds it.
TEST_F(ControllerLockTest, UsersShareTheLocks) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child process as another user";
    const uid_t nobody = 65534;
    char pattern[] = "/tmp/vq4-shared-locks-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string shared = pattern;
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    LockFolder moved(shared);
    const std::string file = shared + "/" + ControllerLock::fileName("VQ4-A");

    // An updater that ends without letting go, as a crash would: its file
    // stays.
    auto crashes = [] {
        auto taken = ControllerLock::take("VQ4-A");
        if (taken.outcome != ControllerLock::eTaken)
            return "not taken: " + taken.why;
        _exit(0);
    };
    EXPECT_EQ(asUser(nobody, crashes), "");
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody);

    auto mine = ControllerLock::take("VQ4-A");
    ASSERT_EQ(mine.outcome, ControllerLock::eTaken) << mine.why;
    EXPECT_EQ(text(file), std::to_string(getpid()) + "\n");
    EXPECT_EQ(asUser(nobody,
                     [] {
                         auto refused = ControllerLock::take("VQ4-A");
                         return refused.outcome == ControllerLock::eHeld
                                    ? "held by " + std::to_string(refused.holder)
                                    : "not held: " + refused.why;
                     }),
              "held by " + std::to_string(getpid()));
    mine.lock.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));

    EXPECT_EQ(asUser(0, crashes), "");
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(asUser(nobody,
                     [&] {
                         auto taken = ControllerLock::take("VQ4-A");
                         if (taken.outcome != ControllerLock::eTaken)
                             return "not taken: " + taken.why;
                         return text(file) == std::to_string(getpid()) + "\n"
                                    ? std::string("taken, its process id written")
                                    : "taken, the file holds " + text(file);
                     }),
              "taken, its process id written");
    std::error_code ignored;
    fs::remove_all(shared, ignored);
}
