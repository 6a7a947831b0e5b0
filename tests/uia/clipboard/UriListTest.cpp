// text/uri-list and the forms the clipboard formats take on the X11 wire.
#include "uia/clipboard/UriList.h"
#include "uia/clipboard/ClipBoardFormatHandle.h"
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/clipboard/x11/SelectionFormats.h"

#include <gtest/gtest.h>

using namespace Lumo::UIA;
using DETAIL::SelectionFormats;

namespace {

TEST(UriListTest, PathsArePercentEncodedFileUris) {
    EXPECT_EQ(UriList::fromPaths({"/tmp/a b/grüße.txt", "/srv/100%/x#1?", "relative", "/"}),
              "file:///tmp/a%20b/gr%C3%BC%C3%9Fe.txt\r\n"
              "file:///srv/100%25/x%231%3F\r\n"
              "file:///\r\n");
}

// pathOf gets "myhost" as the local host name, so an empty host, localhost or myhost count as this
// machine. The scheme matches without regard to case, and the query and fragment are dropped.
// Another host, a host with no path, a non-file scheme, a relative form, a bad or cut-off escape,
// an escaped NUL or bytes that are not UTF-8 all give an empty string.
TEST(UriListTest, OnlyLocalFilesAreRead) {
    struct Case {
        const char* uri;
        const char* path; // empty: left out
    };
    const Case cases[] = {
        {"file:///tmp/a%20b.txt", "/tmp/a b.txt"},
        {"FILE:///upper", "/upper"},
        {"file://localhost/etc/hosts", "/etc/hosts"},
        {"file://myhost/home/x", "/home/x"}, // this machine's name
        {"file:/single/slash", "/single/slash"},
        {"file:///with?query#fragment", "/with"},
        {"file:///gr%C3%BC%C3%9Fe", "/grüße"},
        {"file://elsewhere/x", ""},
        {"file://localhost", ""},
        {"file:relative", ""},
        {"http://example.org/x", ""},
        {"relative/path", ""},
        {"file:///bad%zz", ""},
        {"file:///cut%4", ""},
        {"file:///nul%00byte", ""},
        {"file:///not-utf8-%FF", ""},
        {"", ""},
    };
    // The URI is streamed into the failure message so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(UriList::pathOf(c.uri, "myhost"), c.path) << c.uri;
    EXPECT_EQ(UriList::toPaths("# comment\r\n  file:///a \r\n\r\nhttp://x/y\nfile:///b", ""),
              (std::vector<std::string>{"/a", "/b"}));
}

// Format 13 goes out under three text targets and format 15 under text/uri-list only. A format
// registered by name goes out under that same name.
TEST(SelectionFormatsTest, FormatsTravelUnderTheirTargets) {
    EXPECT_EQ(SelectionFormats::targetsFor(13),
              (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8",
                                        "text/plain;charset=UTF-8"}));
    EXPECT_EQ(SelectionFormats::targetsFor(15), (std::vector<std::string>{"text/uri-list"}));
    ClipBoardFormatHandle shapes("com.example.wire-shapes");
    EXPECT_EQ(SelectionFormats::targetsFor(shapes.number()),
              (std::vector<std::string>{"com.example.wire-shapes"}));
    const std::uint16_t internal = ClipBoardFormatHandle::internal()->number();
    // targetsFor gives the internal format no targets, so it is never offered to other clients.
    EXPECT_TRUE(SelectionFormats::targetsFor(internal).empty()); // never leaves the program
    // formatOf maps targets back to formats. "STRING" is still read as 13, though targetsFor(13)
    // does not offer it. An unknown target such as image/png, or the internal format's name, gives
    // nothing.
    EXPECT_FALSE(SelectionFormats::formatOf(ClipBoardFormatHandle::internal()->name()));
    EXPECT_EQ(SelectionFormats::formatOf("STRING"), 13);
    EXPECT_EQ(SelectionFormats::formatOf("com.example.wire-shapes"), shapes.number());
    EXPECT_FALSE(SelectionFormats::formatOf("image/png"));
    // bestTarget prefers the UTF-8 text target over STRING when a peer offers both. It gives
    // nothing when no offered target suits the format.
    EXPECT_EQ(SelectionFormats::bestTarget(13, {"STRING", "text/plain;charset=utf-8"}),
              "text/plain;charset=utf-8");
    EXPECT_FALSE(SelectionFormats::bestTarget(15, {"STRING"}));
}

TEST(SelectionFormatsTest, WireBytesRoundTrip) {
    std::shared_ptr<MemoryBlock> block;
    ASSERT_TRUE(TextClipBoardFormat("Grüße €").writeBlock(block));
    EXPECT_EQ(SelectionFormats::toWire(13, "UTF8_STRING", *block), "Grüße €");
    // STRING carries Latin-1, so ü and ß become single bytes and €, which Latin-1 lacks, becomes
    // '?'.
    EXPECT_EQ(SelectionFormats::toWire(13, "STRING", *block), "Gr\xfc\xdf"
                                                              "e ?");
    TextClipBoardFormat text;
    ASSERT_TRUE(text.readBlock(*SelectionFormats::fromWire(13, "STRING",
                                                           "Gr\xfc\xdf"
                                                           "e")));
    EXPECT_EQ(text.text(), "Grüße");
    // The invalid byte is dropped and the read still succeeds.
    ASSERT_TRUE(text.readBlock(*SelectionFormats::fromWire(13, "UTF8_STRING", "ok\xff!")));
    EXPECT_EQ(text.text(), "ok!");

    ASSERT_TRUE(FileListClipBoardFormat({"/a b"}).writeBlock(block));
    EXPECT_EQ(SelectionFormats::toWire(15, "text/uri-list", *block), "file:///a%20b\r\n");
    FileListClipBoardFormat files;
    // The http URI is left out, and the escaped UTF-8 bytes come back as the € character.
    ASSERT_TRUE(files.readBlock(*SelectionFormats::fromWire(
        15, "text/uri-list", "file:///x\r\nhttp://y/z\r\nfile:///%E2%82%AC\r\n")));
    EXPECT_EQ(files.paths(), (std::vector<std::string>{"/x", "/€"}));

    // A format with no conversion of its own passes its bytes through unchanged both ways. The
    // string is built with an explicit length so that its zero bytes are kept.
    auto raw = SelectionFormats::fromWire(0xC321, "com.example.raw", std::string("\0\1\2", 3));
    ASSERT_TRUE(raw);
    EXPECT_EQ(SelectionFormats::toWire(0xC321, "com.example.raw", *raw), std::string("\0\1\2", 3));
}

} // namespace
