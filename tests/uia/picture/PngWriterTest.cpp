/*
 * Writes pictures with PngWriter and reads them back. A patterned picture goes to a temporary file
 * and returns through Picture::load with every channel, alpha included. An empty picture, a path
 * in a missing folder and a fixed 16-byte buffer must each make the write fail.
 */
#include "uia/picture/PngWriter.h"
#include "gp/FileStream.h"
#include "support/PictureTestSupport.h"
#include "uia/picture/PngDecoder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace Lumo::UIA;
using namespace Lumo;

TEST(PngWriterTest, WrittenPicturesReadBackWithEveryChannel) {
    const auto source = Testing::makePattern(33, 17, 12);
    const auto path =
        (std::filesystem::temp_directory_path() / "lumo-png-writer-test.png").string();
    ASSERT_TRUE(PngWriter::writeFile(*source, path));
    {
        auto stream = GP::FileStream::open(path, GP::IStorage::eRead);
        ASSERT_TRUE(stream);
        Picture back;
        ASSERT_TRUE(back.load(*stream));
        EXPECT_TRUE(Testing::samePixels(back, *source));
        EXPECT_TRUE(back.hasTransparency());
    }
    // Removed only after the block has closed the read stream.
    std::filesystem::remove(path);
}

TEST(PngWriterTest, EmptyPicturesAndUnwritableTargetsFail) {
    Picture empty;
    GP::MemoryStorage memory;
    ASSERT_TRUE(memory.create(0, 64, 0));
    GP::Stream stream(&memory);
    EXPECT_FALSE(PngWriter::write(empty, stream));
    const auto picture = Testing::makePattern(4, 4, 1);
    EXPECT_FALSE(PngWriter::writeFile(*picture, "/nonexistent-folder/x.png"));
    unsigned char small[16];
    GP::MemoryStorage full;
    // Sixteen bytes cannot hold even the 8-byte signature plus the 25-byte IHDR chunk, so the
    // write must fail.
    full.attachWritable(small, sizeof small, GP::IStorage::eWrite);
    GP::Stream fullStream(&full);
    EXPECT_FALSE(PngWriter::write(*picture, fullStream));
}
