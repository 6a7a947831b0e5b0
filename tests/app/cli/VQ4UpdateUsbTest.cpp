// The command-line updater on the real USB driver: controllers of every kind
// the DFU 1.1 standard allows are shown to libusb through umockdev's sysfs
// and usbfs emulation, and each one is updated and confirmed by the revision
// it reports afterwards; a firmware file reaches one only with the maker's
// signature, in the process and in a program built with the maker's key.
#include "cli/CommandLineUpdater.h"
#include "cli/CommandReport.h"
#include "cli/ExitCode.h"
#include "cli/JsonView.h"
#include "cli/TextView.h"
#include "drivers/RealDrivers.h"
#include "drivers/VirtualControllerSetup.h"
#include "firmware/ControllerIds.h"
#include "firmware/FirmwareFile.h"
#include "firmware/MinisignVerifier.h"
#include "gp/TimeScale.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/DriverRegistry.h"
#include "support/ChildProcess.h"
#include "support/FirmwareFiles.h"
#include "support/PrivateRuntimeDirectory.h"
#include "support/UpdateLogicStub.h"
#include "support/UsbfsBridge.h"
#include "update/FirmwareBackup.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/wait.h>
#include <thread>

using namespace Lumo;
namespace ExitCode = Lumo::Cli::ExitCode;
using FirmwareTestSupport::FirmwareFiles;

extern char** environ;

namespace {

// vq4-update --yes update on the logic, its text (stdout and stderr) on
// stream; the exit code.
int updateWithText(VQ4UpdaterUpgradeLogic& logic, std::FILE* stream) {
    const FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4();
    Cli::CommandLineUpdater::tIo io;
    io.err = stream;
    io.in = -1;
    Cli::TextView view(stream, stream, false);
    Cli::CommandReport report(Cli::UpdateRecord::eUpdate, view);
    return Cli::CommandLineUpdater(logic, config, io, report).update(true);
}

// The environment of a program the test starts against its testbed: the
// test's own (umockdev's directory, the preloaded libraries), with the
// process-wide ioctl lock preloaded in front of umockdev's library.
std::vector<std::string> environmentWithSerialIoctl(const std::string& library) {
    const std::string preload = "LD_PRELOAD=";
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind(preload, 0) == 0) {
            // In front of the entry that names umockdev's library, else first.
            std::size_t at = preload.size();
            if (const std::size_t umockdev = entry.find("libumockdev-preload");
                umockdev != std::string::npos) {
                const std::size_t separator = entry.find_last_of(": ", umockdev);
                if (separator != std::string::npos && separator >= preload.size())
                    at = separator + 1;
            }
            entry.insert(at, library + ":");
        }
        environment.push_back(entry);
    }
    return environment;
}

