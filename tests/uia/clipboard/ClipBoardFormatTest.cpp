// Clipboard formats with their byte forms, the format table, and the data
// object that offers them; no display needed.
#include "gp/Utf.h"
#include "uia/clipboard/ClipBoardFormatHandle.h"
#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/InternalClipBoardFormat.h"
#include "uia/clipboard/TextClipBoardFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

using namespace Lumo::UIA;
using DETAIL::DirectDataObject;
namespace R = DataResult;

namespace {

// A failed write is recorded as a non-fatal expectation, so the caller goes on, and the returned
// block may then be null.
std::shared_ptr<MemoryBlock> blockOf(const ClipBoardFormat& format) {
    std::shared_ptr<MemoryBlock> block;
    EXPECT_TRUE(format.writeBlock(block));
    return block;
}

// Reads 4 bytes in host byte order. memcpy avoids a misaligned read at offsets that are not
// multiples of 4.
std::uint32_t word(const MemoryBlock& block, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, block.data() + at, 4);
    return value;
}

// A block holding exactly the bytes.
std::shared_ptr<MemoryBlock> bytes(const std::string& raw) {
    return MemoryBlock::copyOf(raw.data(), raw.size());
}

// Built-in formats have fixed numbers. Registered names get numbers from 0xC000 up, the same name
// gives the same number again, and nameOf maps a number back to its name. find gives 0 for a name
// never registered, and an empty name gives number 0.
TEST(ClipBoardFormatHandleTest, NamesGiveTheirNumbers) {
    EXPECT_EQ(ClipBoardFormatHandle::text()->number(), 13);
    EXPECT_EQ(ClipBoardFormatHandle::fileList()->number(), 15);
    ClipBoardFormatHandle first("com.example.shapes"), again("com.example.shapes");
    ClipBoardFormatHandle other("com.example.colours");
    EXPECT_GE(first.number(), 0xC000);
    EXPECT_EQ(again.number(), first.number());
    EXPECT_NE(other.number(), first.number());
    EXPECT_EQ(ClipBoardFormatHandle::nameOf(first.number()), "com.example.shapes");
    EXPECT_EQ(ClipBoardFormatHandle::find("com.example.never-registered"), 0);
    EXPECT_EQ(ClipBoardFormatHandle("").number(), 0);
}

