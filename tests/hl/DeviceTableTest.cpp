#include "hl/DeviceTable.h"
#include "hl/DeviceConfiguration.h"

#include <gtest/gtest.h>

using namespace Lumo::Lhl2;
constexpr auto kAny = USBDeviceFilter::eDescriptorsOrPath, kHid = USBDeviceFilter::eHidAttributes,
               kDriver = USBDeviceFilter::eDriverDescriptors;

TEST(DeviceTableTest, ControllerRowHasTheDfuAndHidFilters) {
    const USBDeviceFilter* dfu =
        DeviceTable::findFilter(Config::kControllerVendorId, Config::kControllerProductId, kDriver);
    ASSERT_TRUE(dfu);
    EXPECT_EQ(dfu->interfaceClass, "lumodfu-guid-magic");
    EXPECT_EQ(dfu->serviceClass, "IOUSBDevice");
    EXPECT_EQ(dfu->productId, Config::kControllerProductId);
    const USBDeviceFilter* hid =
        DeviceTable::findFilter(Config::kControllerVendorId, Config::kControllerProductId, kHid);
    ASSERT_TRUE(hid);
    EXPECT_EQ(hid->interfaceClass, "hid-guid-magic");
    EXPECT_EQ(hid->serviceClass, "IOHIDDevice");
    EXPECT_EQ(
        DeviceTable::findFilter(Config::kControllerVendorId, Config::kControllerProductId, kAny),
        dfu)
        << "eDescriptorsOrPath takes the row's first filter";
}

TEST(DeviceTableTest, LookUps) {
    const auto v = Config::kControllerVendorId;
    EXPECT_EQ(DeviceTable::findFilter(0, Config::kControllerProductId, kDriver), nullptr);
    EXPECT_EQ(DeviceTable::findFilter(v, 0, kDriver), nullptr);
    EXPECT_EQ(DeviceTable::findFilter(0x1234, Config::kControllerProductId, kDriver), nullptr)
        << "the vendor of the row's first filter must match";
    EXPECT_EQ(DeviceTable::findFilter(v, 0x0100, kDriver), nullptr) << "a row without the kind";
    EXPECT_EQ(DeviceTable::findFilterByProduct(0, kDriver), nullptr);
    const USBDeviceFilter* byProduct =
        DeviceTable::findFilterByProduct(Config::kControllerProductId, kDriver);
    ASSERT_TRUE(byProduct);
    EXPECT_EQ(byProduct->vendorId, v);
    EXPECT_EQ(DeviceTable::findFilterByProduct(Config::kControllerProductId + 2, kDriver), nullptr)
        << "rows are keyed by the normal-mode product ID";
}