// An environment variable set (or, without a value, unset) for as long as
// the object lives.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class VQ4UpdateUsbTest : public ::testing::Test {
protected:
    // Its locks apart from those of the tests running beside it.
    Lumo::Testing::PrivateRuntimeDirectory runtimeDirectory;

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
        for (auto& c : controllers)
            c->unplug();
        bridges.clear();
        controllers.clear();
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

    // Controllers at 0.2.6 on the given ports (serial number VQ4-USB-port),
    // each in runtime or DFU mode, listed by libusb; unplugged at the end.
    void plugControllers(std::vector<std::pair<unsigned, bool>> portsAndDfuMode) {
        for (auto [port, inDfuMode] : portsAndDfuMode) {
            Lhl2::VirtualControllerSettings s;
            s.serialNumber = "VQ4-USB-" + std::to_string(port);
            s.releaseNumber = 0x0026;
            s.startInDfuMode = inDfuMode;
            controllers.push_back(std::make_shared<Lhl2::VirtualController>(s));
            bridges.push_back(
                std::make_unique<Lhl2::Testing::UsbfsBridge>(m_testbed, controllers.back(), port));
            controllers.back()->plug();
            ASSERT_TRUE(listed(*bridges.back(), std::to_string(port)));
        }
    }

    struct tRun {
        int code = -1;
        std::string out; // stdout; as text, stderr too
        std::string err; // as JSON, stderr (progress, steps, errors)
    };
    // Runs one command of the updater with the image of 0.2.7 on a logic of
    // its own (serial: the one chosen), shown as text or as JSON; wrap may
    // put a logic of the test's in front of it.
    tRun runCommand(
        Cli::UpdateRecord::eCommand recorded,
        const std::function<int(Cli::CommandLineUpdater&)>& command, const std::string& serial,
        bool json = false,
        const std::function<std::unique_ptr<IUpdateLogic>(VQ4UpdaterUpgradeLogic&)>& wrap = {}) {
        char *outText = nullptr, *errText = nullptr;
        std::size_t outSize = 0, errSize = 0;
        std::FILE* out = open_memstream(&outText, &outSize);
        std::FILE* err = json ? open_memstream(&errText, &errSize) : out;
        tRun r;
        {
            VQ4UpdaterUpgradeLogic logic(FirmwareImage(m_bytes, 0x0027));
            logic.chooseSerial(serial);
            const FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4();
            std::unique_ptr<IUpdateLogic> wrapper = wrap ? wrap(logic) : nullptr;
            Cli::CommandLineUpdater::tIo io;
            io.err = err;
            io.in = -1;
            std::unique_ptr<Cli::RecordView> view;
            if (json)
                view = std::make_unique<Cli::JsonView>(out, err, false);
            else
                view = std::make_unique<Cli::TextView>(out, out, false);
            Cli::CommandReport report(recorded, *view);
            Cli::CommandLineUpdater updater(wrapper ? *wrapper : logic, config, io, report);
            r.code = command(updater);
        }
        std::fclose(out);
        r.out.assign(outText, outSize);
        std::free(outText);
        if (json) {
            std::fclose(err);
            r.err.assign(errText, errSize);
            std::free(errText);
        }
        return r;
    }

    // vq4-update started as a program of its own against the testbed, with
    // the test's environment changed by the given entries (NAME=value; NAME=
    // alone removes it); what it printed and its exit code.
    static tRun runProgram(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& changes) {
        std::vector<std::string> environment = environmentWithSerialIoctl(SERIAL_IOCTL_PRELOAD);
        for (const std::string& change : changes) {
            const std::string name = change.substr(0, change.find('=') + 1);
            std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            if (change.size() > name.size())
                environment.push_back(change);
        }
        ClipboardTestSupport::ChildProcess::tOptions options;
        options.environment = environment;
        options.withStderr = true;
        std::vector<std::string> argv{VQ4_UPDATE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ClipboardTestSupport::ChildProcess program(argv, options);
        tRun r;
        if (!program.started())
            return r;
        program.wait();
        r.out = program.output();
        if (WIFEXITED(program.exitStatus()))
            r.code = WEXITSTATUS(program.exitStatus());
        return r;
    }

    UMockdevTestbed* m_testbed = nullptr;
    std::unique_ptr<RealDrivers> m_drivers;
    // The controller's own firmware of release 0.2.7, as a real build
    // carries it.
    const std::vector<std::uint8_t> m_bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    std::vector<std::shared_ptr<Lhl2::VirtualController>> controllers;
    std::vector<std::unique_ptr<Lhl2::Testing::UsbfsBridge>> bridges;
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
            code = updateWithText(logic, stream);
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
            code = updateWithText(logic, stream);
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

// A firmware file as the maker ships it: the controller's own firmware
// (without our information block, its release in the suffix's bcdDevice),
// made a .dfu file by dfu-suffix and signed with minisign. Signed, it is
// written over libusb without its suffix; the same file unsigned is refused
// for the real controller before anything reaches it.
TEST_F(VQ4UpdateUsbTest, OnlyAFileTheMakerSignedReachesTheController) {
    if (!FirmwareFiles::haveDfuSuffix() || !FirmwareFiles::haveMinisign())
        GTEST_SKIP() << "dfu-suffix or minisign is not installed; scripts/setup.sh installs them";
    FirmwareFiles files;
    const auto maker = files.makeKeyPair("maker");
    ASSERT_TRUE(maker);
    std::string problem;
    const auto makerKey = MinisignVerifier::parsePublicKey(maker->publicKey, problem);
    ASSERT_TRUE(makerKey) << problem;
    const std::vector<MinisignVerifier::tPublicKey> trusted{*makerKey};

    const std::vector<std::uint8_t> image =
        FirmwareFiles::withoutInfoBlock(FirmwareFiles::image(FirmwareImage::kStandardSize, 0x0030));
    auto dfuFile = [&](const std::string& name) {
        const std::string path = files.write(name, image);
        EXPECT_TRUE(FirmwareFiles::addSuffixWithTool(path, VQ4::kControllerVendorId,
                                                     VQ4::kControllerProductId, 0x0030));
        return path;
    };
    const std::string signedFile = dfuFile("signed.dfu");
    ASSERT_TRUE(FirmwareFiles::sign(signedFile, *maker, "VQ4 firmware 0.3.0"));
    const std::string unsignedFile = dfuFile("unsigned.dfu");

    const struct {
        std::string path;
        int code;
        std::string says;
    } cases[] = {
        {signedFile, ExitCode::kUpdated, "Updated to revision 0.3.0."},
        {unsignedFile, ExitCode::kUnsigned,
         "Not updated: the firmware file " + unsignedFile +
             " is not signed by the maker (no signature " + unsignedFile +
             ".minisig beside it); nothing was sent. --allow-unsigned writes it all the same."},
    };
    unsigned port = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FirmwareFile file(c.path, {}, FirmwareFile::tMakerKeys::of(trusted));
        ASSERT_TRUE(file.accepted()) << file.reason();
        ASSERT_NE(file.fileBytes().size(), image.size()) << "the file has its suffix";

        ++port;
        Lhl2::VirtualControllerSettings s;
        s.serialNumber = "VQ4-USB-" + std::to_string(port);
        s.foreignImageRelease = 0x0030;
        auto controller = std::make_shared<Lhl2::VirtualController>(s);
        auto bridge = std::make_unique<Lhl2::Testing::UsbfsBridge>(m_testbed, controller, port);
        controller->plug();
        ASSERT_TRUE(listed(*bridge, std::to_string(port)));

        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* stream = open_memstream(&text, &size);
        int code;
        {
            VQ4UpdaterUpgradeLogic logic(file.image());
            code = updateWithText(logic, stream);
        }
        std::fclose(stream);
        std::string out(text, size);
        std::free(text);
        EXPECT_EQ(code, c.code) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        if (c.code == ExitCode::kUpdated) {
            EXPECT_EQ(controller->flashImage(), image);
            EXPECT_EQ(controller->releaseNumber(), 0x0030);
        } else {
            EXPECT_EQ(controller->detachRequests(), 0u);
            EXPECT_EQ(controller->blocksReceived(), 0u);
            EXPECT_EQ(controller->resetRequests(), 0u);
            EXPECT_EQ(controller->releaseNumber(), 0x0026);
        }
        controller->unplug();
        bridge.reset();
    }
}

