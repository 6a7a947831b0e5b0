/*
 * Checks USBDeviceIdentity's two parsers through tables. parsePath reads the vid_, pid_ and rev_
 * hex tags of an interface path into a USBDeviceInfo, and stringFromDescriptor turns a raw USB
 * string descriptor into UTF-8. The descriptor() helper writes the length byte independently of
 * the text, so a case can make the declared length, the text and the buffer size disagree.
 */
#include "hl/USBDeviceIdentity.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Lumo::Lhl2;

// A rev_ tag with fewer than four hex digits gives 0, while extra digits are ignored. A vid_ tag
// stops at the first non-hex character ("1z" gives 0x1), a pid_ tag placed before vid_ is not
// read, and an empty path leaves all three at zero.
TEST(USBDeviceIdentityTest, PathTagsGiveTheIdentifiers) {
    const struct {
        const char* path;
        std::uint16_t vid, pid, rev;
    } cases[] = {
        {"usb#vid_12ab&pid_34cd&rev_0102#5&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", 0x12AB,
         0x34CD, 0x0102},
        {"usb#vid_12ab&pid_34cd&rev_01", 0x12AB, 0x34CD, 0},
        {"usb#vid_12ab&pid_34cd&rev_0102", 0x12AB, 0x34CD, 0x0102},
        {"usb#vid_12ab&pid_34cd&rev_01023", 0x12AB, 0x34CD, 0x0102},
        {"usb#pid_34cd#vid_12ab&rev_0102x", 0x12AB, 0, 0x0102},
        {"usb#vid_1z&pid_34cd&rev_0102#x", 0x1, 0x34CD, 0x0102},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        USBDeviceInfo info;
        // The serial number is preset to show that parsePath touches only the three identifiers.
        info.serialNumber = "kept";
        USBDeviceIdentity::parsePath(c.path, info);
        EXPECT_EQ(info.vendorId, c.vid) << c.path;
        EXPECT_EQ(info.productId, c.pid) << c.path;
        EXPECT_EQ(info.releaseNumber, c.rev) << c.path;
        EXPECT_EQ(info.serialNumber, "kept");
    }
}

namespace {

// Byte 0 is the declared bLength and byte 1 the string descriptor type 3, followed by the text as
// little-endian UTF-16 units. The loop drops any unit whose high byte would fall past the buffer.
std::vector<std::uint8_t> descriptor(std::uint8_t length, const std::u16string& text,
                                     std::size_t bufferSize = 258) {
    std::vector<std::uint8_t> d(bufferSize, 0);
    d[0] = length;
    d[1] = 3;
    for (std::size_t i = 0; i < text.size() && 2 + 2 * i + 1 < d.size(); ++i) {
        d[2 + 2 * i] = std::uint8_t(text[i]);
        d[3 + 2 * i] = std::uint8_t(text[i] >> 8);
    }
    return d;
}

} // namespace

// The text taken is bLength less the 2-byte header, halved. For example, bLength 200 over 127
// units gives (200 - 2) / 2 = 99 characters, and bLength 0, 1 or 2 gives none. A NUL ends the text
// early, surrogate pairs become 4-byte UTF-8, and lone surrogates are dropped.
TEST(USBDeviceIdentityTest, StringDescriptorsTakeTheirLengthStopAtNulAndDropLoneSurrogates) {
    std::u16string longText(127, u'x');
    const struct {
        std::vector<std::uint8_t> d;
        std::string expected;
    } cases[] = {
        {descriptor(2, u"ignored"), ""},
        {descriptor(0, u"ignored"), ""},
        {descriptor(1, u"ignored"), ""},
        {descriptor(200, longText), std::string(99, 'x')},
        {descriptor(12, u"VQ4-1"), "VQ4-1"},
        {descriptor(12, std::u16string(u"AB\0CD", 5)), "AB"},
        {descriptor(8, u"\u00e9\u20ac!"), "\xc3\xa9\xe2\x82\xac!"},
        {descriptor(10, u"\U0001F3B9x"), "\xf0\x9f\x8e\xb9x"},
        {descriptor(8, std::u16string{char16_t(0xD800), u'a', u'b'}), "ab"},
        {descriptor(8, std::u16string{u'a', char16_t(0xDC00), u'b'}), "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(USBDeviceIdentity::stringFromDescriptor(c.d.data(), std::uint32_t(c.d.size())),
                  c.expected)
            << "length " << int(c.d[0]);
}

// Only 8 bytes are passed although bLength says 40, so (8 - 2) / 2 = 3 units are read: "abc".
TEST(USBDeviceIdentityTest, StringLongerThanTheBytesReturnedIsCutToThem) {
    auto d = descriptor(40, u"abcdefghijklmnopqrs");
    EXPECT_EQ(USBDeviceIdentity::stringFromDescriptor(d.data(), 8), "abc");
}
