/*
 * Tests UdevEventDecoder, which turns udev add and remove events into device notifications. USB
 * devices and hidraw nodes become interface notifications, with a path built from vendor, product
 * and revision in four hex digits, the kernel name and a braced identifier tied to the interface
 * class. Block devices give non-interface notifications, and other actions or subsystems give
 * none. A path seen on arrival is remembered and reused by the matching removal.
 */
#include "gp/UdevEventDecoder.h"
#include "gp/DeviceNotificationHelper.h"

#include <gtest/gtest.h>

using namespace Lumo::GP;

namespace {

// Fields in order: action, subsystem, device type, kernel name, sysfs path, product string and HID
// id, which is empty here.
UdevEventDecoder::tEvent usb(const char* action, const char* product) {
    return {action, "usb", "usb_device", "1-1.2", "/sys/devices/x/1-1.2", product, ""};
}

} // namespace

TEST(UdevEventDecoderTest, UsbAndHidDevicesBecomeInterfacePaths) {
    UdevEventDecoder decoder;
    // The product string holds unpadded hex fields separated by slashes, so 46D becomes vid_046d,
    // c52b becomes pid_c52b and 1201 becomes rev_1201.
    auto n = decoder.decode(usb("add", "46D/c52b/1201"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->event, DeviceNotificationListener::kArrival);
    EXPECT_TRUE(n->isInterface);
    EXPECT_EQ(n->interfaceClass, DeviceNotificationHelper::kUsbDeviceClass);
    EXPECT_EQ(n->devicePath,
              "usb#vid_046d&pid_c52b&rev_1201#1-1.2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");

    // The HID id is bus:vendor:product, so 0000046D and 0000C52B become 046d and c52b. With no
    // revision given, rev_0000 is used.
    auto h = decoder.decode(
        {"add", "hidraw", "", "hidraw3", "/sys/x/hidraw3", "", "0003:0000046D:0000C52B"});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->interfaceClass, DeviceNotificationHelper::kHidClass);
    EXPECT_EQ(h->devicePath,
              "hid#vid_046d&pid_c52b&rev_0000#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030}");
}

TEST(UdevEventDecoderTest, RemovalReusesThePathOfTheArrival) {
    UdevEventDecoder decoder;
    UdevEventDecoder::tEvent hid{
        "add", "hidraw", "", "hidraw3", "/sys/x/hidraw3", "", "0003:00001234:00005678"};
    auto arrival = decoder.decode(hid);
    hid.action = "remove";
    // Without the HID id, the removal's path can only come from what the decoder recorded for
    // hidraw3 on arrival.
    hid.hidId.clear(); // the parent is gone by now
    auto removal = decoder.decode(hid);
    ASSERT_TRUE(arrival && removal);
    EXPECT_EQ(removal->event, DeviceNotificationListener::kRemoval);
    EXPECT_EQ(removal->devicePath, arrival->devicePath);

    // A removal of a device that arrived before the program started still
    // gets a path from what the event carries.
    auto unknown = decoder.decode(usb("remove", "1234/5678/100"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->devicePath,
              "usb#vid_1234&pid_5678&rev_0100#1-1.2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
}

TEST(UdevEventDecoderTest, OtherEventsAndDevices) {
    UdevEventDecoder decoder;
    auto block = decoder.decode({"add", "block", "partition", "sdb1", "/sys/b/sdb1", "", ""});
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->isInterface);

    // Only add and remove produce notifications. USB interfaces and net devices give none even
    // when added.
    EXPECT_FALSE(decoder.decode(usb("change", "1/2/3")));
    EXPECT_FALSE(decoder.decode(usb("bind", "1/2/3")));
    EXPECT_FALSE(decoder.decode({"add", "usb", "usb_interface", "1-1:1.0", "/s", "", ""}));
    EXPECT_FALSE(decoder.decode({"add", "net", "", "eth0", "/s", "", ""}));

    // Malformed identities give zero fields, never a crash.
    auto odd = decoder.decode(usb("add", "zz/123456789/"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->devicePath,
              "usb#vid_0000&pid_0000&rev_0000#1-1.2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
}