// One lock per controller, whatever the environment: an updater with
// XDG_RUNTIME_DIR and one without (a desktop session's and a script's, or
// one run through sudo) meet at the same lock. The test holds the
// controller, found in DFU mode where taking it sends nothing, in one
// environment; vq4-update, started in the other, is refused, names the
// test's process and sends the controller nothing.
TEST_F(VQ4UpdateUsbTest, UpdatersInDifferentEnvironmentsShareTheLock) {
    ASSERT_NO_FATAL_FAILURE(plugControllers({{1, true}}));
    FirmwareFiles files;
    const std::string file =
        files.write("vq4-0.3.0.bin", FirmwareFiles::image(FirmwareImage::kStandardSize, 0x0030));
    const std::string otherRuntime = files.folder();
    for (bool holderHasRuntimeDirectory : {true, false}) {
        SCOPED_TRACE(holderHasRuntimeDirectory ? "the holder with XDG_RUNTIME_DIR"
                                               : "the holder without XDG_RUNTIME_DIR");
        EnvironmentVariable runtime("XDG_RUNTIME_DIR",
                                    holderHasRuntimeDirectory
                                        ? std::optional<std::string>(runtimeDirectory.path())
                                        : std::nullopt);
        VQ4UpdaterUpgradeLogic holder(FirmwareImage(m_bytes, 0x0027));
        ASSERT_TRUE(holder.scanForDevice());
        ASSERT_TRUE(holder.findDfuDevice()) << holder.lockProblem();

        const tRun other = runProgram(
            {"--firmware", file, "update", "--yes"},
            {holderHasRuntimeDirectory ? "XDG_RUNTIME_DIR=" : "XDG_RUNTIME_DIR=" + otherRuntime});
        EXPECT_EQ(other.code, ExitCode::kInUse) << other.out;
        EXPECT_NE(other.out.find("The controller VQ4-USB-1 is in use by another program "
                                 "(process " +
                                 std::to_string(getpid()) + "); nothing was sent to it."),
                  std::string::npos)
            << other.out;
    }
    EXPECT_EQ(controllers[0]->blocksReceived(), 0u);
    EXPECT_EQ(controllers[0]->abortRequests(), 0u);
    EXPECT_EQ(controllers[0]->resetRequests(), 0u);
    EXPECT_EQ(controllers[0]->mode(), Lhl2::VirtualController::eDfuMode);
}

