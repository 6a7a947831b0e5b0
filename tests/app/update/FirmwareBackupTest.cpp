#include "update/FirmwareBackup.h"

#include "firmware/ControllerIds.h"
#include "firmware/DfuSuffix.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <utime.h>

using namespace Lumo;

namespace {

class FirmwareBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/vq4-backup-test-XXXXXX";
        m_folder = mkdtemp(name);
    }
    void TearDown() override { std::system(("rm -rf " + m_folder).c_str()); }
    std::set<std::string> names(const std::string& folder) const {
        std::set<std::string> found;
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* e = readdir(dir))
                if (e->d_name[0] != '.')
                    found.insert(e->d_name);
            closedir(dir);
        }
        return found;
    }
    // Sets a file's modification time to t seconds after the epoch.
    static void age(const std::string& path, long t) {
        const utimbuf times{t, t};
        utime(path.c_str(), &times);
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

// A file the user names is written whole and never replaces one unless
// asked; a failed write leaves nothing behind.
TEST_F(FirmwareBackupTest, WritingKeepsAnExistingFileAndLeavesNoHalfFile) {
    const std::string path = m_folder + "/backup.dfu";
    const std::vector<std::uint8_t> first{1, 2, 3}, second{4, 5};
    std::string problem;
    ASSERT_TRUE(FirmwareBackup::write(path, first, false, problem)) << problem;
    EXPECT_FALSE(FirmwareBackup::write(path, second, false, problem));
    EXPECT_EQ(problem, path + " exists");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), first);
    ASSERT_TRUE(FirmwareBackup::write(path, second, true, problem)) << problem;
    EXPECT_EQ(names(m_folder), std::set<std::string>{"backup.dfu"}) << "no temporary file stays";

    const std::string missing = m_folder + "/no-such-folder/backup.dfu";
    EXPECT_FALSE(FirmwareBackup::write(missing, first, false, problem));
    EXPECT_NE(problem.find("cannot write beside " + missing), std::string::npos) << problem;
}

// Each controller keeps its newest backups; other controllers' files (also
// one whose serial number starts like this one's) and other files stay.
TEST_F(FirmwareBackupTest, OnlyTheNewestBackupsOfTheSameControllerAreKept) {
    const std::string folder = m_folder + "/state/backups";
    const std::vector<std::uint8_t> firmware(64, 1);
    std::string problem;
    const std::uint16_t releases[] = {0x0021, 0x0022, 0x0023, 0x0024};
    long t = 1000;
    for (std::uint16_t r : releases) {
        const std::string path = FirmwareBackup::keep(folder, "VQ4-1", r, firmware, problem);
        ASSERT_FALSE(path.empty()) << problem;
        age(path, t++);
    }
    age(FirmwareBackup::keep(folder, "VQ4-1-0", 0x0021, firmware, problem), 1);
    std::ofstream(folder + "/notes.txt") << "mine";
    FirmwareBackup::keep(folder, "VQ4-1", 0x0025, firmware, problem);
    EXPECT_EQ(names(folder),
              (std::set<std::string>{"VQ4-1-0.2.3.dfu", "VQ4-1-0.2.4.dfu", "VQ4-1-0.2.5.dfu",
                                     "VQ4-1-0-0.2.1.dfu", "notes.txt"}));
    struct stat s;
    ASSERT_EQ(stat(folder.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0700u) << "the folder is the user's alone";
}

// A serial number cannot leave the folder or hide its file; an unknown
// release is named so.
TEST_F(FirmwareBackupTest, FileNamesStayInsideTheFolder) {
    EXPECT_EQ(FirmwareBackup::fileName("../x/.y", 0x0027), "%2E%2E%2Fx%2F%2Ey-0.2.7.dfu");
    EXPECT_EQ(FirmwareBackup::fileName("VQ4-0001234", FirmwareBackup::kUnknownRelease),
              "VQ4-0001234-unknown.dfu");
}
