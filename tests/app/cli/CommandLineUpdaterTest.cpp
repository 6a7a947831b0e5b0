// The command-line updater in the process, on drivers a spawned program
// cannot be given: a USB driver that cannot look at the bus, and hardware
// that must never get the generated test image, a controller whose new
// firmware does not start.
#include "cli/CommandLineUpdater.h"
#include "cli/ExitCode.h"
#include "cli/JsonView.h"
#include "cli/TextView.h"
#include "drivers/VirtualControllerSetup.h"
#include "firmware/ControllerIds.h"
#include "firmware/FirmwareFile.h"
#include "firmware/MinisignVerifier.h"
#include "gp/ErrorCodes.h"
#include "gp/TimeScale.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/virtual/VirtualController.h"
#include "hl/driver/virtual/VirtualDriver.h"
#include "support/FirmwareFiles.h"
#include "support/PrivateRuntimeDirectory.h"
#include "support/UpdateLogicStub.h"
#include "update/ControllerLock.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Lumo;
namespace ExitCode = Lumo::Cli::ExitCode;

namespace {

// A USB driver that cannot see the bus at all.
class UnreachableUsb : public Lhl2::DeviceDriver {
public:
    std::string name() const override { return "usb"; }
    std::vector<std::string> interfacePaths(const GP::Guid&) override { return {}; }
    std::string failure() const override { return "cannot list USB devices (LIBUSB_ERROR_ACCESS)"; }
    std::unique_ptr<Lhl2::DriverHandle> open(const std::string&, std::uint32_t& error) override {
        error = GP::Err::kFileNotFound;
        return nullptr;
    }
};

// Virtual controllers shown as hardware.
class HardwareLikeDriver : public Lhl2::VirtualDriver {
public:
    bool isVirtual() const override { return false; }
};

struct Outcome {
    int code = -1;
    std::string out;
    std::string err; // with json only; text has stderr in out
};

// A stream collected in memory.
class Collected {
public:
    Collected() : m_stream(open_memstream(&m_text, &m_size)) {}
    ~Collected() {
        if (m_stream)
            std::fclose(m_stream);
        std::free(m_text);
    }
    std::FILE* stream() const { return m_stream; }
    std::string take() {
        std::fclose(m_stream);
        m_stream = nullptr;
        return std::string(m_text, m_size);
    }

private:
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_stream;
};

// A logic of the test's in front of the real one.
using tWrap = std::function<std::unique_ptr<IUpdateLogic>(IUpdateLogic&)>;

// Runs one command of the updater; as text, what it writes to stdout and
// stderr is collected together; as JSON (json), apart. wrap may put a logic
// that answers some calls itself in front of the real one.
Outcome run(bool update, const tWrap& wrap = {},
            const FirmwareImage& image = FirmwareImage::builtIn(), const std::string& serial = {},
            bool allowUnsigned = false, bool json = false) {
    Collected out, err;
    VQ4UpdaterUpgradeLogic logic(image);
    logic.chooseSerial(serial);
    logic.allowUnsigned(allowUnsigned);
    const FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4();
    std::unique_ptr<IUpdateLogic> wrapper = wrap ? wrap(logic) : nullptr;
    Cli::CommandLineUpdater::tIo io;
    io.err = json ? err.stream() : out.stream();
    io.in = -1;
    std::unique_ptr<Cli::RecordView> view;
    if (json)
        view = std::make_unique<Cli::JsonView>(out.stream(), err.stream(), false);
    else
        view = std::make_unique<Cli::TextView>(out.stream(), out.stream(), false);
    Cli::CommandReport report(update ? Cli::UpdateRecord::eUpdate : Cli::UpdateRecord::eInfo,
                              *view);
    Cli::CommandLineUpdater updater(wrapper ? *wrapper : logic, config, io, report);
    Outcome o;
    o.code = update ? updater.update(true) : updater.info();
    o.out = out.take();
    o.err = err.take();
    return o;
}

// The document of a command run with JSON output.
nlohmann::json runJson(bool update, const std::string& serial = {}) {
    Outcome o = run(update, {}, FirmwareImage::builtIn(), serial, false, true);
    nlohmann::json doc = nlohmann::json::parse(o.out);
    EXPECT_EQ(doc["exit_code"], o.code);
    return doc;
}

class CommandLineUpdaterTest : public ::testing::Test {
protected:
    // Its locks apart from those of the tests running beside it.
    Lumo::Testing::PrivateRuntimeDirectory runtimeDirectory;

