/*
 * Checks DeviceTable's lookups for one controller model. findFilter takes vendor, product and
 * kind, matches the row whose first filter has that vendor and whose normal-mode product is given,
 * and returns that row's filter of the kind; findFilterByProduct does the same by product alone.
 * The row's driver filter carries the DFU interface class and IOUSBDevice service, and its HID
 * filter the HID class and IOHIDDevice. Zero IDs, another vendor, a row without the kind, or a
 * product that is no row key give null.
 */
#include "hl/DeviceTable.h"

#include <gtest/gtest.h>

using namespace Lumo::Lhl2;

namespace {

// The maker's VELTRO Q4, one of the models the device table knows.
constexpr std::uint16_t kQ4Vendor = 0x3A7C;
constexpr std::uint16_t kQ4Product = 0x0140;

} // namespace
// eDescriptorsOrPath returns the row's first filter, which here is the driver filter.
constexpr auto kAny = USBDeviceFilter::eDescriptorsOrPath, kHid = USBDeviceFilter::eHidAttributes,
               kDriver = USBDeviceFilter::eDriverDescriptors;

TEST(DeviceTableTest, ControllerRowHasTheDfuAndHidFilters) {
    const USBDeviceFilter* dfu = DeviceTable::findFilter(kQ4Vendor, kQ4Product, kDriver);
    ASSERT_TRUE(dfu);
    EXPECT_EQ(dfu->interfaceClass, "lumodfu-guid-magic");
    EXPECT_EQ(dfu->serviceClass, "IOUSBDevice");
    EXPECT_EQ(dfu->productId, kQ4Product);
    const USBDeviceFilter* hid = DeviceTable::findFilter(kQ4Vendor, kQ4Product, kHid);
    ASSERT_TRUE(hid);
    EXPECT_EQ(hid->interfaceClass, "hid-guid-magic");
    EXPECT_EQ(hid->serviceClass, "IOHIDDevice");
    EXPECT_EQ(DeviceTable::findFilter(kQ4Vendor, kQ4Product, kAny), dfu)
        << "eDescriptorsOrPath takes the row's first filter";
}

TEST(DeviceTableTest, LookUps) {
    const auto v = kQ4Vendor;
    EXPECT_EQ(DeviceTable::findFilter(0, kQ4Product, kDriver), nullptr);
    EXPECT_EQ(DeviceTable::findFilter(v, 0, kDriver), nullptr);
    EXPECT_EQ(DeviceTable::findFilter(0x1234, kQ4Product, kDriver), nullptr)
        << "the vendor of the row's first filter must match";
    EXPECT_EQ(DeviceTable::findFilter(v, 0x0100, kDriver), nullptr) << "a row without the kind";
    EXPECT_EQ(DeviceTable::findFilterByProduct(0, kDriver), nullptr);
    const USBDeviceFilter* byProduct = DeviceTable::findFilterByProduct(kQ4Product, kDriver);
    ASSERT_TRUE(byProduct);
    EXPECT_EQ(byProduct->vendorId, v);
    EXPECT_EQ(DeviceTable::findFilterByProduct(kQ4Product + 2, kDriver), nullptr)
        << "rows are keyed by the normal-mode product ID";
}