// Where the controller cannot be locked at all (the lock folder is a file
// here), vq4-update sends nothing, neither DETACH nor a block, and ends
// with its own exit code and the reason, as text and as JSON.
TEST_F(VQ4UpdateUsbTest, WithoutALockNothingIsSent) {
    using nlohmann::json;
    ASSERT_NO_FATAL_FAILURE(plugControllers({{2, false}, {3, true}}));
    FirmwareFiles files;
    const std::string file =
        files.write("vq4-0.3.0.bin", FirmwareFiles::image(FirmwareImage::kStandardSize, 0x0030));
    const std::string notAFolder = files.write("not-a-folder", {});
    const std::string why = notAFolder + ": Not a directory";
    for (bool asJson : {false, true}) {
        const std::string serial = asJson ? "VQ4-USB-3" : "VQ4-USB-2";
        SCOPED_TRACE(serial);
        std::vector<std::string> arguments{"--serial", serial, "--firmware", file};
        if (asJson)
            arguments.push_back("--json");
        arguments.insert(arguments.end(), {"update", "--yes"});
        const tRun r = runProgram(arguments, {"VQ4_LOCK_DIR=" + notAFolder});
        EXPECT_EQ(r.code, ExitCode::kNoLock) << r.out;
        const std::string says = "The controller " + serial +
                                 " could not be locked against other updaters (" + why +
                                 "); nothing was sent to it.";
        EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
        if (asJson) {
            // The document ends the output, after the steps on stderr.
            const json doc = json::parse(r.out.substr(r.out.find("\n{") + 1));
            EXPECT_EQ(doc["outcome"], "no_lock");
            EXPECT_EQ(doc["exit_code"], ExitCode::kNoLock);
            EXPECT_EQ(doc["lock_problem"], why);
            EXPECT_EQ(doc["in_use_by"], nullptr);
        }
    }
    for (const auto& c : controllers) {
        SCOPED_TRACE(c->settings().serialNumber);
        EXPECT_EQ(c->detachRequests(), 0u);
        EXPECT_EQ(c->blocksReceived(), 0u);
        EXPECT_EQ(c->abortRequests(), 0u);
        EXPECT_EQ(c->resetRequests(), 0u);
    }
}