    void SetUp() override { GP::TimeScale::setFactor(0.005); }
    void TearDown() override {
        for (auto& d : drivers)
            Lhl2::DriverRegistry::instance().remove(d);
        GP::TimeScale::setFactor(1);
    }
    void add(std::shared_ptr<Lhl2::DeviceDriver> d) {
        Lhl2::DriverRegistry::instance().add(d);
        drivers.push_back(std::move(d));
    }
    std::vector<std::shared_ptr<Lhl2::DeviceDriver>> drivers;
};

// A scripted controller at 0.2.6 ("VQ4-0001234") whose download reports
// success; afterwards every scan finds a controller at 0.2.7 whose identity
// comes from seenAfter.
class SuccessfulDownload : public Testing::ForwardingUpdateLogic {
public:
    SuccessfulDownload(IUpdateLogic& inner, std::function<void(Lhl2::USBDeviceInfo&)> seenAfter)
        : ForwardingUpdateLogic(inner), m_seenAfter(std::move(seenAfter)) {}

    bool scanForDevice() override { return true; }
    bool enterDfuMode() override { return true; }
    bool startUpdate(IUpdateObserver& observer) override {
        m_rebooted = true;
        m_observer = &observer;
        return true;
    }
    bool pollUpdate() override {
        if (!m_observer)
            return false;
        tOutcome done;
        done.result = eSucceeded;
        std::exchange(m_observer, nullptr)->onFinished(done);
        return false;
    }
    bool isUpdateRunning() override { return false; }
    tDeviceInfo deviceInfo() override {
        tDeviceInfo d;
        d.identity.serialNumber = "VQ4-0001234";
        d.identity.productId = VQ4::kControllerProductId;
        if (m_rebooted)
            m_seenAfter(d.identity);
        d.installedRevision = m_rebooted ? "0.2.7" : "0.2.6";
        d.newestRevision = "0.2.7";
        d.updateAvailable = !m_rebooted;
        return d;
    }

private:
    std::function<void(Lhl2::USBDeviceInfo&)> m_seenAfter;
    bool m_rebooted = false;
    IUpdateObserver* m_observer = nullptr;
};

tWrap afterASuccessfulDownload(std::function<void(Lhl2::USBDeviceInfo&)> seenAfter) {
    return [seenAfter](IUpdateLogic& inner) {
        return std::make_unique<SuccessfulDownload>(inner, seenAfter);
    };
}

bool has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(CommandLineUpdaterTest, UnreachableUsbIsNotReportedAsNoController) {
    add(std::make_shared<UnreachableUsb>());
    for (bool update : {false, true}) {
        Outcome o = run(update);
        EXPECT_EQ(o.code, ExitCode::kUsbUnavailable);
        EXPECT_TRUE(has(o.out, "USB is not available (cannot list USB devices "
                               "(LIBUSB_ERROR_ACCESS))."))
            << o.out;
        EXPECT_FALSE(has(o.out, "No Veltro Q4 controller found")) << o.out;
        nlohmann::json doc = runJson(update);
        EXPECT_EQ(doc["outcome"], "usb_unavailable");
        EXPECT_EQ(doc["usb_failure"], "cannot list USB devices (LIBUSB_ERROR_ACCESS)");
    }
}

TEST_F(CommandLineUpdaterTest, TestImageIsRefusedForARealControllerNamingTheBuildOption) {
    auto driver = std::make_shared<HardwareLikeDriver>();
    add(driver);
    auto controller = std::make_shared<Lhl2::VirtualController>();
    driver->attach(controller);
    controller->plug();

    Outcome info = run(false);
    EXPECT_EQ(info.code, ExitCode::kUpdated);
    EXPECT_TRUE(has(info.out, "Firmware image:     a generated test image of 0.2.7")) << info.out;

    Outcome update = run(true);
    EXPECT_EQ(update.code, ExitCode::kTestImage);
    EXPECT_TRUE(has(update.out, "-DVQ4_FIRMWARE_IMAGE=FILE")) << update.out;
    EXPECT_EQ(controller->detachRequests(), 0u) << "nothing was sent";
    controller->unplug();
    driver->detachAll();
}

// An image that failed its checks (a damaged program file) is never
// written, and the updater says why, with an exit code of its own.
TEST_F(CommandLineUpdaterTest, AnImageThatFailedItsChecksIsRefusedSayingWhy) {
    auto driver = std::make_shared<Lhl2::VirtualDriver>();
    add(driver);
    auto controller = std::make_shared<Lhl2::VirtualController>();
    driver->attach(controller);
    controller->plug();
    const FirmwareImage& builtIn = FirmwareImage::builtIn();
    std::vector<std::uint8_t> damaged(builtIn.bytes().begin(), builtIn.bytes().end());
    damaged[5000] ^= 0x40;
    const FirmwareImage image(damaged, builtIn.releaseNumber(), builtIn.record());

    Outcome info = run(false, {}, image);
    EXPECT_EQ(info.code, ExitCode::kUpdated);
    EXPECT_TRUE(has(info.out, "Firmware image:     a firmware image of 0.2.7 (223476 bytes) that "
                              "failed its checks and is never written: its CRC-32 is 0x"))
        << info.out;

    Outcome update = run(true, {}, image);
    EXPECT_EQ(update.code, ExitCode::kImageFailedChecks);
    EXPECT_TRUE(has(update.out, "Not updated: the firmware image this program carries failed its "
                                "checks: its CRC-32 is 0x"))
        << update.out;
    EXPECT_TRUE(has(update.out, "expected: the image is damaged. Nothing was sent; install the "
                                "program again."))
        << update.out;
    EXPECT_EQ(controller->detachRequests(), 0u) << "nothing was sent";
    controller->unplug();
    driver->detachAll();
}

// A controller whose new firmware does not start comes back as its boot
// loader in DFU mode; whatever release the boot loader reports (here the
// newest one), the update has not succeeded.
TEST_F(CommandLineUpdaterTest, AControllerBackOnlyAsItsBootLoaderIsNotUpdated) {
    auto driver = std::make_shared<Lhl2::VirtualDriver>();
    add(driver);
    Lhl2::VirtualControllerSettings settings;
    settings.faults.firmwareDoesNotStart = true;
    settings.bootLoaderRelease = 0x0027;
    auto controller = std::make_shared<Lhl2::VirtualController>(settings);
    driver->attach(controller);
    controller->plug();

    Outcome update = run(true);
    EXPECT_NE(update.code, ExitCode::kUpdated) << update.out;
    EXPECT_FALSE(has(update.out, "Updated to revision")) << update.out;
    EXPECT_EQ(controller->mode(), Lhl2::VirtualController::eDfuMode);
    controller->unplug();
    driver->detachAll();

    // Even when the download itself reported success, a controller found
    // afterwards only in DFU mode has not come back with its firmware.
    Outcome confirm = run(true, afterASuccessfulDownload([](Lhl2::USBDeviceInfo& info) {
                              info.serialNumber = "VQ4-0001234";
                              info.productId = VQ4::kControllerDfuProductId;
                          }));
    EXPECT_EQ(confirm.code, ExitCode::kNotBack) << confirm.out;
    EXPECT_TRUE(has(confirm.out, "came back in DFU mode")) << confirm.out;
    EXPECT_FALSE(has(confirm.out, "Updated to revision")) << confirm.out;
}

// A device that claims the controller's identifiers cannot drive the
// terminal through its strings: their control characters are shown escaped,
// as text and in a JSON document.
TEST_F(CommandLineUpdaterTest, DeviceStringsReachTheTerminalEscaped) {
    auto driver = std::make_shared<Lhl2::VirtualDriver>();
    add(driver);
    Lhl2::VirtualControllerSettings settings;
    settings.product = "VELTRO\x1b[2J Q4";
    settings.serialNumber = "VQ4-\x1b]0;owned\x07-1";
    auto controller = std::make_shared<Lhl2::VirtualController>(settings);
    driver->attach(controller);
    controller->plug();

    Outcome info = run(false);
    EXPECT_EQ(info.code, ExitCode::kUpdated) << info.out;
    EXPECT_EQ(info.out.find('\x1b'), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find('\x07'), std::string::npos) << info.out;
    EXPECT_TRUE(has(info.out, "Controller:         VELTRO\\x1b[2J Q4")) << info.out;
    EXPECT_TRUE(has(info.out, "Serial number:      VQ4-\\x1b]0;owned\\x07-1")) << info.out;

    // A script gets them as the device gave them, escaped by JSON only.
    Outcome json = run(false, {}, FirmwareImage::builtIn(), {}, false, true);
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << json.out;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["controller"]["product"], "VELTRO\x1b[2J Q4");
    EXPECT_EQ(doc["controller"]["serial_number"], "VQ4-\x1b]0;owned\x07-1");
    controller->unplug();
    driver->detachAll();
}