// The pattern requires the version digit 4 at the start of the third group and one of 8, 9, a or b
// at the start of the fourth. internal() keeps its first name for the process, while
// makeInternalName produces a new one on each call.
TEST(ClipBoardFormatHandleTest, InternalNameIsARandomVersion4Uuid) {
    const std::regex form(
        "lumo-works\\.[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string name = ClipBoardFormatHandle::internal()->name();
    EXPECT_TRUE(std::regex_match(name, form)) << name;
    EXPECT_EQ(ClipBoardFormatHandle::internal()->name(), name); // once per process
    EXPECT_NE(ClipBoardFormatHandle::makeInternalName(), name);
    EXPECT_GE(ClipBoardFormatHandle::internal()->number(), 0xC000);
}

// Empty text still takes 2 bytes: the closing zero unit alone.
TEST(TextClipBoardFormatTest, ByteFormIsUtf16WithAClosingZero) {
    auto empty = blockOf(TextClipBoardFormat(""));
    ASSERT_EQ(empty->size(), 2u);
    EXPECT_EQ(empty->data()[0] | empty->data()[1], 0);
    // The UTF-8 input has 1, 2 and 4 bytes per character. In UTF-16 these are 1, 1 and 2 units,
    // plus the zero: 5 units, which is 10 bytes.
    auto text = blockOf(TextClipBoardFormat("A\xc3\xa9\xf0\x9f\x8e\xb9"));
    ASSERT_EQ(text->size(), 10u); // A, é, a surrogate pair, 0
    EXPECT_EQ(std::memcmp(text->data(), u"A\u00e9\U0001F3B9", 10), 0);

    TextClipBoardFormat read;
    ASSERT_TRUE(read.readBlock(*text));
    EXPECT_EQ(read.text(), "A\xc3\xa9\xf0\x9f\x8e\xb9");
    // Invalid UTF-8 makes the constructor throw instead of producing a block.
    EXPECT_THROW(TextClipBoardFormat("\xff"), Lumo::GP::ConversionError);
}

TEST(TextClipBoardFormatTest, ReadingStopsAtZeroOrTheBlockEnd) {
    struct Case {
        std::string raw;
        std::string text;
    };
    // In the second case, 5 bytes without a zero unit give 5 ÷ 2 = 2 units, "a" and "b". The empty
    // block yields empty text.
    const Case cases[] = {
        {std::string("a\0b\0\0\0c\0", 8), "ab"}, // stops at the 0 character
        {std::string("a\0b\0c", 5), "ab"},       // no 0: count ÷ 2, odd byte left
        {std::string("\0\xd8x\0", 4), "x"},      // an unpaired surrogate is left out
        {std::string(), ""},
    };
    for (const Case& c : cases) {
        TextClipBoardFormat text;
        // readBlock reports success in every one of these cases, including the truncated ones.
        EXPECT_TRUE(text.readBlock(*bytes(c.raw)));
        EXPECT_EQ(text.text(), c.text);
    }
}

// 32 = a 20-byte header + 6 UTF-16 units of 2 bytes each, for "/a/b", its zero and the zero that
// ends the list.
TEST(FileListClipBoardFormatTest, OnePathOfFourCharactersTakes32Bytes) {
    auto block = blockOf(FileListClipBoardFormat({"/a/b"}));
    ASSERT_EQ(block->size(), 32u);
    EXPECT_EQ(word(*block, 0), 20u); // offset of the list
    EXPECT_EQ(word(*block, 4), 0u);  // drop point
    EXPECT_EQ(word(*block, 8), 0u);
    EXPECT_EQ(word(*block, 12), 0u);                              // non-client flag
    EXPECT_EQ(word(*block, 16), 1u);                              // wide characters
    EXPECT_EQ(std::memcmp(block->data() + 20, u"/a/b\0", 12), 0); // path, 0, closing 0

    // The empty path is dropped at construction. The round trip through a block keeps the
    // non-ASCII path unchanged.
    FileListClipBoardFormat many({"/tmp/ä b", "", "/x"});
    EXPECT_EQ(many.paths(), (std::vector<std::string>{"/tmp/ä b", "/x"})); // no empty path
    FileListClipBoardFormat read;
    ASSERT_TRUE(read.readBlock(*blockOf(many)));
    EXPECT_EQ(read.paths(), many.paths());
}

TEST(FileListClipBoardFormatTest, ReadsNarrowListsAndTheValidPartOfBrokenOnes) {
    // These 16 bytes hold offset 20 and three zero words. Each case appends the fourth word, the
    // wide flag, to complete the 20-byte header.
    const std::string header20("\x14\0\0\0"
                               "\0\0\0\0"
                               "\0\0\0\0"
                               "\0\0\0\0",
                               16);
    struct Case {
        std::string raw;
        bool read;
        std::vector<std::string> paths;
    };
    // With flag 0, the list is read as narrow UTF-8 bytes. With flag 1, it is read as UTF-16, and
    // the unterminated "/b" is dropped while "/a" is still returned with success.
    const Case cases[] = {
        {header20 + std::string("\0\0\0\0/a\0/b\xc3\xbc\0\0", 4 + 9), true, {"/a", "/bü"}},
        {header20 + std::string("\1\0\0\0/\0a\0\0\0/\0b", 4 + 10), true, {"/a"}}, // cut off
        {std::string("\x14\0\0\0", 4), false, {}},                                // no header
        {std::string("\xff\0\0\0", 4) + header20, false, {}},                     // bad offset
        {std::string("\x04\0\0\0", 4) + header20, false, {}},                     // inside it
    };
    for (const Case& c : cases) {
        FileListClipBoardFormat files;
        // When reading fails, paths stays empty.
        EXPECT_EQ(files.readBlock(*bytes(c.raw)), c.read);
        EXPECT_EQ(files.paths(), c.paths);
    }
}

TEST(InternalClipBoardFormatTest, CarriesTwoAddressesIn16Bytes) {
    int item = 0, window = 0;
    // Addresses of two ints stand in for the items: they are only carried as numbers and never
    // used through the cast pointers.
    InternalClipBoardFormat written(reinterpret_cast<const DragItem*>(&item),
                                    reinterpret_cast<const WindowBase*>(&window));
    auto block = blockOf(written);
    ASSERT_EQ(block->size(), 16u);
    InternalClipBoardFormat read;
    ASSERT_TRUE(read.readBlock(*block));
    EXPECT_EQ(read.itemAddress(), reinterpret_cast<std::uintptr_t>(&item));
    EXPECT_EQ(read.windowAddress(), reinterpret_cast<std::uintptr_t>(&window));
    // A block one byte short of 16 is refused.
    EXPECT_FALSE(read.readBlock(*bytes(std::string(15, 'x'))));
    EXPECT_EQ(read.formatNumber(), ClipBoardFormatHandle::internal()->number());
}

TEST(DirectDataObjectTest, AnswersQueriesByFormatAspectIndexAndMedium) {
    TextClipBoardFormat text("hello");
    auto data = DirectDataObject::create({&text});
    const tFormatEtc good = tFormatEtc::globalMemory(13);
    int device = 0;
    struct Case {
        tFormatEtc format;
        std::int32_t query;
    };
    // Each case changes one field of the format-13 request: the device, the format, the aspect,
    // the index or the medium. Only the device and the medium get codes of their own.
    const Case cases[] = {
        {good, R::kOk},
        {{13, &device}, R::kBadTargetDevice},
        {{15}, R::kBadFormat},
        {{13, nullptr, 4}, R::kBadFormat},    // another aspect
        {{13, nullptr, 1, 0}, R::kBadFormat}, // another index
        {{13, nullptr, 1, -1, tFormatEtc::kStream}, R::kBadMedium},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data->queryGetData(c.format), c.query);
    tStorageMedium medium;
    // Unlike queryGetData, getData answers kBadFormat for a device or medium mismatch. getDataHere
    // is refused even for the good request.
    EXPECT_EQ(data->getData({13, &device}, medium), R::kBadFormat);
    EXPECT_EQ(data->getData({13, nullptr, 1, -1, tFormatEtc::kStream}, medium), R::kBadFormat);
    EXPECT_EQ(data->getDataHere(good, medium), R::kBadFormat);
    EXPECT_EQ(data->advise(), R::kAdviseNotSupported);

    tFormatEtc out{13, &device};
    // The canonical form clears the target device that out carried in and reports kSameFormat. A
    // request with index 2 gives kBadIndex, and a null request gives kBadFormat.
    EXPECT_EQ(data->getCanonicalFormat(&good, &out), R::kSameFormat);
    EXPECT_EQ(out.targetDevice, nullptr);
    const tFormatEtc indexed{13, nullptr, 1, 2};
    EXPECT_EQ(data->getCanonicalFormat(&indexed, &out), R::kBadIndex);
    EXPECT_EQ(data->getCanonicalFormat(nullptr, &out), R::kBadFormat);

    std::vector<tFormatEtc> formats;
    // Only the get direction lists formats. An object created without entries answers
    // kNotImplemented even for get.
    EXPECT_EQ(data->enumFormats(DataObject::eSet, formats), R::kNotImplemented);
    ASSERT_EQ(data->enumFormats(DataObject::eGet, formats), R::kOk);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].format, 13);
    EXPECT_EQ(DirectDataObject::create()->enumFormats(DataObject::eGet, formats),
              R::kNotImplemented);
    EXPECT_EQ(DirectDataObject::create()->queryGetData(good), R::kBadFormat);
}

