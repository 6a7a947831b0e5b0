// System events end to end: a mocked device manager (umockdev) announces
// devices, the helper's thread reads them from its udev monitor and hands
// them to the "user-interface thread" (this test's pump).
#include "gp/DeviceNotificationHelper.h"
#include "gp/MainThreadHandOff.h"

#include <gtest/gtest.h>
#include <umockdev.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

using namespace Lumo::GP;

namespace {

struct Journal : DeviceNotificationListener {
    void onDeviceChange(eEvent e) override { entries.push_back("change" + std::to_string(e)); }
    void onDeviceInterfaceChange(eEvent e, const tDeviceInterface& r) override {
        entries.push_back("interface" + std::to_string(e) + " " + r.devicePath);
    }
    std::vector<std::string> entries;
};

// The stand-in for the user-interface loop: queues what the helper hands
// over until the test pumps it.
class Pump {
public:
    Pump() {
        MainThreadHandOff::setPoster([this](MainThreadHandOff::Work work) {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(work));
            m_posted.notify_all();
        });
    }
    ~Pump() { MainThreadHandOff::setPoster({}); }
    // Runs handed-over work until count items ran; false when the helper
    // stays silent for far longer than any event takes.
    bool run(std::size_t count) {
        for (std::size_t done = 0; done < count; ++done) {
            MainThreadHandOff::Work work;
            {
                std::unique_lock lock(m_mutex);
                if (!m_posted.wait_for(lock, std::chrono::seconds(30),
                                       [this] { return !m_queue.empty(); }))
                    return false;
                work = std::move(m_queue.front());
                m_queue.pop_front();
            }
            work();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<MainThreadHandOff::Work> m_queue;
};

} // namespace

// A mocked device manager with one USB device and one disk, and the helper
// watching it with a journal as its listener.
class DeviceNotificationUdevTest : public ::testing::Test {
protected:
    void SetUp() override {
        bed = umockdev_testbed_new();
        usb = umockdev_testbed_add_device(bed, "usb", "1-2", nullptr, "idVendor", "1234", nullptr,
                                          "DEVTYPE", "usb_device", "PRODUCT", "1234/5678/100",
                                          nullptr);
        disk = umockdev_testbed_add_device(bed, "block", "sdz", nullptr, nullptr, "DEVTYPE", "disk",
                                           nullptr);
        ASSERT_TRUE(usb && disk);
        ASSERT_TRUE(helper.start());
        helper.addListener(&journal);
    }
    void TearDown() override {
        helper.stop();
        g_free(usb);
        g_free(disk);
        g_object_unref(bed);
    }
    static constexpr const char* kPath =
        "usb#vid_1234&pid_5678&rev_0100#1-2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

    UMockdevTestbed* bed = nullptr;
    gchar* usb = nullptr;
    gchar* disk = nullptr;
    Pump pump;
    Journal journal;
    DeviceNotificationHelper& helper = DeviceNotificationHelper::instance();
};

TEST_F(DeviceNotificationUdevTest, SystemEventsReachListenersThroughTheHandOff) {
    ASSERT_TRUE(helper.seesSystemEvents());

    umockdev_testbed_uevent(bed, usb, "add");
    umockdev_testbed_uevent(bed, disk, "add");
    umockdev_testbed_uevent(bed, usb, "change"); // not an arrival or removal
    umockdev_testbed_uevent(bed, usb, "remove");
    ASSERT_TRUE(pump.run(3));

    const std::string path = kPath;
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"change0", "interface0 " + path, "change0",
                                                         "change1", "interface1 " + path}));
}

// A USB driver that raises USB device arrivals itself takes them over: the
// system's USB device events are left out while it holds its claim, others
// still flow, and they come back when the claim is released.
TEST_F(DeviceNotificationUdevTest, ClaimedUsbDeviceEventsAreLeftToTheDriver) {
    helper.claimUsbDeviceEvents();
    umockdev_testbed_uevent(bed, usb, "add");
    umockdev_testbed_uevent(bed, disk, "add"); // events keep their order: the USB one came first
    ASSERT_TRUE(pump.run(1));
    EXPECT_EQ(journal.entries, std::vector<std::string>{"change0"});

    helper.releaseUsbDeviceEvents();
    EXPECT_FALSE(helper.usbDeviceEventsClaimed());
    umockdev_testbed_uevent(bed, usb, "remove");
    ASSERT_TRUE(pump.run(1));
    EXPECT_EQ(journal.entries.back(), std::string("interface1 ") + kPath);
}
