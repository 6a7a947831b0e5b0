/*
 * Tests UserRuntimeDirectory::choose, which takes a candidate runtime directory, a parent folder
 * and a user id. The candidate is used only when it is an absolute path to an existing real
 * directory, owned by that user and closed to group and others. Otherwise choose returns
 * lumo-runtime-<uid> under the parent, making it when absent. That directory is returned only if
 * it passes the same check, and nothing is returned if it fails. isPrivate performs that check.
 */
#include "gp/UserRuntimeDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Lumo::GP::UserRuntimeDirectory;
namespace fs = std::filesystem;

namespace {

class UserRuntimeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so pattern becomes the path of a freshly
        // made, uniquely named directory.
        std::string pattern = (fs::temp_directory_path() / "lumo-runtime-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // remove_all deletes links themselves without following them, so link targets inside root are
    // removed only once, as ordinary folders.
    void TearDown() override { fs::remove_all(root); }

    // A fresh folder in the test's root with the mode.
    std::string folder(const std::string& name, mode_t mode) {
        const std::string path = (root / name).string();
        // Making the folder with 0700 and then calling chmod gives the exact mode, whatever the
        // umask would have removed.
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    fs::path root;
};

} // namespace

TEST_F(UserRuntimeDirectoryTest, TheRuntimeDirectoryIsUsedOnlyWhenItIsTheUsersAndPrivate) {
    const uid_t me = getuid();
    const std::string privateDir = folder("private", 0700);
    const std::string open = folder("open", 0755);
    const std::string groupReadable = folder("group", 0750);
    const std::string link = (root / "link").string();
    const std::string missing = (root / "missing").string();
    // The link leads to a private directory, yet the expected result rejects it, so choose must
    // judge the link itself.
    fs::create_directory_symlink(privateDir, link);

    const struct {
        const char* name;
        const char* runtime;
        uid_t user;
        bool used;
    } cases[] = {
        {"private", privateDir.c_str(), me, true},
        {"readable by all", open.c_str(), me, false},
        {"readable by the group", groupReadable.c_str(), me, false},
        {"a link to a private one", link.c_str(), me, false},
        {"relative", "private", me, false},
        {"missing", missing.c_str(), me, false},
        {"unset", nullptr, me, false},
        {"another user's", privateDir.c_str(), me + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own parent, so a directory made in one case cannot be found by the
        // next.
        const fs::path parent = root / (std::string("own-") + c.name);
        fs::create_directory(parent);
        const auto chosen = UserRuntimeDirectory::choose(c.runtime, parent.string(), c.user);
        const std::string own = (parent / ("lumo-runtime-" + std::to_string(c.user))).string();
        if (c.used) {
            EXPECT_EQ(chosen, std::optional<std::string>(c.runtime));
        } else if (c.user == me) {
            EXPECT_EQ(chosen, std::optional<std::string>(own)) << "the program's own";
            EXPECT_TRUE(UserRuntimeDirectory::isPrivate(own, me));
        } else {
            // For me + 1, a directory made by this process belongs to the current user and fails
            // the ownership check, so nothing is chosen.
            EXPECT_FALSE(chosen) << "the own directory made here is not that user's";
        }
    }
}

TEST_F(UserRuntimeDirectoryTest, TheProgramsOwnDirectoryIsPrivateOrNotUsed) {
    const uid_t me = getuid();
    const std::string name = "lumo-runtime-" + std::to_string(me);

    // Made under a strict umask: the mode is set after the making.
    const fs::path strict = root / "strict";
    fs::create_directory(strict);
    // Umask 0277 strips owner write and execute at creation, so the private result shows that
    // choose sets the mode after making the directory.
    const mode_t previous = umask(0277);
    const auto made = UserRuntimeDirectory::choose(nullptr, strict.string(), me);
    umask(previous);
    EXPECT_EQ(made, std::optional<std::string>((strict / name).string()));
    EXPECT_TRUE(UserRuntimeDirectory::isPrivate((strict / name).string(), me));

    // Found readable by others, or as a link to a private directory: not
    // used, and not repaired.
    const fs::path open = root / "open";
    fs::create_directory(open);
    const std::string openOwn = folder("open/" + name, 0755);
    EXPECT_FALSE(UserRuntimeDirectory::choose(nullptr, open.string(), me));
    // The mode is still 0755: choose refuses the directory and does not tighten it.
    EXPECT_EQ(fs::status(openOwn).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);

    const fs::path linked = root / "linked";
    fs::create_directory(linked);
    // The expected name is a link to a private directory, and the link is refused just as a
    // candidate link is.
    fs::create_directory_symlink(folder("target", 0700), linked / name);
    EXPECT_FALSE(UserRuntimeDirectory::choose(nullptr, linked.string(), me));

    // A file of that name.
    const fs::path file = root / "file";
    fs::create_directory(file);
    // A regular file of the expected name is not a directory, so nothing is chosen.
    std::ofstream(file / name) << "x";
    EXPECT_FALSE(UserRuntimeDirectory::choose(nullptr, file.string(), me));
}
