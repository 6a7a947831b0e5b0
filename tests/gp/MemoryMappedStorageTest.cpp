/*
 * Maps a six-byte temporary file and checks three things: writes go through the mapping into the
 * file, a write past the mapped size is cut short and sets eError, and a read-only mapping refuses
 * writes. Opening the file once it has been removed fails.
 */
#include "gp/MemoryMappedStorage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Lumo::GP;
namespace fs = std::filesystem;

TEST(MemoryMappedStorageTest, ReadsAndWritesThroughTheView) {
    // The process id in the name keeps concurrent runs from sharing one file.
    fs::path file = fs::temp_directory_path() / ("lumo-mm-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << "abcdef";
    {
        MemoryMappedStorage m;
        EXPECT_FALSE(m.isOpen());
        ASSERT_TRUE(m.open(file.string(), IStorage::eReadWrite));
        EXPECT_TRUE(m.isOpen());
        m.seek(2, IStorage::eFromStart);
        EXPECT_EQ(m.write("XY", 2), 2u);
        // From position 4 only two bytes remain, so "123" is cut to "12". The file then reads
        // "abXY12", as the second block checks.
        EXPECT_EQ(m.write("123", 3), 2u) << "the view does not grow";
        EXPECT_EQ(m.state(), IStorage::eError);
    }
    {
        MemoryMappedStorage m;
        ASSERT_TRUE(m.open(file.string(), IStorage::eRead));
        char buf[6];
        EXPECT_EQ(m.read(buf, 6), 6u);
        EXPECT_EQ(std::string(buf, 6), "abXY12");
        EXPECT_EQ(m.state(), IStorage::eEnd);
        EXPECT_EQ(m.write("z", 1), 0u) << "read-only view";
    }
    fs::remove(file);
    MemoryMappedStorage missing;
    EXPECT_FALSE(missing.open(file.string(), IStorage::eRead));
}
