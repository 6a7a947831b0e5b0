/*
 * Checks that FirmwareUpdaterConfig::forVQ4() carries the expected product texts, version line and
 * instance key, and exactly one non-empty credit line per ThirdPartyComponents::kCreditsLines.
 */
#include "update/FirmwareUpdaterConfig.h"
#include "update/ThirdPartyComponents.h"

#include <gtest/gtest.h>

using namespace Lumo;

TEST(FirmwareUpdaterConfigTest, ProductRecordCarriesTheTexts) {
    const FirmwareUpdaterConfig c = FirmwareUpdaterConfig::forVQ4();
    EXPECT_EQ(c.productName, "Veltro Q4");
    EXPECT_EQ(c.productCode, "VQ4");
    EXPECT_EQ(c.displayName, "VELTRO Q4 UPDATER");
    // The title is compared with applicationName, not with a literal.
    EXPECT_EQ(c.windowTitle, c.applicationName);
    EXPECT_EQ(c.noticeText.size(), 7u);
    EXPECT_EQ(c.version, "3.16.0 \xc2\xb7 firmware 0.2.7");
    EXPECT_EQ(c.instanceKey, "vq4-updater");
    // The credits, a line each, none of them empty.
    ASSERT_EQ(c.contributors.size(), std::size_t(ThirdPartyComponents::kCreditsLines));
    for (const std::string& line : c.contributors)
        EXPECT_FALSE(line.empty());
}