// vq4-update as a build with the maker's key makes it, started as a program
// of its own against a controller this test shows over the testbed: it
// names the signature's key for a signed file and offers the update, and
// for the same file unsigned it refuses the update before the controller
// sees a request. (The accepted update itself is the test above: a program
// of its own would wait every pause at full length for a real controller.)
TEST_F(VQ4UpdateUsbTest, AProgramBuiltWithTheMakersKeyChecksTheFileItIsGiven) {
#ifndef VQ4_UPDATE_KEYED
    GTEST_SKIP() << "minisign was not found when the build was configured";
#else
    if (!FirmwareFiles::haveDfuSuffix())
        GTEST_SKIP() << "dfu-suffix is not installed; scripts/setup.sh installs it";
    FirmwareFiles files;
    const FirmwareFiles::tKeyPair maker{MAKER_SECRET_KEY, MAKER_PUBLIC_KEY};
    std::string problem;
    const auto makerKey = MinisignVerifier::parsePublicKey(maker.publicKey, problem);
    ASSERT_TRUE(makerKey) << problem;
    const std::vector<std::uint8_t> image =
        FirmwareFiles::image(FirmwareImage::kStandardSize, 0x0030);
    auto dfuFile = [&](const std::string& name) {
        const std::string path = files.write(name, image);
        EXPECT_TRUE(FirmwareFiles::addSuffixWithTool(path, VQ4::kControllerVendorId,
                                                     VQ4::kControllerProductId, {}));
        return path;
    };
    const std::string signedFile = dfuFile("signed.dfu");
    ASSERT_TRUE(FirmwareFiles::sign(signedFile, maker, "VQ4 firmware 0.3.0"));
    const std::string unsignedFile = dfuFile("unsigned.dfu");

    Lhl2::VirtualControllerSettings s;
    s.serialNumber = "VQ4-USB-9";
    auto controller = std::make_shared<Lhl2::VirtualController>(s);
    Lhl2::Testing::UsbfsBridge bridge(m_testbed, controller, 9);
    controller->plug();
    ASSERT_TRUE(listed(bridge, "9"));

    const struct {
        std::vector<std::string> command;
        int code;
        std::vector<std::string> says;
    } cases[] = {
        {{"--firmware", signedFile, "info"},
         ExitCode::kUpdated,
         {"Origin:             signed by the maker (key id " +
              MinisignVerifier::keyIdText(makerKey->keyId) + ", \"VQ4 firmware 0.3.0\")",
          "Update available:   yes"}},
        {{"--firmware", unsignedFile, "update", "--yes"},
         ExitCode::kUnsigned,
         {"Not updated: the firmware file " + unsignedFile +
          " is not signed by the maker (no signature " + unsignedFile +
          ".minisig beside it); nothing was sent."}},
    };
    ClipboardTestSupport::ChildProcess::tOptions options;
    options.environment = environmentWithSerialIoctl(SERIAL_IOCTL_PRELOAD);
    options.withStderr = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.back());
        std::vector<std::string> argv{VQ4_UPDATE_KEYED};
        argv.insert(argv.end(), c.command.begin(), c.command.end());
        ClipboardTestSupport::ChildProcess program(argv, options);
        ASSERT_TRUE(program.started());
        program.wait();
        const std::string& out = program.output();
        ASSERT_TRUE(WIFEXITED(program.exitStatus())) << out;
        EXPECT_EQ(WEXITSTATUS(program.exitStatus()), c.code) << out;
        for (const std::string& text : c.says)
            EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    }
    EXPECT_EQ(controller->detachRequests(), 0u);
    EXPECT_EQ(controller->blocksReceived(), 0u);
    EXPECT_EQ(controller->resetRequests(), 0u);
    controller->unplug();
#endif
}

// Two controllers on the bus: list shows both with their modes, and an
// update chosen by serial number reaches the chosen one only.
TEST_F(VQ4UpdateUsbTest, ListsTwoControllersAndUpdatesOnlyTheChosenOne) {
    ASSERT_NO_FATAL_FAILURE(plugControllers({{21, false}, {22, true}}));
    auto run = [&](Cli::UpdateRecord::eCommand recorded,
                   const std::function<int(Cli::CommandLineUpdater&)>& command,
                   const std::string& serial, int& code) {
        const tRun r = runCommand(recorded, command, serial);
        code = r.code;
        return r.out;
    };

    int code = -1;
    std::string list = run(
        Cli::UpdateRecord::eList, [](Cli::CommandLineUpdater& u) { return u.list(); }, {}, code);
    EXPECT_EQ(code, ExitCode::kUpdated) << list;
    EXPECT_EQ(list, "SERIAL      MODE     INSTALLED  FIRMWARE  UPDATE\n"
                    "VQ4-USB-21  runtime  0.2.6      0.2.7     yes\n"
                    "VQ4-USB-22  dfu      -          0.2.7     yes\n");

    std::string update = run(
        Cli::UpdateRecord::eUpdate, [](Cli::CommandLineUpdater& u) { return u.update(true); },
        "VQ4-USB-21", code);
    EXPECT_EQ(code, ExitCode::kUpdated) << update;
    EXPECT_NE(update.find("Updated to revision 0.2.7."), std::string::npos) << update;
    EXPECT_EQ(controllers[0]->flashImage(), m_bytes);
    EXPECT_EQ(controllers[1]->blocksReceived(), 0u);
    EXPECT_EQ(controllers[1]->resetRequests(), 0u);
    EXPECT_EQ(controllers[1]->abortRequests(), 0u);
    EXPECT_EQ(controllers[1]->mode(), Lhl2::VirtualController::eDfuMode);
}

