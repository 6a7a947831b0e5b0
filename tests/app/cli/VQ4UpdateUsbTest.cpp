// The command-line updater on the real USB driver: controllers of every kind
// the DFU 1.1 standard allows are shown to libusb through umockdev's sysfs
// and usbfs emulation, and each one is updated and confirmed by the revision
// it reports afterwards.
#include "CommandLineUpdater.h"
#include "ExitCode.h"
#include "RealDrivers.h"
#include "VQ4UpdaterUpgradeLogic.h"
#include "VirtualControllerSetup.h"
#include "gp/TimeScale.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/DriverRegistry.h"
#include "support/UsbfsBridge.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace Lumo;
namespace ExitCode = Lumo::Cli::ExitCode;

namespace {

class VQ4UpdateUsbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seconds in thirtieths: the emulated bus needs a real while to show a
        // re-enumerated device to libusb (a busy machine more), and the
        // updater's searches must not run out before it can.
        GP::TimeScale::setFactor(1.0 / 30);
        // The testbed first: libusb has to find the mocked sysfs and udev.
        m_testbed = umockdev_testbed_new();
        m_drivers = std::make_unique<RealDrivers>();
        ASSERT_TRUE(m_drivers->usbAvailable());
    }
    void TearDown() override {
        m_drivers.reset();
        g_object_unref(m_testbed);
        GP::TimeScale::setFactor(1);
    }
    // Waits until libusb lists the controller's DFU interface.
    static bool listed(Lhl2::Testing::UsbfsBridge& bridge, const std::string& port) {
        for (int i = 0; i < 2000; ++i) {
            bridge.settle();
            for (const auto& p : Lhl2::DriverRegistry::instance().interfacePaths(
                     Lhl2::InterfaceClasses::controllerDfu()))
                if (p.find("#1-" + port + "#") != std::string::npos)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    UMockdevTestbed* m_testbed = nullptr;
    std::unique_ptr<RealDrivers> m_drivers;
};

} // namespace

TEST_F(VQ4UpdateUsbTest, UpdatesEveryKindOfControllerOverLibusb) {
    const struct {
        const char* kind;
        std::vector<const char*> faults;
        std::uint32_t resets;
    } cases[] = {
        {"detaches and reboots by itself", {}, 0},
        {"waits for the reset after DETACH (no bitWillDetach)", {"no-will-detach"}, 1},
        {"waits in dfuMANIFEST-WAIT-RESET", {"manifest-wait-reset"}, 1},
        {"waits for both resets", {"no-will-detach", "manifest-wait-reset"}, 2},
        {"manifestation tolerant", {"tolerant"}, 1},
    };
    // The controller's own firmware, as a real build carries it.
    const auto bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    const FirmwareImage image(bytes, 0x0027);
    unsigned port = 0;
    for (const auto& k : cases) {
        ++port;
        Lhl2::VirtualControllerSettings s;
        s.serialNumber = "VQ4-USB-" + std::to_string(port);
        for (const char* f : k.faults)
            ASSERT_TRUE(VirtualControllerSetup::applyFault(f, s));
        auto controller = std::make_shared<Lhl2::VirtualController>(s);
        auto bridge = std::make_unique<Lhl2::Testing::UsbfsBridge>(m_testbed, controller, port);
        controller->plug();
        ASSERT_TRUE(listed(*bridge, std::to_string(port))) << k.kind;

        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* stream = open_memstream(&text, &size);
        int code;
        {
            VQ4UpdaterUpgradeLogic logic(image);
            FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4(logic);
            Cli::CommandLineUpdater::tIo io;
            io.out = io.err = stream;
            io.in = -1;
            code = Cli::CommandLineUpdater(logic, config, io).update(true);
        }
        std::fclose(stream);
        std::string out(text, size);
        std::free(text);
        EXPECT_EQ(code, ExitCode::kUpdated) << k.kind << "\n" << out;
        EXPECT_NE(out.find("Updated to revision 0.2.7."), std::string::npos) << k.kind << "\n"
                                                                             << out;
        EXPECT_EQ(controller->releaseNumber(), 0x0027) << k.kind;
        EXPECT_EQ(controller->flashImage(), bytes) << k.kind;
        EXPECT_EQ(controller->resetRequests(), k.resets) << k.kind;
        controller->unplug();
        bridge.reset();
    }
}

