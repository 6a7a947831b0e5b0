/*
 * Checks that SkinFolder opens a skin folder and reads files below its subfolders only when the
 * name stays inside the skin and each file and folder on the way is a plain, unlinked entry that
 * belongs to the user or root and that only its owner may change. Each read returns an outcome of
 * read, missing or refused, with the bytes, the path as asked for and a reason text. The fixture
 * builds a skin inside a temporary folder with one stylesheet, one picture two folders down and
 * one file just outside the skin. The table-driven tests then spoil that layout in one way per
 * case and compare the refusal word for word.
 */
#include "lwl/SkinFolder.h"
#include "support/StyleTestSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lumo::Lwl;
using namespace Lumo::Lwl::Testing;
namespace fs = std::filesystem;

namespace {

// Not the test's user and not root: an owner no skin may have. Only root can
// give a file to another user, so the cases that need one run only as root
// (which is how the tests run in CI).
constexpr uid_t kOtherUser = 65534;

bool runsAsRoot() {
    // An effective user of 0 is root, which the cases that give a file to another user need.
    return ::geteuid() == 0;
}

class SkinFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(skin);
        // The mode is set outright, so the process umask does not decide whether the skin starts
        // closed.
        fs::permissions(skin, fs::perms(0755));
        root.write("skin/stylesheets/Main.txt", std::string("Label { p: 1; }"));
        root.write("skin/pictures/Sub/Deep.png", std::string("picture bytes"));
        root.write("Outside.txt", std::string("outside the skin"));
    }

    // A failed open is recorded with its reason but still returns null, so callers ASSERT before
    // using the folder.
    std::unique_ptr<SkinFolder> open() {
        std::string reason;
        auto folder = SkinFolder::open(skin, reason);
        EXPECT_TRUE(folder) << reason;
        return folder;
    }

    TempFolder root;
    // Declared after root, so root's temporary folder exists when this path is built from it.
    const fs::path skin = root.path() / "skin";
};

TEST_F(SkinFolderTest, FilesAreReadWholeByNamesBelowTheirSubFolder) {
    auto folder = open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path(), skin);
    for (const char* name : {"Sub/Deep.png", "./Sub//Deep.png", "Sub/./Deep.png"}) {
        // A cap of 13 is exactly the length of "picture bytes", so a file at the cap is read.
        SkinFolder::tFile file = folder->read("pictures", name, 13);
        ASSERT_EQ(file.outcome, SkinFolder::eRead) << name << ": " << file.reason;
        EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), "picture bytes") << name;
        // The path reports the name as it was asked for, with its dots and double slashes kept.
        EXPECT_EQ(file.path, skin.string() + "/pictures/" + name);
    }
    // Missing, like a folder where a file is named and a file where a
    // folder is: no refusal, simply not there.
    for (const char* name : {"Absent.png", "Sub", "Sub/Deep.png/More.png"}) {
        SkinFolder::tFile file = folder->read("pictures", name, 1024);
        EXPECT_EQ(file.outcome, SkinFolder::eMissing) << name << ": " << file.reason;
        EXPECT_TRUE(file.bytes.empty()) << name;
    }
    // A subfolder the skin lacks also counts as missing, not refused.
    EXPECT_EQ(folder->read("fonts", "Any.ttf", 1024).outcome, SkinFolder::eMissing);
}

