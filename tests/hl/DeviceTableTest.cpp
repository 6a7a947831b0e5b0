#include "hl/DeviceConfiguration.h"
#include "hl/DeviceTable.h"

#include <gtest/gtest.h>

using namespace Lumo::Lhl2;

TEST(DeviceTableTest, ControllerRowHasTheDfuAndHidFilters) {
    const USBDeviceFilter* dfu =
        DeviceTable::findFilter(Config::kControllerVendorId, Config::kControllerProductId, 3);
    ASSERT_TRUE(dfu);
    EXPECT_EQ(dfu->interfaceClass, "lumodfu-guid-magic");
    EXPECT_EQ(dfu->serviceClass, "IOUSBDevice");
    EXPECT_EQ(dfu->productId, Config::kControllerProductId);
    const USBDeviceFilter* hid =
        DeviceTable::findFilter(Config::kControllerVendorId, Config::kControllerProductId, 2);
    ASSERT_TRUE(hid);
    EXPECT_EQ(hid->interfaceClass, "hid-guid-magic");
    EXPECT_EQ(hid->serviceClass, "IOHIDDevice");
    EXPECT_EQ(DeviceTable::findFilter(Config::kControllerVendorId, Config::kControllerProductId, 0),
              dfu)
        << "kind 0 takes the row's first filter";
}

TEST(DeviceTableTest, LookUps) {
    const auto v = Config::kControllerVendorId;
    EXPECT_EQ(DeviceTable::findFilter(0, Config::kControllerProductId, 3), nullptr);
    EXPECT_EQ(DeviceTable::findFilter(v, 0, 3), nullptr);
    EXPECT_EQ(DeviceTable::findFilter(0x1234, Config::kControllerProductId, 3), nullptr)
        << "the vendor of the row's first filter must match";
    EXPECT_EQ(DeviceTable::findFilter(v, 0x0100, 3), nullptr) << "a row without the kind";
    EXPECT_EQ(DeviceTable::findFilterByProduct(0, 3), nullptr);
    const USBDeviceFilter* byProduct =
        DeviceTable::findFilterByProduct(Config::kControllerProductId, 3);
    ASSERT_TRUE(byProduct);
    EXPECT_EQ(byProduct->vendorId, v);
    EXPECT_EQ(DeviceTable::findFilterByProduct(Config::kControllerProductId + 2, 3), nullptr)
        << "rows are keyed by the normal-mode product ID";
}