// Another program has claimed the controller's DFU interface (another
// updater, or a DFU tool): the claim is refused as busy, the update ends as
// "in use", and nothing reaches the controller, neither DETACH nor, in DFU
// mode, a block, ABORT or the USB reset that needs no claim and would cut
// the other program's download short.
TEST_F(VQ4UpdateUsbTest, AControllerClaimedByAnotherProgramGetsNothing) {
    unsigned port = 10;
    for (bool inDfuMode : {false, true}) {
        ++port;
        Lhl2::VirtualControllerSettings s;
        s.serialNumber = "VQ4-USB-" + std::to_string(port);
        s.startInDfuMode = inDfuMode;
        auto controller = std::make_shared<Lhl2::VirtualController>(s);
        auto bridge = std::make_unique<Lhl2::Testing::UsbfsBridge>(m_testbed, controller, port);
        controller->plug();
        // The DFU interface of the mode the controller is in now.
        bridge->claimElsewhere(controller->dfuInterface()->interfaceNumber);
        ASSERT_TRUE(listed(*bridge, std::to_string(port)));

        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* stream = open_memstream(&text, &size);
        int code;
        {
            const auto bytes =
                Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
            VQ4UpdaterUpgradeLogic logic(FirmwareImage(bytes, 0x0027));
            FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4(logic);
            Cli::CommandLineUpdater::tIo io;
            io.out = io.err = stream;
            io.in = -1;
            code = Cli::CommandLineUpdater(logic, config, io).update(true);
        }
        std::fclose(stream);
        std::string out(text, size);
        std::free(text);
        EXPECT_EQ(code, ExitCode::kInUse) << out;
        EXPECT_NE(out.find("is in use by another program; nothing was sent to it."),
                  std::string::npos)
            << out;
        EXPECT_EQ(controller->detachRequests(), 0u);
        EXPECT_EQ(controller->abortRequests(), 0u);
        EXPECT_EQ(controller->resetRequests(), 0u);
        EXPECT_EQ(controller->blocksReceived(), 0u);
        controller->unplug();
        bridge.reset();
    }
}

// Two controllers on the bus: list shows both with their modes, and an
// update chosen by serial number reaches the chosen one only.
TEST_F(VQ4UpdateUsbTest, ListsTwoControllersAndUpdatesOnlyTheChosenOne) {
    std::vector<std::shared_ptr<Lhl2::VirtualController>> controllers;
    std::vector<std::unique_ptr<Lhl2::Testing::UsbfsBridge>> bridges;
    for (unsigned port : {21u, 22u}) {
        Lhl2::VirtualControllerSettings s;
        s.serialNumber = "VQ4-USB-" + std::to_string(port);
        s.releaseNumber = 0x0026;
        s.startInDfuMode = port == 22;
        controllers.push_back(std::make_shared<Lhl2::VirtualController>(s));
        bridges.push_back(
            std::make_unique<Lhl2::Testing::UsbfsBridge>(m_testbed, controllers.back(), port));
        controllers.back()->plug();
        ASSERT_TRUE(listed(*bridges.back(), std::to_string(port)));
    }
    const auto bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    const FirmwareImage image(bytes, 0x0027);
    // Runs one command on a logic of its own; its output.
    auto run = [&](const std::function<int(Cli::CommandLineUpdater&)>& command,
                   const std::string& serial, int& code) {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* stream = open_memstream(&text, &size);
        {
            VQ4UpdaterUpgradeLogic logic(image);
            logic.chooseSerial(serial);
            FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4(logic);
            Cli::CommandLineUpdater::tIo io;
            io.out = io.err = stream;
            io.in = -1;
            Cli::CommandLineUpdater updater(logic, config, io);
            code = command(updater);
        }
        std::fclose(stream);
        std::string out(text, size);
        std::free(text);
        return out;
    };

    int code = -1;
    std::string list = run([](Cli::CommandLineUpdater& u) { return u.list(); }, {}, code);
    EXPECT_EQ(code, ExitCode::kUpdated) << list;
    EXPECT_EQ(list, "SERIAL      MODE     INSTALLED  FIRMWARE  UPDATE\n"
                    "VQ4-USB-21  runtime  0.2.6      0.2.7     yes\n"
                    "VQ4-USB-22  dfu      -          0.2.7     yes\n");

    std::string update =
        run([](Cli::CommandLineUpdater& u) { return u.update(true); }, "VQ4-USB-21", code);
    EXPECT_EQ(code, ExitCode::kUpdated) << update;
    EXPECT_NE(update.find("Updated to revision 0.2.7."), std::string::npos) << update;
    EXPECT_EQ(controllers[0]->flashImage(), bytes);
    EXPECT_EQ(controllers[1]->blocksReceived(), 0u);
    EXPECT_EQ(controllers[1]->resetRequests(), 0u);
    EXPECT_EQ(controllers[1]->abortRequests(), 0u);
    EXPECT_EQ(controllers[1]->mode(), Lhl2::VirtualController::eDfuMode);
    for (auto& c : controllers)
        c->unplug();
    bridges.clear();
}
