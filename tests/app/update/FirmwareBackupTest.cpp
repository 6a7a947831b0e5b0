#include "update/FirmwareBackup.h"

#include "firmware/ControllerIds.h"
#include "firmware/DfuSuffix.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lumo;

namespace {

class FirmwareBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/vq4-backup-test-XXXXXX";
        m_folder = mkdtemp(name);
    }
    void TearDown() override {
        ::chmod(m_folder.c_str(), 0700);
        std::system(("rm -rf " + m_folder).c_str());
    }
    // Every name in the folder, hidden ones too.
    static std::set<std::string> names(const std::string& folder) {
        std::set<std::string> found;
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* e = readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    found.insert(e->d_name);
            closedir(dir);
        }
        return found;
    }
    static std::vector<std::uint8_t> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static mode_t modeOf(const std::string& path) {
        struct stat s {};
        ::stat(path.c_str(), &s);
        return s.st_mode & 0777;
    }
    std::string m_folder;
};

} // namespace

// The file is the firmware and a DFU suffix the program's own reader takes:
// the controller's IDs, the release as bcdDevice, a matching CRC.
TEST_F(FirmwareBackupTest, ABackupIsADfuFileOfTheControllerAndRelease) {
    const std::vector<std::uint8_t> firmware(5000, 0xA5);
    const auto bytes = FirmwareBackup::dfuFile(firmware, 0x0026);
    ASSERT_EQ(bytes.size(), firmware.size() + DfuSuffix::kSize);
    const DfuSuffix suffix = DfuSuffix::read(bytes);
    ASSERT_EQ(suffix.kind(), DfuSuffix::eValid) << suffix.problem();
    EXPECT_EQ(suffix.device(), 0x0026);
    EXPECT_EQ(suffix.vendor(), VQ4::kControllerVendorId);
    EXPECT_EQ(suffix.product(), VQ4::kControllerProductId);
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), bytes.begin()));
}

