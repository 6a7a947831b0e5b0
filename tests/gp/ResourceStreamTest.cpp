/*
 * Reads resources linked into the test program through ResourceStream and ResourceStorage, looked
 * up by name or number together with a type, ignoring case in both. A resource is a read-only
 * IStorage with the same eEnd and eError states as memory storage. Resources registered at run
 * time through BuiltinResources are also found, until clearRegistered removes them. Each failed
 * lookup prints one line to stderr.
 */
#include "gp/ResourceStream.h"
#include "gp/BuiltinResources.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Lumo::GP;

// The test program links three resources: PICTURE "BG_HEADER_FU.PNG",
// STYLESHEET "FirmwareUpdaterStyles.txt" and a 5 MiB TTFd resource number 1.
namespace {
// Content of the PICTURE resource; its final newline is the byte that the end-of-resource test
// reads back.
const std::string kHeader = "header picture bytes\n";
// 5 MiB is 5242880 bytes.
constexpr std::size_t kBlobSize = 5 * 1024 * 1024;
} // namespace

TEST(ResourceStreamTest, NamesAndTypesMatchWithoutRegardToCase) {
    for (const char* name : {"bg_header_fu.png", "BG_HEADER_FU.PNG", "Bg_Header_FU.png"}) {
        auto stream = ResourceStream::open(name, ResourceStream::ePicture);
        ASSERT_TRUE(stream) << name;
        std::string text(kHeader.size(), '\0');
        EXPECT_EQ(stream->read(text.data(), text.size()), kHeader.size());
        EXPECT_EQ(text, kHeader);
    }
    ResourceStorage storage;
    EXPECT_TRUE(storage.open("stylesheet", "FIRMWAREUPDATERSTYLES.TXT"));
    EXPECT_TRUE(storage.open("TTFD", 1));
}

TEST(ResourceStreamTest, LargeNumericResourceIsReadWholeByteForByte) {
    // Number 1 of type TTFd. The third argument is the stream's byte order, as the
    // registered-resource test shows by reading it back as 2.
    auto stream = ResourceStream::open(1, "TTFd", 1);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->resource().size(), kBlobSize);
    std::vector<unsigned char> bytes(kBlobSize);
    ASSERT_EQ(stream->read(bytes.data(), bytes.size()), kBlobSize);
    EXPECT_EQ(stream->resource().state(), IStorage::eEnd);
    // The expected bytes come from a xorshift generator with shifts 13, 17 and 5, started from
    // this constant. The low byte of each step must equal the next resource byte, so truncation or
    // reordering fails at the first wrong index.
    unsigned x = 2463534242u;
    for (std::size_t i = 0; i < kBlobSize; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ASSERT_EQ(bytes[i], x & 0xFF) << "byte " << i;
    }
}

TEST(ResourceStreamTest, LastByteSetsEndAndOneMoreSetsError) {
    auto stream = ResourceStream::open("BG_HEADER_FU.PNG", ResourceStream::ePicture);
    ASSERT_TRUE(stream);
    IStorage& s = stream->resource();
    // Reading the last byte reaches eEnd, and a further read copies nothing and moves to eError.
    s.seek(-1, IStorage::eFromEnd);
    EXPECT_EQ(stream->read8(), '\n');
    EXPECT_EQ(s.state(), IStorage::eEnd);
    char c;
    EXPECT_EQ(stream->read(&c, 1), 0u);
    EXPECT_EQ(s.state(), IStorage::eError);
}

TEST(ResourceStreamTest, WritesAreRefused) {
    ResourceStorage storage;
    ASSERT_TRUE(storage.open("PICTURE", "bg_header_fu.png"));
    EXPECT_EQ(storage.write("x", 1), 0u);
    EXPECT_EQ(storage.state(), IStorage::eError);
    // The refused write leaves the data as it was, so the first byte is still the 'h' of the
    // header text.
    EXPECT_EQ(storage.data()[0], 'h');
}

TEST(ResourceStreamTest, MissingResourceIsReportedOnStderr) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ResourceStream::open("NOPE.PNG", ResourceStream::ePicture));
    EXPECT_FALSE(ResourceStream::open(7, "TTFd", 1));
    // This name exists as a PICTURE, which shows that a lookup needs both name and type to match.
    EXPECT_FALSE(ResourceStream::open("BG_HEADER_FU.PNG", ResourceStream::eStylesheet))
        << "the type must match too";
    // A numeric lookup is reported as its type followed by its number.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot resolve resource: NOPE.PNG\n"
              "cannot resolve resource: TTFd 7\n"
              "cannot resolve resource: BG_HEADER_FU.PNG\n");
}

TEST(ResourceStreamTest, RegisteredResourcesAreFoundAfterTheLinkedOnes) {
    // Static storage keeps the bytes valid for the whole program, whether or not registration
    // copies them.
    static const unsigned char bytes[] = {'r', 'u', 'n'};
    BuiltinResources::registerResource("Picture", "late.png", {bytes, 3});
    // Only two of the three bytes are registered under number 9, with type spelling that differs
    // from the later lookup's "TTFd".
    BuiltinResources::registerResource("ttfd", 9, {bytes, 2});
    auto byName = ResourceStream::open("LATE.PNG", ResourceStream::ePicture);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->resource().size(), 3u);
    auto byNumber = ResourceStream::open(9, "TTFd", 2);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(byNumber->byteOrder(), 2);
    EXPECT_EQ(byNumber->resource().size(), 2u);
    // After clearing, the lookup fails. Its stderr line is captured only to keep the test output
    // clean.
    BuiltinResources::clearRegistered();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ResourceStream::open("LATE.PNG", ResourceStream::ePicture));
    ::testing::internal::GetCapturedStderr();
}
