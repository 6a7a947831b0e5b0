#include "hl/DfuUpload.h"

#include "VirtualBus.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/UsbSetupPacket.h"

#include <algorithm>

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;

namespace {

class DfuUploadTest : public VirtualBus {
protected:
    static VirtualControllerSettings uploading(std::size_t imageSize) {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.attributes |= Dfu::kCanUpload;
        s.installedImageSize = imageSize;
        return s;
    }
    static bool openOn(DFUDevice& d, const VirtualController& c) {
        return d.open(USBDeviceOSHandle::fromPath(
            VirtualDriver::pathOf(c, InterfaceClasses::controllerDfu())));
    }
};

} // namespace

// The upload state machine against the controller's own: what comes back,
// how many requests it took, and the state the controller is left in.
TEST_F(DfuUploadTest, UploadsWhatTheFlashHoldsOrFailsCleanly) {
    constexpr std::size_t kBlock = 1024;
    const struct {
        const char* name;
        std::size_t imageSize;
        void (*adjust)(VirtualControllerSettings&);
        std::size_t limit;
        DfuUpload::eResult result;
        std::uint32_t requests; // UPLOAD requests the controller answered
        std::uint8_t stateAfter;
    } cases[] = {
        {"full blocks and a short last one", 16 * kBlock + 100, nullptr, 1 << 20, DfuUpload::eDone,
         17, Dfu::kDfuIdle},
        {"an exact multiple ends with an empty block", 16 * kBlock, nullptr, 1 << 20,
         DfuUpload::eDone, 17, Dfu::kDfuIdle},
        {"stalled at block 3", 16 * kBlock,
         [](VirtualControllerSettings& s) { s.faults.stallAtUploadBlock = 3; }, 1 << 20,
         DfuUpload::eFailed, 3, Dfu::kError},
        {"more than the limit", 16 * kBlock, nullptr, 8 * kBlock + 1, DfuUpload::eTooLarge, 9,
         Dfu::kDfuIdle},
        {"no bitCanUpload", 16 * kBlock,
         [](VirtualControllerSettings& s) { s.attributes &= ~Dfu::kCanUpload; }, 1 << 20,
         DfuUpload::eCannotUpload, 0, Dfu::kDfuIdle},
        {"runtime mode", 16 * kBlock,
         [](VirtualControllerSettings& s) { s.startInDfuMode = false; }, 1 << 20,
         DfuUpload::eNotInDfuMode, 0, Dfu::kDfuIdle},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        VirtualControllerSettings s = uploading(k.imageSize);
        if (k.adjust)
            k.adjust(s);
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        std::vector<std::uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(DfuUpload::run(d, k.limit, bytes), k.result);
        EXPECT_EQ(c->uploadRequests(), k.requests);
        if (k.result == DfuUpload::eDone) {
            EXPECT_EQ(bytes, c->flashImage());
            EXPECT_EQ(bytes.size(), k.imageSize);
        } else {
            EXPECT_TRUE(bytes.empty()) << "nothing of a failed upload is kept";
        }
        if (s.startInDfuMode) {
            EXPECT_EQ(c->dfuState(), k.stateAfter);
        }
        // An upload that ended in dfuIDLE leaves the controller ready for a
        // download.
        if (k.stateAfter == Dfu::kDfuIdle && s.startInDfuMode) {
            const auto image = FirmwareImageLayout::makeImage(4 * kBlock, 0x0030);
            DFUDevice::tStatus status;
            EXPECT_TRUE(d.download(image.data(), std::uint32_t(image.size()), status));
        }
        d.close();
        c->unplug();
    }
}

// A controller that leaves the bus during an upload: the upload fails and
// keeps nothing.
TEST_F(DfuUploadTest, AControllerUnpluggedDuringTheUploadFailsIt) {
    VirtualControllerSettings s = uploading(16 * 1024);
    s.faults.disconnectAtUploadBlock = 2;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(DfuUpload::run(d, 1 << 20, bytes), DfuUpload::eFailed);
    EXPECT_TRUE(bytes.empty());
}

// The fault that reads back other bytes than the flash holds: the upload
// itself succeeds (only a comparison can tell), and every block differs.
TEST_F(DfuUploadTest, AFlashThatReadsBackOtherBytesIsOnlyCaughtByComparing) {
    VirtualControllerSettings s = uploading(4 * 1024 + 10);
    s.faults.uploadsOtherBytesFrom = 1;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(DfuUpload::run(d, 1 << 20, bytes), DfuUpload::eDone);
    const auto flash = c->flashImage();
    ASSERT_EQ(bytes.size(), flash.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        differing += bytes[i] != flash[i];
    EXPECT_EQ(differing, 5u);
}

// A controller that gives back its whole flash: the image, then the erased
// bytes; the flash fills the upload's limit exactly (an empty block ends it).
TEST_F(DfuUploadTest, AControllerMayGiveBackItsWholeFlash) {
    VirtualControllerSettings s = uploading(16 * 1024);
    s.faults.uploadsWholeFlash = true;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(DfuUpload::run(d, s.flashSize, bytes), DfuUpload::eDone);
    const auto image = c->flashImage();
    ASSERT_EQ(bytes.size(), s.flashSize);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), bytes.begin()));
    EXPECT_EQ(std::count(bytes.begin() + std::ptrdiff_t(image.size()), bytes.end(), 0xFF),
              std::ptrdiff_t(s.flashSize - image.size()));
    EXPECT_EQ(c->dfuState(), Dfu::kDfuIdle);
}