TEST(DirectDataObjectTest, HandsOutItsOwnBlockAndKeepsOwningIt) {
    TextClipBoardFormat text("kept");
    auto data = DirectDataObject::create({&text});
    tStorageMedium first, second;
    // Both calls hand out the same stored block, and each medium holds the object as
    // releaseObject. So the object outlives data.reset() until both mediums are released.
    ASSERT_EQ(data->getData(tFormatEtc::globalMemory(13), first), R::kOk);
    ASSERT_EQ(data->getData(tFormatEtc::globalMemory(13), second), R::kOk);
    EXPECT_EQ(first.block, second.block); // the stored medium itself
    // The cast through DataObject* gives the address of that base, which is what releaseObject
    // holds.
    EXPECT_EQ(first.releaseObject.get(), static_cast<void*>(static_cast<DataObject*>(data.get())));
    std::weak_ptr<DataObject> alive = data;
    data.reset();
    EXPECT_FALSE(alive.expired()); // the receivers keep it
    first.release();
    second.release();
    EXPECT_TRUE(alive.expired());
}

TEST(DirectDataObjectTest, SetDataReplacesAnEntryAndDropsAReferenceToItself) {
    auto data = DirectDataObject::create();
    tStorageMedium medium;
    medium.type = tFormatEtc::kGlobalMemory;
    medium.block = bytes("one");
    // With release false, the set is refused. With a target device, it is refused with
    // kBadTargetDevice.
    EXPECT_EQ(data->setData(tFormatEtc::globalMemory(0xC123), medium, false), R::kNotImplemented);
    int device = 0;
    EXPECT_EQ(data->setData({0xC123, &device}, medium, true), R::kBadTargetDevice);
    tStorageMedium self = medium;
    self.releaseObject = data; // would keep the object alive for ever
    ASSERT_EQ(data->setData(tFormatEtc::globalMemory(0xC123), std::move(self), true), R::kOk);
    // The count of 1 shows that the object did not keep the medium's reference to itself.
    EXPECT_EQ(data.use_count(), 1);
    medium.block = bytes("two");
    // A second set for the same format replaces the entry: one entry remains, and reading gives
    // "two".
    ASSERT_EQ(data->setData(tFormatEtc::globalMemory(0xC123), medium, true), R::kOk);
    EXPECT_EQ(data->entryCount(), 1u);
    tStorageMedium got;
    ASSERT_EQ(data->getData(tFormatEtc::globalMemory(0xC123), got), R::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.block->data()), got.block->size()),
              "two");
}