// Three controllers that need the update (the middle one found in DFU
// mode), as a script sees them: list --json names each, and update --all
// --json updates each in turn, never two at once: when the updater switches
// one into DFU mode or starts a download, every other controller is either
// untouched or back from its update in runtime mode with the new release.
TEST_F(VQ4UpdateUsbTest, UpdatesEveryControllerOneAfterAnotherAsAScriptSeesIt) {
    using nlohmann::json;
    ASSERT_NO_FATAL_FAILURE(plugControllers({{21, false}, {22, true}, {23, false}}));

    const tRun listed = runCommand(
        Cli::UpdateRecord::eList, [](Cli::CommandLineUpdater& u) { return u.list(); }, {}, true);
    EXPECT_EQ(listed.code, ExitCode::kUpdated) << listed.err;
    const json list = json::parse(listed.out);
    EXPECT_EQ(list["command"], "list");
    EXPECT_EQ(list["exit_code"], ExitCode::kUpdated);
    EXPECT_EQ(list["controllers"], json::parse(R"([
        {"serial_number": "VQ4-USB-21", "mode": "runtime", "installed_release": "0.2.6",
         "would_write": "0.2.7", "update_available": true},
        {"serial_number": "VQ4-USB-22", "mode": "dfu", "installed_release": null,
         "would_write": "0.2.7", "update_available": true},
        {"serial_number": "VQ4-USB-23", "mode": "runtime", "installed_release": "0.2.6",
         "would_write": "0.2.7", "update_available": true}])"));

    // Who else is busy whenever the updater turns to a controller (the one
    // chosen on the logic).
    std::vector<std::string> overlaps;
    auto othersAtRest = [&](const char* step, const std::string& current) {
        for (const auto& c : controllers) {
            if (c->settings().serialNumber == current)
                continue;
            const bool untouched = c->detachRequests() == 0 && c->blocksReceived() == 0;
            const bool done = c->isPresent() && c->mode() == Lhl2::VirtualController::eRuntime &&
                              c->releaseNumber() == 0x0027;
            if (!untouched && !done)
                overlaps.push_back(std::string(step) + " while " + c->settings().serialNumber +
                                   " was being updated");
        }
    };
    // Each switch into DFU mode and each download, watched as it starts.
    struct Watched : Testing::ForwardingUpdateLogic {
        using ForwardingUpdateLogic::ForwardingUpdateLogic;
        std::function<void(const char*, const std::string&)> check;
        bool enterDfuMode() override {
            check("DFU mode", chosenSerial());
            return m_inner.enterDfuMode();
        }
        bool startUpdate(IUpdateObserver& observer) override {
            check("download", chosenSerial());
            return m_inner.startUpdate(observer);
        }
    };
    auto watchSteps = [&](VQ4UpdaterUpgradeLogic& logic) -> std::unique_ptr<IUpdateLogic> {
        auto watched = std::make_unique<Watched>(logic);
        watched->check = othersAtRest;
        return watched;
    };
    const tRun all = runCommand(
        Cli::UpdateRecord::eUpdate, [](Cli::CommandLineUpdater& u) { return u.updateAll(true); },
        {}, true, watchSteps);
    EXPECT_EQ(all.code, ExitCode::kUpdated) << all.err;
    const json doc = json::parse(all.out);
    EXPECT_EQ(doc["command"], "update");
    EXPECT_EQ(doc["outcome"], "ok");
    EXPECT_EQ(doc["exit_code"], ExitCode::kUpdated);
    ASSERT_EQ(doc["controllers"].size(), controllers.size());
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const json& c = doc["controllers"][i];
        SCOPED_TRACE(controllers[i]->settings().serialNumber);
        EXPECT_EQ(c["serial_number"], controllers[i]->settings().serialNumber);
        EXPECT_EQ(c["outcome"], "ok");
        EXPECT_EQ(c["exit_code"], ExitCode::kUpdated);
        EXPECT_EQ(c["release_after_update"], "0.2.7");
        EXPECT_EQ(c["downloaded_bytes"], m_bytes.size());
        EXPECT_EQ(controllers[i]->flashImage(), m_bytes);
        EXPECT_EQ(controllers[i]->releaseNumber(), 0x0027);
    }
    EXPECT_EQ(doc["controllers"][1]["message"], "updated from DFU mode to 0.2.7");
    EXPECT_NE(all.err.find("Controller 3 of 3:"), std::string::npos) << all.err;
    EXPECT_EQ(overlaps, std::vector<std::string>{});
}