// Only the controller that was updated confirms the update: another one at
// the newest release, found while the updated one stays away, is not taken
// for it.
TEST_F(CommandLineUpdaterTest, AnotherControllerAtTheNewestReleaseDoesNotConfirmTheUpdate) {
    Outcome confirm = run(true, afterASuccessfulDownload([](Lhl2::USBDeviceInfo& info) {
                              info.serialNumber = "VQ4-0009999";
                              info.productId = VQ4::kControllerProductId;
                          }));
    EXPECT_EQ(confirm.code, ExitCode::kNotBack) << confirm.out;
    EXPECT_TRUE(has(confirm.out, "did not come back")) << confirm.out;
    EXPECT_FALSE(has(confirm.out, "Updated to revision")) << confirm.out;
}

// With several controllers connected the updater names them and takes one
// only when it is chosen by its serial number.
TEST_F(CommandLineUpdaterTest, SeveralControllersAreNamedAndOneIsChosenBySerialNumber) {
    auto driver = std::make_shared<Lhl2::VirtualDriver>();
    add(driver);
    std::vector<std::shared_ptr<Lhl2::VirtualController>> controllers;
    for (const char* serial : {"VQ4-A", "VQ4-B"}) {
        Lhl2::VirtualControllerSettings settings;
        settings.serialNumber = serial;
        settings.location = serial;
        controllers.push_back(std::make_shared<Lhl2::VirtualController>(settings));
        driver->attach(controllers.back());
        controllers.back()->plug();
    }

    for (bool update : {false, true}) {
        Outcome unchosen = run(update);
        EXPECT_EQ(unchosen.code, ExitCode::kSeveralControllers) << unchosen.out;
        EXPECT_TRUE(has(unchosen.out, "2 Veltro Q4 controllers are connected:\n  VQ4-A\n  VQ4-B\n"
                                      "Choose one with --serial SERIAL."))
            << unchosen.out;
    }
    Outcome chosen = run(true, {}, FirmwareImage::builtIn(), "VQ4-B");
    EXPECT_EQ(chosen.code, ExitCode::kUpdated) << chosen.out;
    EXPECT_TRUE(has(chosen.out, "Serial number:      VQ4-B")) << chosen.out;
    EXPECT_EQ(controllers[0]->detachRequests(), 0u) << "the other one got nothing";
    EXPECT_EQ(controllers[1]->detachRequests(), 1u);

    Outcome missing = run(false, {}, FirmwareImage::builtIn(), "VQ4-C");
    EXPECT_EQ(missing.code, ExitCode::kNoController) << missing.out;
    EXPECT_TRUE(has(missing.out, "No Veltro Q4 controller with serial number VQ4-C found."))
        << missing.out;
    for (auto& c : controllers)
        c->unplug();
    driver->detachAll();
}

