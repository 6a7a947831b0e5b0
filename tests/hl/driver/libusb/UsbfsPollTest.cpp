// The usbfs polling the libusb benchmarks link in (support/UsbfsPoll): an
// emulated usbfs file polls writable only while its node holds a finished
// URB, as the kernel's does, a poll in progress wakes when one finishes, and
// the file polls hung up once the device has left. A benchmark that gets
// this wrong measures umockdev instead of the driver.
#include "gp/TimeScale.h"
#include "hl/driver/virtual/VirtualController.h"
#include "support/UsbfsBridge.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <linux/usbdevice_fs.h>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

using namespace Lumo::Lhl2;

namespace {

class UsbfsPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedScale = Lumo::GP::TimeScale::factor();
        Lumo::GP::TimeScale::setFactor(0.005);
        m_testbed = umockdev_testbed_new();
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        m_controller = std::make_shared<VirtualController>(s);
        m_bridge = std::make_unique<Testing::UsbfsBridge>(m_testbed, m_controller);
        m_controller->plug();
        m_bridge->settle();
        // The first attachment on port 1 is device 11 of bus 1.
        m_fd = ::open("/dev/bus/usb/001/011", O_RDWR | O_CLOEXEC);
        ASSERT_GE(m_fd, 0) << std::strerror(errno);
    }
    void TearDown() override {
        if (m_fd >= 0)
            ::close(m_fd);
        m_controller->unplug();
        m_bridge.reset();
        g_object_unref(m_testbed);
        Lumo::GP::TimeScale::setFactor(m_savedScale);
    }

    short pollOut(int timeoutMs) {
        pollfd p{m_fd, POLLOUT, 0};
        return ::poll(&p, 1, timeoutMs) > 0 ? p.revents : 0;
    }
    // A DFU GET_STATUS as libusb submits it.
    void submitGetStatus() {
        *m_urb = usbdevfs_urb{};
        const unsigned char setup[8] = {0xA1, 3, 0, 0, 0, 0, 6, 0};
        std::memcpy(m_buffer, setup, sizeof setup);
        m_urb->type = USBDEVFS_URB_TYPE_CONTROL;
        m_urb->buffer = m_buffer;
        m_urb->buffer_length = sizeof m_buffer;
        ASSERT_EQ(::ioctl(m_fd, USBDEVFS_SUBMITURB, m_urb.get()), 0) << std::strerror(errno);
    }
    void reap() {
        void* reaped = nullptr;
        ASSERT_EQ(::ioctl(m_fd, USBDEVFS_REAPURBNDELAY, &reaped), 0) << std::strerror(errno);
        EXPECT_EQ(reaped, m_urb.get());
        EXPECT_EQ(m_urb->status, 0);
    }

    UMockdevTestbed* m_testbed = nullptr;
    std::shared_ptr<VirtualController> m_controller;
    std::unique_ptr<Testing::UsbfsBridge> m_bridge;
    int m_fd = -1;
    // On the heap: the structure ends in a flexible array.
    std::unique_ptr<usbdevfs_urb> m_urb = std::make_unique<usbdevfs_urb>();
    unsigned char m_buffer[8 + 6] = {};
    double m_savedScale = 1;
};

} // namespace

TEST_F(UsbfsPollTest, WritableOnlyWhileAUrbWaitsToBeReaped) {
    EXPECT_EQ(pollOut(0), 0) << "nothing submitted";
    submitGetStatus();
    EXPECT_EQ(pollOut(0), POLLOUT);
    reap();
    EXPECT_EQ(pollOut(0), 0) << "reaped";
}

TEST_F(UsbfsPollTest, APollInProgressWakesWhenAUrbFinishes) {
    auto polled = std::async(std::launch::async, [this] { return pollOut(10000); });
    // Gives the poll a moment to begin; if it has not, it finds the URB at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    submitGetStatus();
    EXPECT_EQ(polled.get(), POLLOUT);
    reap();
}

TEST_F(UsbfsPollTest, HungUpOnceTheDeviceHasLeft) {
    m_controller->unplug();
    m_bridge->settle();
    EXPECT_EQ(pollOut(0) & (POLLHUP | POLLERR), POLLHUP | POLLERR);
}