// A file is written whole and never replaces one unless asked; a failed
// write leaves nothing behind, and no temporary file stays. The longest
// name the file system takes is written too (its temporary name is cut to
// fit), and the file's mode is 0666 less the umask.
TEST_F(FirmwareBackupTest, WritingKeepsAnExistingFileAndLeavesNoHalfFile) {
    const std::string path = m_folder + "/backup.dfu";
    const std::vector<std::uint8_t> first{1, 2, 3}, second{4, 5};
    std::string problem;
    ASSERT_EQ(FirmwareBackup::write(path, first, false, problem), FirmwareBackup::eDone) << problem;
    EXPECT_EQ(FirmwareBackup::write(path, second, false, problem), FirmwareBackup::eExists);
    EXPECT_EQ(problem, path + " exists");
    EXPECT_EQ(bytesOf(path), first);
    ASSERT_EQ(FirmwareBackup::write(path, second, true, problem), FirmwareBackup::eDone) << problem;
    EXPECT_EQ(bytesOf(path), second);

    const std::string longest = m_folder + "/" + std::string(251, 'n') + ".dfu";
    ASSERT_EQ(FirmwareBackup::write(longest, first, false, problem), FirmwareBackup::eDone)
        << problem;
    EXPECT_EQ(names(m_folder),
              (std::set<std::string>{"backup.dfu", std::string(251, 'n') + ".dfu"}))
        << "no temporary file stays";

    const std::string missing = m_folder + "/no-such-folder/backup.dfu";
    EXPECT_EQ(FirmwareBackup::write(missing, first, false, problem), FirmwareBackup::eFailed);
    EXPECT_NE(problem.find("cannot write beside " + missing), std::string::npos) << problem;

    const mode_t saved = ::umask(0);
    for (const mode_t mask : {mode_t(002), mode_t(077)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        const std::string made = m_folder + "/mode-" + std::to_string(mask) + ".dfu";
        EXPECT_EQ(FirmwareBackup::write(made, first, false, problem), FirmwareBackup::eDone);
        EXPECT_EQ(modeOf(made), 0666 & ~mask);
    }
    ::umask(saved);
}

// Before anything is done to get the bytes: what would keep the file from
// being written is found, and an existing file (a link to nothing too) is
// told apart from the rest.
TEST_F(FirmwareBackupTest, TheDestinationIsLookedAtBeforeTheBytesAreMade) {
    std::ofstream(m_folder + "/there.dfu") << "mine";
    ASSERT_EQ(::symlink("nowhere", (m_folder + "/dangling.dfu").c_str()), 0);
    ASSERT_EQ(::mkdir((m_folder + "/sub").c_str(), 0700), 0);
    const struct {
        const char* name;
        std::string path;
        bool replace;
        FirmwareBackup::eFile outcome;
        std::string problem;
    } cases[] = {
        {"a new file", m_folder + "/new.dfu", false, FirmwareBackup::eDone, ""},
        {"the longest name", m_folder + "/" + std::string(255, 'x'), false, FirmwareBackup::eDone,
         ""},
        {"a name too long", m_folder + "/" + std::string(256, 'x'), false, FirmwareBackup::eFailed,
         "the name " + std::string(256, 'x') +
             " is longer than the 255 bytes its folder's file system allows"},
        {"an existing file", m_folder + "/there.dfu", false, FirmwareBackup::eExists,
         m_folder + "/there.dfu exists"},
        {"an existing file, replaced", m_folder + "/there.dfu", true, FirmwareBackup::eDone, ""},
        {"a link to nothing", m_folder + "/dangling.dfu", false, FirmwareBackup::eExists,
         m_folder + "/dangling.dfu exists"},
        {"a folder, replaced", m_folder + "/sub", true, FirmwareBackup::eFailed,
         m_folder + "/sub is a folder"},
        {"a missing folder", m_folder + "/missing/x.dfu", false, FirmwareBackup::eFailed,
         "the folder " + m_folder + "/missing does not exist"},
        {"a file for a folder", m_folder + "/there.dfu/x.dfu", false, FirmwareBackup::eFailed,
         m_folder + "/there.dfu is not a folder"},
        {"no name", m_folder + "/", false, FirmwareBackup::eFailed,
         m_folder + "/ names a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_EQ(FirmwareBackup::checkDestination(c.path, c.replace, problem), c.outcome);
        EXPECT_EQ(problem, c.problem);
    }
    // Permissions do not keep the superuser out.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(m_folder.c_str(), 0500), 0);
        std::string problem;
        EXPECT_EQ(FirmwareBackup::checkDestination(m_folder + "/new.dfu", false, problem),
                  FirmwareBackup::eFailed);
        EXPECT_EQ(problem, "the folder " + m_folder + " cannot be written to (Permission denied)");
    }
    EXPECT_EQ(names(m_folder), (std::set<std::string>{"there.dfu", "dangling.dfu", "sub"}))
        << "looking makes nothing";
}

// Each firmware keeps a file of its own: the same firmware kept again is
// the file that holds it, other firmware (of the same release too) gets
// another file, and a file that holds something else under the name is
// left alone. Nothing is ever removed.
TEST_F(FirmwareBackupTest, KeptBackupsNeverReplaceOneAnother) {
    const std::string folder = m_folder + "/state/backups";
    const std::vector<std::uint8_t> a(64, 1), b(64, 2), c(64, 3);
    std::string problem;
    const std::string first = FirmwareBackup::keep(folder, "VQ4-1", 0x0026, a, problem);
    ASSERT_EQ(first, folder + "/" + FirmwareBackup::fileName("VQ4-1", 0x0026, a)) << problem;
    EXPECT_EQ(FirmwareBackup::keep(folder, "VQ4-1", 0x0026, a, problem), first);
    const std::string other = FirmwareBackup::keep(folder, "VQ4-1", 0x0026, b, problem);
    ASSERT_FALSE(other.empty()) << problem;
    EXPECT_NE(other, first);

    // Something else where c's backup would go: c takes the next name.
    const std::string cName = FirmwareBackup::fileName("VQ4-1", 0x0026, c);
    std::ofstream(folder + "/" + cName) << "not a backup";
    const std::string third = FirmwareBackup::keep(folder, "VQ4-1", 0x0026, c, problem);
    EXPECT_EQ(third, folder + "/" + cName.substr(0, cName.size() - 4) + "-2.dfu") << problem;

    for (std::uint16_t release = 0x0020; release < 0x0025; ++release)
        ASSERT_FALSE(FirmwareBackup::keep(folder, "VQ4-1", release, a, problem).empty());
    EXPECT_EQ(names(folder).size(), 3u + 1u + 5u) << "nothing removed, nothing left half";
    EXPECT_EQ(bytesOf(first), FirmwareBackup::dfuFile(a, 0x0026));
    EXPECT_EQ(bytesOf(other), FirmwareBackup::dfuFile(b, 0x0026));
    EXPECT_EQ(bytesOf(third), FirmwareBackup::dfuFile(c, 0x0026));
    std::ifstream notMine(folder + "/" + cName);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notMine), {}), "not a backup");
    EXPECT_EQ(modeOf(folder), 0700u) << "the folder is the user's alone";
}

// A serial number cannot leave the folder or hide its file, and a long one
// is cut to a bounded name that still tells it from others; an unknown
// release is named so. The firmware's CRC-32 ends the name.
TEST_F(FirmwareBackupTest, FileNamesStayInsideTheFolderAndBounded) {
    const std::vector<std::uint8_t> firmware{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(FirmwareBackup::fileName("../x/.y", 0x0027, firmware),
              "%2E%2E%2Fx%2F%2Ey-0.2.7-cbf43926.dfu");
    EXPECT_EQ(FirmwareBackup::fileName("VQ4-0001234", FirmwareBackup::kUnknownRelease, firmware),
              "VQ4-0001234-unknown-cbf43926.dfu");
    EXPECT_EQ(FirmwareBackup::fileName("", 0x0026, firmware), "no-serial-0.2.6-cbf43926.dfu");

    const std::string longA = std::string(200, '\xE9') + "A";
    const std::string longB = std::string(200, '\xE9') + "B";
    const std::string a = FirmwareBackup::fileName(longA, 0xFF00, firmware);
    const std::string b = FirmwareBackup::fileName(longB, 0xFF00, firmware);
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 90u);
    const std::string serialPart = a.substr(0, a.find('~'));
    EXPECT_EQ(serialPart.size() % 3, 0u) << "cut between escapes, not inside one: " << a;
    EXPECT_EQ(a.find('/'), std::string::npos);
}
