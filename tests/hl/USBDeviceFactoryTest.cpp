#include "VirtualBus.h"
#include "hl/DeviceConfiguration.h"
#include "hl/InterfaceClasses.h"
#include "hl/USBDeviceFactory.h"
#include "hl/USBDeviceFactoryOSImpl.h"
#include "gp/DeviceNotificationHelper.h"

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;

namespace {

class USBDeviceFactoryTest : public VirtualBus {
protected:
    void SetUp() override {
        VirtualBus::SetUp();
        factory.setCallbacks([this](const USBDeviceOSHandle& h,
                                    const USBDeviceFilter&) { found.push_back(h.path); },
                             [this](const USBDeviceOSHandle& h, const USBDeviceFilter&) {
                                 removed.push_back(h.path);
                             });
    }
    static USBDeviceFilter filter(std::uint32_t kind, std::uint16_t vid, std::uint16_t pid,
                                  const char* key) {
        USBDeviceFilter f;
        f.kind = kind;
        f.vendorId = vid;
        f.productId = pid;
        f.interfaceClass = key;
        return f;
    }
    VirtualControllerSettings at(const char* location, std::uint16_t pid = Config::kControllerProductId) {
        VirtualControllerSettings s;
        s.location = location;
        s.productId = pid;
        return s;
    }
    USBDeviceFactory factory;
    std::vector<std::string> found, removed;
};

} // namespace

TEST_F(USBDeviceFactoryTest, ControllerFilterFindsOnlyTheController) {
    plug(at("a"));
    plug(at("b", 0x0150));
    EXPECT_TRUE(factory.enumerate(filter(3, Config::kControllerVendorId,
                                         Config::kControllerProductId, "lumodfu-guid-magic"),
                                  false));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("#a#"), std::string::npos);
}

TEST_F(USBDeviceFactoryTest, ZeroIdentifiersReportEveryOpenableInterfaceWithoutReadingIdentities) {
    plug(at("a"));
    plug(at("b", 0x0150));
    factory.enumerate(filter(3, 0, 0, "lumodfu-guid-magic"), false);
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    factory.enumerate(filter(0, 0, 0, "usb-guid-magic"), false);
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    factory.enumerate(filter(2, 0, 0, "hid-guid-magic"), false);
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(USBDeviceFactoryTest, SamePathEnumeratedTwiceIsReportedTwice) {
    plug(at("a"));
    auto f = filter(3, Config::kControllerVendorId, Config::kControllerProductId,
                    "lumodfu-guid-magic");
    factory.enumerate(f, false);
    factory.enumerate(f, false);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], found[1]);
}

TEST_F(USBDeviceFactoryTest, ProductIdsMatchExactlyExceptTheConfiguredPair) {
    plug(at("old", Config::kEquivalentProductFirst));
    plug(at("new", Config::kEquivalentProductSecond));
    factory.enumerate(filter(3, Config::kControllerVendorId, Config::kEquivalentProductFirst,
                             "lumodfu-guid-magic"),
                      false);
    EXPECT_EQ(found.size(), 2u) << "the first of the pair accepts the second";
    found.clear();
    factory.enumerate(filter(3, Config::kControllerVendorId, Config::kEquivalentProductSecond,
                             "lumodfu-guid-magic"),
                      false);
    EXPECT_EQ(found.size(), 1u) << "but not the other way round";
}

TEST_F(USBDeviceFactoryTest, HidFilterReadsHidAttributes) {
    plug(at("a"));
    factory.enumerate(filter(2, Config::kControllerVendorId, Config::kControllerProductId,
                             "hid-guid-magic"),
                      false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find(InterfaceClasses::hid().toString()), std::string::npos);
}

TEST_F(USBDeviceFactoryTest, CompareIdentifiersDecision) {
    const struct {
        std::uint32_t kind;
        std::uint16_t vid, pid;
        const char* key;
        bool compares;
    } cases[] = {
        {3, 0, 0, "lumodfu-guid-magic", false},
        {3, 1, 0, "lumodfu-guid-magic", true},
        {0, 0, 5, "usb-guid-magic", true},
        {2, 0, 0, "hid-guid-magic", false},
        {1, 1, 1, "{0b7ad6c8-1d2e-4b0c-9e31-5a6b0c7d8e9f}", false},
        {4, 0, 0, "{0b7ad6c8-1d2e-4b0c-9e31-5a6b0c7d8e9f}", true},
        {1, 0, 0, Config::kComparedGuidText1, true},
        {1, 0, 0, "{AF6E9B34-78ED-4A8A-B622-3B472EF8FAE5}", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(USBDeviceFactory::OSImpl::comparesIdentifiers(filter(c.kind, c.vid, c.pid, c.key)),
                  c.compares)
            << c.key << " kind " << c.kind;
}

TEST_F(USBDeviceFactoryTest, UnknownKeyEnumeratesNothingButStillRuns) {
    plug(at("a"));
    EXPECT_TRUE(factory.enumerate(filter(1, 0, 0, "no-such-key"), false));
    EXPECT_TRUE(found.empty());
}

TEST_F(USBDeviceFactoryTest, WatchingReportsLaterArrivalsAndRemovalsOfTheClass) {
    auto& helper = Lumo::GP::DeviceNotificationHelper::instance();
    ASSERT_TRUE(helper.start());
    plug(at("first"));
    auto f = filter(3, Config::kControllerVendorId, Config::kControllerProductId,
                    "lumodfu-guid-magic");
    ASSERT_TRUE(factory.enumerate(f, true));
    ASSERT_EQ(found.size(), 1u);
    auto second = plug(at("second"));
    ASSERT_EQ(found.size(), 2u) << "the arrival of a second controller is reported";
    EXPECT_NE(found[1].find("#second#"), std::string::npos);
    plug(at("other", 0x0150)); // same class, but it does not match the filter
    EXPECT_EQ(found.size(), 2u);
    second->unplug();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], found[1]);
    factory.reset();
    m_controllers.front()->unplug();
    EXPECT_EQ(removed.size(), 1u) << "after reset nothing is watched";
    helper.stop();
}
