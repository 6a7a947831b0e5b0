/*
 * Checks VirtualControllerSetup, which builds a simulated controller from
 * Lhl2::VirtualControllerSettings. The tests cover how it parses revision texts and fault options,
 * and that each fault name it lists is one it accepts. They also check that building a setup is
 * what reads LUMO_TIME_SCALE, and that VQ4UpdaterUpgradeLogic finds the simulated controller where
 * its settings place it. Tests that change GP::TimeScale set it back to 1 at their end, because
 * the factor outlives each test and the time-scale test expects 1.0 before it builds a setup.
 */
#include "drivers/VirtualControllerSetup.h"
#include "gp/TimeScale.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using namespace Lumo;

TEST(VirtualControllerSetupTest, RevisionTexts) {
    // Major takes the high byte and minor and patch one hex digit each, so "1.2.3" gives 0x0123
    // and "255.15.15" is the largest, 0xFFFF.
    EXPECT_EQ(VirtualControllerSetup::parseRevision("0.2.6"), 0x0026);
    EXPECT_EQ(VirtualControllerSetup::parseRevision("1.2.3"), 0x0123);
    EXPECT_EQ(VirtualControllerSetup::parseRevision("255.15.15"), 0xFFFF);
    // Refused: fewer or more than three parts, a minor or patch above 15, a major above 255, and
    // parts that are empty, not digits or signed.
    for (const char* bad : {"", "0.2", "0.2.16", "256.0.0", "a.b.c", "0..1", "0.2.6.1", "-1.2.3"})
        EXPECT_FALSE(VirtualControllerSetup::parseRevision(bad)) << bad;
}

TEST(VirtualControllerSetupTest, FaultOptions) {
    // Each option changes the one settings object s, so the settings build up, and the refused
    // options at the end are tried on that already changed s.
    Lhl2::VirtualControllerSettings s;
    EXPECT_TRUE(VirtualControllerSetup::applyFault("error-at-block=12", s));
    EXPECT_EQ(s.faults.errorStatusAtBlock, 12u);
    EXPECT_TRUE(VirtualControllerSetup::applyFault("transfer-size=8192", s));
    EXPECT_EQ(s.dfuTransferSize, 8192);
    EXPECT_EQ(s.runtimeTransferSize, 8192) << "both functional descriptors state it";
    EXPECT_TRUE(VirtualControllerSetup::applyFault("short-answer-at-block=4", s));
    EXPECT_EQ(s.faults.shortAnswerAtBlock, 4u);
    EXPECT_TRUE(VirtualControllerSetup::applyFault("manifest-after-block=6", s));
    EXPECT_EQ(s.faults.manifestAfterBlock, 6u);
    EXPECT_TRUE(VirtualControllerSetup::applyFault("return-revision=0.2.5", s));
    EXPECT_EQ(s.faults.returnRevision, 0x0025);
    EXPECT_TRUE(VirtualControllerSetup::applyFault("tolerant", s));
    EXPECT_TRUE(s.attributes & Lhl2::Dfu::kManifestationTolerant);
    // Options change bits of attributes: tolerant sets one and no-will-detach clears another.
    EXPECT_TRUE(VirtualControllerSetup::applyFault("no-will-detach", s));
    EXPECT_FALSE(s.attributes & Lhl2::Dfu::kWillDetach);
    EXPECT_TRUE(VirtualControllerSetup::applyFault("manifest-wait-reset", s));
    EXPECT_TRUE(s.manifestWaitsForReset);
    EXPECT_TRUE(VirtualControllerSetup::applyFault("unplugged", s));
    EXPECT_TRUE(s.startUnplugged);
    // Refused here: an unknown name, a name that needs a value given without one, a value that is
    // not a number, a value on a plain flag, a transfer size of 70000, and a revision of one part.
    for (const char* bad : {"nonsense", "error-at-block", "error-at-block=x", "tolerant=1",
                            "transfer-size=70000", "return-revision=9"})
        EXPECT_FALSE(VirtualControllerSetup::applyFault(bad, s)) << bad;
}

// The names offered in the help are the names the parser takes.
TEST(VirtualControllerSetupTest, EveryListedFaultIsAccepted) {
    // The placeholders the help uses, each with a value applyFault takes; a listed name with a
    // placeholder not in this table would reach applyFault unreplaced and fail.
    const std::pair<const char*, const char*> values[] = {
        {"=N", "=1024"}, {"=K", "=3"}, {"=X.Y.Z", "=0.2.5"}, {"=MS", "=20"}};
    for (std::string name : VirtualControllerSetup::faultNames()) {
        // Only the first occurrence of each placeholder is replaced; names without one, such as
        // plain flags, are passed as listed.
        for (auto [placeholder, value] : values)
            if (auto at = name.find(placeholder); at != std::string::npos)
                name.replace(at, std::string(placeholder).size(), value);
        // Fresh settings for each name, so no option depends on one applied before it.
        Lhl2::VirtualControllerSettings s;
        EXPECT_TRUE(VirtualControllerSetup::applyFault(name, s)) << name;
    }
}

// Only a simulation takes its pace from the environment.
TEST(VirtualControllerSetupTest, SimulationTakesTheTimeScaleFromTheEnvironment) {
    setenv("LUMO_TIME_SCALE", "0.01", 1);
    // The variable is set, but until a setup is built the factor keeps its default of 1.0.
    EXPECT_EQ(GP::TimeScale::factor(), 1.0) << "nothing reads it on its own";
    {
        VirtualControllerSetup sim(Lhl2::VirtualControllerSettings{});
        EXPECT_EQ(GP::TimeScale::factor(), 0.01);
    }
    // Put back by hand so later tests in the process do not run at 0.01 of the pace.
    GP::TimeScale::setFactor(1);
    unsetenv("LUMO_TIME_SCALE");
}

// "No controller connected": the controller exists but is not on the bus
// until someone plugs it.
TEST(VirtualControllerSetupTest, AnUnpluggedControllerIsNotFoundUntilPlugged) {
    Lhl2::VirtualControllerSettings settings;
    settings.startUnplugged = true;
    // The setup must outlive the scans, since plugging its controller is what makes the second
    // scan succeed.
    VirtualControllerSetup sim(settings);
    VQ4UpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.scanForDevice());
    sim.controller().plug();
    EXPECT_TRUE(logic.scanForDevice());
}

// A controller that refuses DETACH but is then power-cycled into its update
// mode is found there without a second DETACH.
TEST(VirtualControllerSetupTest, RefusedDetachThenDfuModeIsFoundInDfuMode) {
    Lhl2::VirtualControllerSettings settings;
    ASSERT_TRUE(VirtualControllerSetup::applyFault("refuse-detach-then-dfu", settings));
    // Set before the setup is built, so the simulated power cycle into update mode runs at 0.01 of
    // its pace.
    GP::TimeScale::setFactor(0.01);
    {
        VirtualControllerSetup sim(settings);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        // The controller refuses the DETACH, so entering update mode fails, yet the controller
        // then shows up in that mode on its own.
        EXPECT_FALSE(logic.enterDfuMode());
        EXPECT_TRUE(logic.findDfuDevice());
        EXPECT_EQ(sim.controller().mode(), Lhl2::VirtualController::eDfuMode);
        EXPECT_EQ(sim.controller().detachRequests(), 0u) << "the refused one is not counted";
    }
    GP::TimeScale::setFactor(1);
}