// list keeps what it found as records, ordered by serial number whatever the
// order the bus shows them in; a serial number one controller has exactly
// chooses it even when it starts another's, and a start both have chooses
// neither.
TEST_F(CommandLineUpdaterTest, ListedControllersAreRecordsAndAnExactSerialNumberWinsOverAPrefix) {
    auto driver = std::make_shared<Lhl2::VirtualDriver>();
    add(driver);
    std::vector<std::shared_ptr<Lhl2::VirtualController>> controllers;
    for (const char* serial : {"VQ4-10", "VQ4-1"}) {
        Lhl2::VirtualControllerSettings settings;
        // VQ4-10 comes first on the bus: a scan looks for controllers in
        // runtime mode first.
        const bool first = std::string(serial) == "VQ4-10";
        settings.serialNumber = serial;
        settings.location = first ? "port1" : "port2";
        settings.startInDfuMode = !first;
        controllers.push_back(std::make_shared<Lhl2::VirtualController>(settings));
        driver->attach(controllers.back());
        controllers.back()->plug();
    }

    VQ4UpdaterUpgradeLogic logic;
    const FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4();
    Collected out;
    Cli::CommandLineUpdater::tIo io;
    io.err = out.stream();
    Cli::TextView view(out.stream(), out.stream(), false);
    Cli::CommandReport report(Cli::UpdateRecord::eList, view);
    Cli::CommandLineUpdater lister(logic, config, io, report);
    EXPECT_EQ(lister.list(), ExitCode::kUpdated);
    const auto& records = lister.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].serial, "VQ4-1");
    EXPECT_TRUE(records[0].dfuMode);
    EXPECT_EQ(records[0].installed, VQ4UpdaterUpgradeLogic::kDfuModeRevision);
    EXPECT_EQ(records[0].wouldWrite, "0.2.7");
    EXPECT_TRUE(records[0].updateAvailable);
    EXPECT_EQ(records[1].serial, "VQ4-10");
    EXPECT_FALSE(records[1].dfuMode);
    EXPECT_EQ(records[1].installed, "0.2.6");
    EXPECT_TRUE(records[1].updateAvailable);

    Outcome exact = run(true, {}, FirmwareImage::builtIn(), "VQ4-1");
    EXPECT_EQ(exact.code, ExitCode::kUpdated) << exact.out;
    EXPECT_EQ(controllers[0]->blocksReceived(), 0u) << "VQ4-10 got blocks";
    EXPECT_EQ(controllers[1]->releaseNumber(), 0x0027);

    Outcome ambiguous = run(false, {}, FirmwareImage::builtIn(), "VQ4-");
    EXPECT_EQ(ambiguous.code, ExitCode::kSeveralControllers) << ambiguous.out;
    EXPECT_TRUE(has(ambiguous.out, "2 Veltro Q4 controllers have a serial number starting with "
                                   "VQ4-:\n  VQ4-1\n  VQ4-10\n"))
        << ambiguous.out;
    for (auto& c : controllers)
        c->unplug();
    driver->detachAll();
}

