#include "update/FirmwareUpdaterConfig.h"
#include "firmware/FirmwareImage.h"
#include "hl/FirmwareImageLayout.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <boost/function/function_base.hpp>
#include <gtest/gtest.h>
#include <vector>

using namespace Lumo;

TEST(FirmwareUpdaterConfigTest, EmptyOperationsRaiseTheEmptyFunctionError) {
    FirmwareUpdaterConfig empty;
    try {
        empty.scanForDevice();
        FAIL() << "an empty operation ran";
    } catch (const boost::bad_function_call& e) {
        EXPECT_STREQ(e.what(), "call to empty boost::function");
    }
    std::atomic<std::int32_t> r{-1};
    EXPECT_THROW(empty.startUpdate(r), boost::bad_function_call);
}

TEST(FirmwareUpdaterConfigTest, ProductRecordCarriesTheTextsAndCallsTheLogic) {
    VQ4UpdaterUpgradeLogic logic;
    FirmwareUpdaterConfig c = FirmwareUpdaterConfig::forVQ4(logic);
    EXPECT_EQ(c.productName, "Veltro Q4");
    EXPECT_EQ(c.productCode, "VQ4");
    EXPECT_EQ(c.displayName, "VELTRO Q4 UPDATER");
    EXPECT_EQ(c.windowTitle, c.applicationName);
    EXPECT_EQ(c.noticeText.size(), 7u);
    EXPECT_TRUE(c.contributorsLine5.empty());
    EXPECT_EQ(c.instanceKey, "vq4-updater");
    FirmwareUpdaterConfig copy = c;
    Lhl2::USBDeviceInfo info;
    std::string installed = "x", newest;
    bool available = true;
    copy.getDeviceInfo(info, installed, newest, available);
    EXPECT_EQ(newest, "0.2.7") << "the copy calls the same logic";
    EXPECT_FALSE(copy.isUpdateRunning());
    std::atomic<std::int32_t> r{5};
    EXPECT_FALSE(copy.startUpdate(r));
    EXPECT_EQ(r.load(), -1) << "the caller's own variable";
}