// Each case spoils a fresh copy of the skin in one way; the file is then
// refused for the reason given (the text after the file's own path, where
// the reason names one).
TEST_F(SkinFolderTest, FilesThatBreakARuleAreRefusedWithTheReason) {
    const std::string main = (skin / "stylesheets/Main.txt").string();
    const struct {
        const char* name;
        const char* what; // the file asked for, below "stylesheets"
        std::function<void()> spoil;
        std::string reason;
        // needsRoot defaults to false, and the reason is compared word for word.
        bool needsRoot = false;
    } cases[] = {
        {"a name with ..", "../../Outside.txt", [] {},
         "a name with \"..\" reaches outside the skin"},
        {"a name with .. that stays inside", "../stylesheets/Main.txt", [] {},
         "a name with \"..\" reaches outside the skin"},
        {"an absolute name", "/etc/passwd", [] {}, "an absolute name reaches outside the skin"},
        {"no name", "./", [] {}, "the name names no file"},
        {"a link out of the skin", "Link.txt",
         [&] { fs::create_symlink(root.path() / "Outside.txt", skin / "stylesheets/Link.txt"); },
         "the file " + (skin / "stylesheets/Link.txt").string() + " is a symbolic link"},
        {"a link inside the skin", "Link.txt",
         [&] { fs::create_symlink("Main.txt", skin / "stylesheets/Link.txt"); },
         "the file " + (skin / "stylesheets/Link.txt").string() + " is a symbolic link"},
        {"a linked folder", "Linked/Outside.txt",
         [&] { fs::create_directory_symlink(root.path(), skin / "stylesheets/Linked"); },
         "the folder " + (skin / "stylesheets/Linked").string() + " is a symbolic link"},
        {"a FIFO (the read must not hang)", "Fifo.txt",
         [&] { ASSERT_EQ(::mkfifo((skin / "stylesheets/Fifo.txt").c_str(), 0644), 0); },
         "the file " + (skin / "stylesheets/Fifo.txt").string() + " is a FIFO, not a regular file"},
        {"over the cap", "Main.txt", [] {},
         "it holds 15 bytes, more than the 14 a skin file of its kind may hold"},
        {"a sparse terabyte", "Main.txt",
         [&] { ASSERT_EQ(::truncate(main.c_str(), off_t(1) << 40), 0); },
         "it holds 1099511627776 bytes, more than the 14 a skin file of its kind may hold"},
        {"a file its group may change", "Main.txt", [&] { fs::permissions(main, fs::perms(0664)); },
         "the file " + main + " may be changed by its group or by others (mode 0664)"},
        {"a folder others may change", "Main.txt",
         [&] { fs::permissions(skin / "stylesheets", fs::perms(0777)); },
         "the folder " + (skin / "stylesheets").string() +
             " may be changed by its group or by others (mode 0777)"},
        {"a skin folder opened up after it was taken", "Main.txt",
         [&] { fs::permissions(skin, fs::perms(01777)); },
         "the skin folder may be changed by its group or by others (mode 1777)"},
        {"a file of another user", "Main.txt",
         [&] { ASSERT_EQ(::chown(main.c_str(), kOtherUser, 0), 0); },
         "the file " + main + " belongs to user 65534, neither to you nor to root", true},
        {"a folder of another user", "Main.txt",
         [&] { ASSERT_EQ(::chown((skin / "stylesheets").c_str(), kOtherUser, 0), 0); },
         "the folder " + (skin / "stylesheets").string() +
             " belongs to user 65534, neither to you nor to root",
         true},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !runsAsRoot()) {
            std::printf("skipped without root: %s\n", c.name);
            continue;
        }
        SetUp(); // a fresh skin: the previous case's spoil undone
        auto folder = open();
        ASSERT_TRUE(folder) << c.name;
        // The skin is opened before it is spoiled, so each rule is checked at read time and not
        // only at open.
        c.spoil();
        // The cap of 14 is one byte short of Main.txt, whose text "Label { p: 1; }" holds 15
        // bytes, and far short of the sparse file's 2^40 = 1099511627776 bytes.
        SkinFolder::tFile file = folder->read("stylesheets", c.what, 14);
        EXPECT_EQ(file.outcome, SkinFolder::eRefused) << c.name;
        EXPECT_EQ(file.reason, c.reason) << c.name;
        // Even a refused read reports the path it was asked for.
        EXPECT_EQ(file.path, skin.string() + "/stylesheets/" + c.what) << c.name;
        EXPECT_TRUE(file.bytes.empty()) << c.name;
        // The skin's mode is reset before it is removed, and the next case's SetUp builds it
        // afresh.
        fs::permissions(skin, fs::perms(0755));
        fs::remove_all(skin);
    }
}

// The skin folder itself: it may be reached through a link (the path the
// user named), but it must be a folder of the user or root that only its
// owner may change.
TEST_F(SkinFolderTest, TheFolderItselfMustBeTheUsersAndClosed) {
    // A link is accepted where the skin folder itself is named, unlike the links inside it that
    // the previous test refuses.
    fs::create_directory_symlink(skin, root.path() / "alias");
    std::string reason;
    auto linked = SkinFolder::open(root.path() / "alias", reason);
    ASSERT_TRUE(linked) << reason;
    EXPECT_EQ(linked->read("stylesheets", "Main.txt", 100).outcome, SkinFolder::eRead);

    const struct {
        const char* name;
        fs::path folder;
        std::function<void()> spoil;
        std::string reason;
        bool needsRoot = false;
    } cases[] = {
        {"missing", root.path() / "absent", [] {}, "it does not exist"},
        {"a plain file", root.path() / "Outside.txt", [] {}, "it is not a folder"},
        {"open to its group", skin, [&] { fs::permissions(skin, fs::perms(0775)); },
         "it may be changed by its group or by others (mode 0775)"},
        {"open to all, sticky like /tmp", skin, [&] { fs::permissions(skin, fs::perms(01777)); },
         "it may be changed by its group or by others (mode 1777)"},
        {"another user's", skin, [&] { ASSERT_EQ(::chown(skin.c_str(), kOtherUser, 0), 0); },
         "it belongs to user 65534, neither to you nor to root", true},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !runsAsRoot()) {
            std::printf("skipped without root: %s\n", c.name);
            continue;
        }
        c.spoil();
        std::string why;
        EXPECT_FALSE(SkinFolder::open(c.folder, why)) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        // Each case's change is undone, with the owner set back to the effective user and group
        // and the mode back to 0755, so the next case starts from a closed skin the user owns.
        // Cases that name another path leave the skin as it was.
        ASSERT_EQ(::chown(skin.c_str(), ::geteuid(), ::getegid()), 0);
        fs::permissions(skin, fs::perms(0755));
    }
}

} // namespace