// A controller another updater is working on: nothing is sent, and the
// message names that updater's process.
TEST_F(CommandLineUpdaterTest, AControllerAnotherUpdaterHoldsIsLeftAlone) {
    auto driver = std::make_shared<Lhl2::VirtualDriver>();
    add(driver);
    auto controller = std::make_shared<Lhl2::VirtualController>();
    driver->attach(controller);
    controller->plug();
    // The key the logic gives a virtual controller of this process.
    auto other = ControllerLock::take("virtual-" + std::to_string(getpid()) + "-VQ4-0001234");
    ASSERT_EQ(other.outcome, ControllerLock::eTaken) << other.why;

    Outcome update = run(true);
    EXPECT_EQ(update.code, ExitCode::kInUse) << update.out;
    EXPECT_TRUE(has(update.out, ("The controller VQ4-0001234 is in use by another program "
                                 "(process " +
                                 std::to_string(getpid()) + "); nothing was sent to it.")
                                    .c_str()))
        << update.out;
    nlohmann::json doc = runJson(true);
    EXPECT_EQ(doc["outcome"], "in_use");
    EXPECT_EQ(doc["in_use_by"], "another program (process " + std::to_string(getpid()) + ")");
    EXPECT_EQ(controller->detachRequests(), 0u);
    controller->unplug();
    driver->detachAll();
}

namespace {

using FirmwareTestSupport::FirmwareFiles;

// A .dfu file for the controller holding an image of 0.3.0.
std::vector<std::uint8_t> dfuFileBytes(const std::vector<std::uint8_t>& image) {
    FirmwareFiles::tSuffix suffix;
    suffix.vendor = VQ4::kControllerVendorId;
    suffix.product = VQ4::kControllerProductId;
    return FirmwareFiles::withSuffix(image, suffix);
}

} // namespace

// A .dfu file's image reaches the controller's flash without the suffix.
TEST_F(CommandLineUpdaterTest, AFirmwareFileIsWrittenWithoutItsSuffix) {
    FirmwareFiles files;
    const std::vector<std::uint8_t> image = FirmwareFiles::image(8192, 0x0030);
    const FirmwareFile file(files.write("new.dfu", dfuFileBytes(image)));
    ASSERT_TRUE(file.accepted()) << file.reason();
    auto driver = std::make_shared<Lhl2::VirtualDriver>();
    add(driver);
    auto controller = std::make_shared<Lhl2::VirtualController>();
    driver->attach(controller);
    controller->plug();

    Outcome update = run(true, {}, file.image());
    EXPECT_EQ(update.code, ExitCode::kUpdated) << update.out;
    EXPECT_TRUE(has(update.out, "Updated to revision 0.3.0.")) << update.out;
    EXPECT_EQ(controller->flashImage(), image);
    controller->unplug();
    driver->detachAll();
}

