#include "update/UpdateVerdict.h"
#include "firmware/ControllerIds.h"
#include "support/UpdateLogicStub.h"

#include <gtest/gtest.h>

using namespace Lumo;
using V = UpdateVerdict;

namespace {

struct tCase {
    const char* name;
    bool found;
    const char* serial;
    bool inDfuMode;
    const char* installed;
    V::eOutcome outcome;
    bool settled;
};

void PrintTo(const tCase& c, std::ostream* os) {
    *os << c.name;
}

V::tSighting sighting(const tCase& c) {
    V::tSighting seen;
    seen.found = c.found;
    seen.identity.serialNumber = c.serial;
    seen.identity.productId =
        c.inDfuMode ? VQ4::kControllerDfuProductId : VQ4::kControllerProductId;
    seen.installedRevision = c.installed;
    seen.newestRevision = "0.2.7";
    return seen;
}

class UpdateVerdictTest : public ::testing::TestWithParam<tCase> {};

} // namespace

// What came back after the download, for the controller "VQ4-1" updated to
// 0.2.7: only that controller running its firmware at 0.2.7 is updated; a
// controller that is not back, only its boot loader or another controller
// may still come back; another release ends the checks as a failure.
TEST_P(UpdateVerdictTest, ClassifiesWhatCameBack) {
    const tCase& c = GetParam();
    const V::eOutcome outcome = V::classify(sighting(c), "VQ4-1");
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(V::isSettled(outcome), c.settled);
}

INSTANTIATE_TEST_SUITE_P(
    Sightings, UpdateVerdictTest,
    ::testing::Values(
        tCase{"RunsTheNewestRelease", true, "VQ4-1", false, "0.2.7", V::eRunsNewest, true},
        tCase{"NotBack", false, "", false, "", V::eNotBack, false},
        tCase{"BackOnlyAsItsBootLoader", true, "VQ4-1", true, "0.2.7", V::eBootLoaderOnly, false},
        tCase{"BootLoaderReportingAnyRelease", true, "VQ4-1", true, "1.0.0", V::eBootLoaderOnly,
              false},
        tCase{"BackWithAnotherRelease", true, "VQ4-1", false, "0.2.6", V::eOtherRelease, true},
        tCase{"AnotherControllerAtTheNewestRelease", true, "VQ4-2", false, "0.2.7",
              V::eOtherController, false},
        tCase{"AnotherControllersBootLoader", true, "VQ4-2", true, "0.2.6", V::eOtherController,
              false}),
    [](const auto& info) { return std::string(info.param.name); });

// A controller that reported no serial number cannot be told from another
// one: whichever comes back counts as it.
TEST(UpdateVerdictSerialTest, WithoutASerialNumberAnyControllerCounts) {
    V::tSighting seen;
    seen.found = true;
    seen.identity.serialNumber = "VQ4-2";
    seen.identity.productId = VQ4::kControllerProductId;
    seen.installedRevision = seen.newestRevision = "0.2.7";
    EXPECT_EQ(V::classify(seen, ""), V::eRunsNewest);
}

// A look reads the controller only when the scan found one.
TEST(UpdateVerdictLookTest, ReadsTheIdentityOnlyOfAFoundController) {
    struct Logic : Testing::UpdateLogicStub {
        bool found = false;
        int reads = 0;
        bool scanForDevice() override { return found; }
        tDeviceInfo deviceInfo() override {
            ++reads;
            tDeviceInfo d;
            d.identity.serialNumber = "VQ4-1";
            d.installedRevision = "0.2.6";
            d.newestRevision = "0.2.7";
            return d;
        }
    } logic;
    const V::tSighting absent = V::look(logic);
    EXPECT_FALSE(absent.found);
    EXPECT_EQ(logic.reads, 0);
    logic.found = true;
    const V::tSighting present = V::look(logic);
    EXPECT_TRUE(present.found);
    EXPECT_EQ(present.identity.serialNumber, "VQ4-1");
    EXPECT_EQ(present.installedRevision, "0.2.6");
    EXPECT_EQ(present.newestRevision, "0.2.7");
    EXPECT_EQ(logic.reads, 1);
}