// A format too large for any block.
class HugeFormat : public RawDataClipBoardFormat {
public:
    HugeFormat() : RawDataClipBoardFormat(ClipBoardFormatHandle::text()) {}
    // One byte more than kLargest, so no block can be had for this format.
    std::size_t byteSize() const override { return MemoryBlock::kLargest + 1; }
};

TEST(ClipBoardFormatTest, ReadsFromDataObjectsAndFailsQuietly) {
    TextClipBoardFormat text("through the object");
    FileListClipBoardFormat files({"/a"});
    auto data = DirectDataObject::create({&text, &files});
    TextClipBoardFormat readText;
    FileListClipBoardFormat readFiles;
    EXPECT_TRUE(readText.readFrom(*data));
    EXPECT_EQ(readText.text(), "through the object");
    EXPECT_TRUE(readFiles.readFrom(*data));
    InternalClipBoardFormat internal;
    EXPECT_FALSE(internal.readFrom(*data)); // not offered
    RawDataClipBoardFormat nameless(std::make_shared<ClipBoardFormatHandle>(""));
    // The empty name has format number 0, as the handle test shows, so nothing can be asked for.
    EXPECT_FALSE(nameless.readFrom(*data)); // no format number

    // Writing fails when no block can be had; no entry is made then.
    HugeFormat huge;
    std::shared_ptr<MemoryBlock> block;
    EXPECT_FALSE(huge.writeBlock(block));
    // create leaves out a format whose write fails.
    EXPECT_EQ(DirectDataObject::create({&huge})->entryCount(), 0u);
}

} // namespace