// A test image in a file is still one: a real controller never gets it.
TEST_F(CommandLineUpdaterTest, ATestImageFromAFileIsRefusedForARealController) {
    FirmwareFiles files;
    const FirmwareFile file(
        files.write("test.dfu", dfuFileBytes(FirmwareFiles::image(8192, 0x0030, true))));
    ASSERT_TRUE(file.accepted()) << file.reason();
    auto driver = std::make_shared<HardwareLikeDriver>();
    add(driver);
    auto controller = std::make_shared<Lhl2::VirtualController>();
    driver->attach(controller);
    controller->plug();

    Outcome refused = run(true, {}, file.image());
    EXPECT_EQ(refused.code, ExitCode::kTestImage) << refused.out;
    EXPECT_TRUE(has(refused.out, ("Not updated: the firmware is a test image of 0.3.0 (8192 bytes) "
                                  "from the file " +
                                  file.path() + ", for the virtual controller only.")
                                     .c_str()))
        << refused.out;
    EXPECT_EQ(controller->detachRequests(), 0u) << "nothing was sent";
    controller->unplug();
    driver->detachAll();
}

// A file whose release is not newer than the controller's (the same, or
// older) is refused without --allow-older before the controller is asked
// for anything: no DETACH.
TEST_F(CommandLineUpdaterTest, AFileThatIsNotNewerSendsNothing) {
    FirmwareFiles files;
    const FirmwareFile file(
        files.write("vq4-0.3.0.dfu", dfuFileBytes(FirmwareFiles::image(8192, 0x0030))));
    ASSERT_TRUE(file.accepted()) << file.reason();
    const struct {
        const char* name;
        std::uint16_t installed;
        const char* says;
    } cases[] = {
        {"the same", 0x0030, "revision 0.3.0 is not newer than the installed 0.3.0"},
        {"older", 0x0031, "revision 0.3.0 is not newer than the installed 0.3.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto driver = std::make_shared<Lhl2::VirtualDriver>();
        add(driver);
        Lhl2::VirtualControllerSettings settings;
        settings.releaseNumber = c.installed;
        auto controller = std::make_shared<Lhl2::VirtualController>(settings);
        driver->attach(controller);
        controller->plug();

        Outcome refused = run(true, {}, file.image());
        EXPECT_EQ(refused.code, ExitCode::kNotNewer) << refused.out;
        EXPECT_TRUE(has(refused.out, ("Not updated: the firmware file's " + std::string(c.says) +
                                      "; nothing was sent. --allow-older installs it all the "
                                      "same.")
                                         .c_str()))
            << refused.out;
        EXPECT_EQ(controller->detachRequests(), 0u) << "nothing was sent";
        EXPECT_EQ(controller->releaseNumber(), c.installed);
        controller->unplug();
        driver->detachAll();
        Lhl2::DriverRegistry::instance().remove(driver);
        drivers.pop_back();
    }
}

// What the maker's signature means for an update, in a build with the
// maker's keys and in one without (the keys are the reader's to take): a
// real controller gets a file the maker did not sign only with
// --allow-unsigned, and is warned of it; a build without keys says it
// cannot tell and writes the file; the virtual controller takes any file.
// info and update both show the file's origin.
TEST_F(CommandLineUpdaterTest, TheMakersSignatureDecidesWhetherARealControllerGetsTheFile) {
    if (!FirmwareFiles::haveMinisign())
        GTEST_SKIP() << "minisign is not installed; scripts/setup.sh installs it";
    FirmwareFiles files;
    const auto maker = files.makeKeyPair("maker");
    const auto other = files.makeKeyPair("other");
    ASSERT_TRUE(maker && other);
    std::string problem;
    const auto makerKey = MinisignVerifier::parsePublicKey(maker->publicKey, problem);
    ASSERT_TRUE(makerKey) << problem;
    const std::vector<MinisignVerifier::tPublicKey> trusted{*makerKey};
    const auto withKeys = FirmwareFile::tMakerKeys::of(trusted);
    const FirmwareFile::tMakerKeys withoutKeys;

    const std::vector<std::uint8_t> image = FirmwareFiles::image(8192, 0x0030);
    const std::string signedFile = files.write("signed.dfu", dfuFileBytes(image));
    ASSERT_TRUE(FirmwareFiles::sign(signedFile, *maker, "VQ4 firmware 0.3.0"));
    const std::string otherFile = files.write("other.dfu", dfuFileBytes(image));
    ASSERT_TRUE(FirmwareFiles::sign(otherFile, *other, "not the maker"));
    const std::string unsignedFile = files.write("unsigned.dfu", dfuFileBytes(image));

    const std::string notSigned =
        "not signed by the maker (no signature " + unsignedFile + ".minisig beside it)";
    const std::string warning = "Warning: the firmware file " + unsignedFile +
                                " is not signed by the maker; it is written because of "
                                "--allow-unsigned.";
    const struct {
        const char* name;
        std::string path;
        FirmwareFile::tMakerKeys keys;
        bool real;
        bool allowUnsigned;
        int code;
        std::string origin;
        std::string says; // beside the origin; empty: nothing more
    } cases[] = {
        {"keys, signed", signedFile, withKeys, true, false, ExitCode::kUpdated,
         "signed by the maker (key id " + MinisignVerifier::keyIdText(makerKey->keyId) +
             ", \"VQ4 firmware 0.3.0\")",
         "Updated to revision 0.3.0."},
        {"keys, unsigned", unsignedFile, withKeys, true, false, ExitCode::kUnsigned, notSigned,
         "Not updated: the firmware file " + unsignedFile + " is " + notSigned +
             "; nothing was sent. --allow-unsigned writes it all the same.\n"},
        {"keys, unsigned, allowed", unsignedFile, withKeys, true, true, ExitCode::kUpdated,
         notSigned, warning},
        {"keys, unsigned, virtual controller", unsignedFile, withKeys, false, false,
         ExitCode::kUpdated, notSigned, "Updated to revision 0.3.0."},
        {"no keys, unsigned", unsignedFile, withoutKeys, true, false, ExitCode::kUpdated,
         "cannot be checked: this build has no maker keys\n", "Updated to revision 0.3.0."},
        {"no keys, another key's signature", otherFile, withoutKeys, true, false,
         ExitCode::kUpdated,
         "cannot be checked: this build has no maker keys; the signature " + otherFile +
             ".minisig beside it is not checked",
         "Updated to revision 0.3.0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareFile file(c.path, {}, c.keys);
        ASSERT_TRUE(file.accepted()) << file.reason();
        std::shared_ptr<Lhl2::VirtualDriver> driver = c.real
                                                          ? std::make_shared<HardwareLikeDriver>()
                                                          : std::make_shared<Lhl2::VirtualDriver>();
        add(driver);
        auto controller = std::make_shared<Lhl2::VirtualController>();
        driver->attach(controller);
        controller->plug();

        Outcome info = run(false, {}, file.image(), {}, c.allowUnsigned);
        EXPECT_EQ(info.code, ExitCode::kUpdated) << info.out;
        EXPECT_TRUE(has(info.out, ("Origin:             " + c.origin).c_str())) << info.out;
        Outcome update = run(true, {}, file.image(), {}, c.allowUnsigned);
        EXPECT_EQ(update.code, c.code) << update.out;
        EXPECT_TRUE(has(update.out, ("Origin:             " + c.origin).c_str())) << update.out;
        EXPECT_TRUE(has(update.out, c.says.c_str())) << update.out;
        EXPECT_EQ(has(update.out, "Warning:"), c.says == warning) << update.out;
        if (c.code == ExitCode::kUpdated)
            EXPECT_EQ(controller->flashImage(), image);
        else
            EXPECT_EQ(controller->detachRequests(), 0u) << "nothing was sent";
        controller->unplug();
        driver->detachAll();
        Lhl2::DriverRegistry::instance().remove(driver);
        drivers.pop_back();
    }
}

namespace {

// The real logic, with a signal sent to the process as a step of the
// update begins, as a user or a service manager sends one at that moment.
class SignalAt : public Testing::ForwardingUpdateLogic {
public:
    enum eStep { eSwitch, eBackup, eRead };
    SignalAt(IUpdateLogic& inner, eStep step, int signal)
        : ForwardingUpdateLogic(inner), m_step(step), m_signal(signal) {}

    bool enterDfuMode() override {
        if (m_step == eSwitch)
            raise(m_signal);
        return m_inner.enterDfuMode();
    }
    // The controller saves its firmware first, slowly: the signal comes
    // before the first block.
    bool startUpdate(IUpdateObserver& observer) override {
        const bool started = m_inner.startUpdate(observer);
        if (m_step == eBackup)
            raise(m_signal);
        return started;
    }

    // backup FILE: the signal comes as the controller's firmware is read.
    tBackup backUp(const std::string& path, bool replace,
                   const std::function<void()>& reading) override {
        return m_inner.backUp(path, replace, [this, &reading] {
            if (m_step == eRead)
                raise(m_signal);
            reading();
        });
    }

private:
    eStep m_step;
    int m_signal;
};

} // namespace

// SIGINT, SIGTERM and SIGHUP before the first block (while the controller
// is switched into DFU mode, or while its firmware is saved first): the
// program takes them, sends no block, leaves the controller in DFU mode
// with its firmware and says so; the backup made meanwhile is kept.
TEST_F(CommandLineUpdaterTest, AStopBeforeTheFirstBlockWritesNothing) {
    GP::TimeScale::setFactor(0.05); // the slow read-back below: two seconds
    const struct {
        const char* name;
        SignalAt::eStep step;
        int signal;
    } cases[] = {
        {"SIGTERM while switching", SignalAt::eSwitch, SIGTERM},
        {"SIGHUP while switching", SignalAt::eSwitch, SIGHUP},
        {"SIGINT while switching", SignalAt::eSwitch, SIGINT},
        {"SIGTERM while saving", SignalAt::eBackup, SIGTERM},
        {"SIGINT while saving", SignalAt::eBackup, SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char folder[] = "/tmp/vq4-cli-stop-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        Lhl2::VirtualControllerSettings s;
        ASSERT_TRUE(VirtualControllerSetup::applyFault("can-upload", s));
        s.uploadLatency = std::chrono::milliseconds(200);
        VirtualControllerSetup sim(s);
        Collected out;
        int code = -1;
        {
            VQ4UpdaterUpgradeLogic logic;
            logic.setBackupFolder(folder);
            SignalAt signalled(logic, c.step, c.signal);
            Cli::JsonView view(out.stream(), stderr, false);
            Cli::CommandReport report(Cli::UpdateRecord::eUpdate, view);
            Cli::CommandLineUpdater updater(signalled, FirmwareUpdaterConfig::forVQ4(),
                                            {stderr, -1, false}, report);
            code = updater.update(true);
        }
        const nlohmann::json doc = nlohmann::json::parse(out.take());
        EXPECT_EQ(code, ExitCode::kCancelled);
        EXPECT_EQ(doc["outcome"], "cancelled");
        // No download was tried (null), or it sent nothing.
        EXPECT_TRUE(doc["downloaded_bytes"].is_null() || doc["downloaded_bytes"] == 0)
            << doc.dump();
        EXPECT_EQ(doc["backup_file"].is_string(), c.step == SignalAt::eBackup) << doc.dump();
        EXPECT_TRUE(has(doc.dump(), "Stopped before anything was written: the controller waits "
                                    "in DFU mode with its firmware untouched."))
            << doc.dump();
        EXPECT_EQ(sim.controller().blocksReceived(), 0u);
        EXPECT_EQ(sim.controller().mode(), Lhl2::VirtualController::eDfuMode);
        std::system((std::string("rm -rf ") + folder).c_str());
    }
}

// backup FILE catches the signals too: one while the firmware is read lets
// the read end, and the file is saved whole.
TEST_F(CommandLineUpdaterTest, ASignalDuringABackupDoesNotCutIt) {
    char folder[] = "/tmp/vq4-cli-backup-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/saved.dfu";
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::remove(path.c_str());
        Lhl2::VirtualControllerSettings s;
        ASSERT_TRUE(VirtualControllerSetup::applyFault("can-upload", s));
        VirtualControllerSetup sim(s);
        Collected out;
        int code = -1;
        {
            VQ4UpdaterUpgradeLogic logic;
            SignalAt signalled(logic, SignalAt::eRead, signal);
            Cli::TextView view(out.stream(), out.stream(), false);
            Cli::CommandReport report(Cli::UpdateRecord::eBackup, view);
            Cli::CommandLineUpdater updater(signalled, FirmwareUpdaterConfig::forVQ4(),
                                            {out.stream(), -1, false}, report);
            code = updater.backup(path, false);
        }
        const std::string text = out.take();
        EXPECT_EQ(code, ExitCode::kUpdated) << text;
        EXPECT_TRUE(has(text, "Saved the controller's firmware as")) << text;
        const auto flash = sim.controller().flashImage();
        EXPECT_EQ(std::filesystem::file_size(path), flash.size() + 16)
            << "the firmware and its suffix";
        EXPECT_EQ(sim.controller().blocksReceived(), 0u);
    }
    std::system((std::string("rm -rf ") + folder).c_str());
}