// Over libusb, a controller that can give its firmware back: a backup on
// request is a firmware file of what its flash held, and an update keeps
// the installed firmware first and reads back what it wrote; a flash that
// reads back other bytes fails the update with its own code.
TEST_F(VQ4UpdateUsbTest, BackupAndAVerifiedUpdateOverLibusb) {
    FirmwareFiles files;
    const auto bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    unsigned port = 6;
    for (bool readsOtherBytes : {false, true}) {
        ++port;
        Lhl2::VirtualControllerSettings s;
        s.serialNumber = "VQ4-USB-" + std::to_string(port);
        for (const char* f : {"can-upload", "tolerant"})
            ASSERT_TRUE(VirtualControllerSetup::applyFault(f, s));
        // Its fifth upload on (after the backup on request and the one before
        // the update, two reads each) reads back other bytes: what the
        // update wrote.
        s.faults.uploadsOtherBytesFrom = readsOtherBytes ? 5 : 0;
        auto controller = std::make_shared<Lhl2::VirtualController>(s);
        auto bridge = std::make_unique<Lhl2::Testing::UsbfsBridge>(m_testbed, controller, port);
        controller->plug();
        ASSERT_TRUE(listed(*bridge, std::to_string(port)));
        const std::vector<std::uint8_t> before = controller->flashImage();

        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* stream = open_memstream(&text, &size);
        int backedUp = -1, updated = -1;
        const std::string saved = files.folder() + "/" + s.serialNumber + ".dfu";
        {
            VQ4UpdaterUpgradeLogic logic(FirmwareImage(bytes, 0x0027));
            const FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4();
            Cli::TextView view(stream, stream, false);
            Cli::CommandReport report(Cli::UpdateRecord::eBackup, view);
            backedUp = Cli::CommandLineUpdater(logic, config, {stream, -1, false}, report)
                           .backup(saved, false);
        }
        {
            VQ4UpdaterUpgradeLogic logic(FirmwareImage(bytes, 0x0027));
            logic.setBackupFolder(files.folder() + "/kept");
            updated = updateWithText(logic, stream);
        }
        std::fclose(stream);
        const std::string out(text, size);
        std::free(text);

        EXPECT_EQ(backedUp, ExitCode::kUpdated) << out;
        if (!readsOtherBytes) {
            const FirmwareFile backup(saved);
            ASSERT_TRUE(backup.accepted()) << backup.reason() << "\n" << out;
            const auto held = backup.image().bytes();
            EXPECT_EQ(std::vector<std::uint8_t>(held.begin(), held.end()), before);
            EXPECT_EQ(backup.image().releaseNumber(), 0x0026);
        }
        if (readsOtherBytes) {
            EXPECT_EQ(updated, ExitCode::kVerifyFailed) << out;
            EXPECT_NE(out.find("did not read back as it was written"), std::string::npos) << out;
        } else {
            EXPECT_EQ(updated, ExitCode::kUpdated) << out;
            EXPECT_NE(out.find("The firmware written was read back and is the same."),
                      std::string::npos)
                << out;
            EXPECT_EQ(controller->flashImage(), bytes);
        }
        EXPECT_NE(out.find("The firmware the controller ran is saved as " + files.folder() +
                           "/kept/" + FirmwareBackup::fileName(s.serialNumber, 0x0026, before) +
                           "."),
                  std::string::npos)
            << out;
        controller->unplug();
        bridge.reset();
    }
}
