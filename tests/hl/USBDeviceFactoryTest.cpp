/*
 * Tests USBDeviceFactory's enumeration and watching on the virtual bus. Controllers are plugged at
 * named locations, and a filter made of kind, vendor, product and interface-class key is
 * enumerated. The callbacks set in SetUp record each reported path as found or removed. The tests
 * cover which controllers a filter matches, how zero identifiers widen it, the one-way product
 * pair from Config, comparesIdentifiers' choice per kind and key, and watching that reports later
 * arrivals and removals until reset. SetUp calls the base SetUp first, so the virtual driver is
 * registered before the factory is used.
 */
#include "hl/USBDeviceFactory.h"
#include "VirtualBus.h"
#include "gp/DeviceNotificationHelper.h"
#include "hl/DeviceConfiguration.h"
#include "hl/InterfaceClasses.h"
#include "hl/USBDeviceFactoryOSImpl.h"

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;

namespace {

using K = USBDeviceFilter;

// The maker's VELTRO Q4, one of the models the device table knows.
constexpr std::uint16_t kQ4Vendor = 0x3A7C;
constexpr std::uint16_t kQ4Product = 0x0140;

// Each test starts with the virtual driver registered and no controller plugged. The found and
// removed lists fill only through the callbacks set in SetUp.
class USBDeviceFactoryTest : public VirtualBus {
protected:
    void SetUp() override {
        VirtualBus::SetUp();
        // Both callbacks keep only the reported path and append it. Repeated reports therefore
        // show up as repeated entries, and tests clear found between enumerations.
        factory.setCallbacks(
            [this](const USBDeviceOSHandle& h, const USBDeviceFilter&) { found.push_back(h.path); },
            [this](const USBDeviceOSHandle& h, const USBDeviceFilter&) {
                removed.push_back(h.path);
            });
    }
    static USBDeviceFilter filter(USBDeviceFilter::eKind kind, std::uint16_t vid, std::uint16_t pid,
                                  const char* key) {
        USBDeviceFilter f;
        f.kind = kind;
        f.vendorId = vid;
        f.productId = pid;
        f.interfaceClass = key;
        return f;
    }
    // The location becomes a '#'-delimited segment of the reported path, which tests look for as
    // "#a#". A product id other than kQ4Product, such as 0x0150, gives a controller that a Q4
    // filter does not match.
    VirtualControllerSettings at(const char* location, std::uint16_t pid = kQ4Product) {
        VirtualControllerSettings s;
        s.location = location;
        s.productId = pid;
        return s;
    }
    USBDeviceFactory factory;
    std::vector<std::string> found, removed;
};

} // namespace

// Of a Q4 at "a" and a 0x0150 controller at "b", a filter carrying both Q4 identifiers reports
// only the one at "a", and enumerate returns true.
TEST_F(USBDeviceFactoryTest, ControllerFilterFindsOnlyTheController) {
    plug(at("a"));
    plug(at("b", 0x0150));
    EXPECT_TRUE(factory.enumerate(
        filter(K::eDriverDescriptors, kQ4Vendor, kQ4Product, "lumodfu-guid-magic"), false));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("#a#"), std::string::npos);
}

// With vendor and product both zero, the filter reports both controllers whatever their product,
// for each of the three kinds and keys tried.
TEST_F(USBDeviceFactoryTest, ZeroIdentifiersReportEveryOpenableInterfaceWithoutReadingIdentities) {
    plug(at("a"));
    plug(at("b", 0x0150));
    factory.enumerate(filter(K::eDriverDescriptors, 0, 0, "lumodfu-guid-magic"), false);
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    factory.enumerate(filter(K::eDescriptorsOrPath, 0, 0, "usb-guid-magic"), false);
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    factory.enumerate(filter(K::eHidAttributes, 0, 0, "hid-guid-magic"), false);
    EXPECT_EQ(found.size(), 2u);
}

// Enumerating the same filter twice reports the one controller twice with an identical path, so
// enumerate keeps no record of earlier reports.
TEST_F(USBDeviceFactoryTest, SamePathEnumeratedTwiceIsReportedTwice) {
    plug(at("a"));
    auto f = filter(K::eDriverDescriptors, kQ4Vendor, kQ4Product, "lumodfu-guid-magic");
    factory.enumerate(f, false);
    factory.enumerate(f, false);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], found[1]);
}

// The Config pair works one way: a filter with kEquivalentProductFirst reports controllers of
// either product, while one with kEquivalentProductSecond reports only its own.
TEST_F(USBDeviceFactoryTest, ProductIdsMatchExactlyExceptTheConfiguredPair) {
    plug(at("old", Config::kEquivalentProductFirst));
    plug(at("new", Config::kEquivalentProductSecond));
    factory.enumerate(filter(K::eDriverDescriptors, kQ4Vendor, Config::kEquivalentProductFirst,
                             "lumodfu-guid-magic"),
                      false);
    EXPECT_EQ(found.size(), 2u) << "the first of the pair accepts the second";
    found.clear();
    factory.enumerate(filter(K::eDriverDescriptors, kQ4Vendor, Config::kEquivalentProductSecond,
                             "lumodfu-guid-magic"),
                      false);
    EXPECT_EQ(found.size(), 1u) << "but not the other way round";
}

TEST_F(USBDeviceFactoryTest, HidFilterReadsHidAttributes) {
    plug(at("a"));
    factory.enumerate(filter(K::eHidAttributes, kQ4Vendor, kQ4Product, "hid-guid-magic"), false);
    ASSERT_EQ(found.size(), 1u);
    // The reported path carries the HID class GUID text, so the HID filter is answered from the
    // HID interface.
    EXPECT_NE(found[0].find(InterfaceClasses::hid().toString()), std::string::npos);
}

// With zero ids, eDriverDescriptors and eHidAttributes do not compare. A nonzero vendor for
// eDriverDescriptors or a nonzero product for eDescriptorsOrPath does, and
// eComparedDescriptorsOrPath compares even with zeros. For eDescriptors the key decides: the
// arbitrary GUID stays off even with ids 1 and 1, while Config::kComparedGuidText1 and the other
// listed GUID turn comparing on.
TEST_F(USBDeviceFactoryTest, CompareIdentifiersDecision) {
    const struct {
        USBDeviceFilter::eKind kind;
        std::uint16_t vid, pid;
        const char* key;
        bool compares;
    } cases[] = {
        {K::eDriverDescriptors, 0, 0, "lumodfu-guid-magic", false},
        {K::eDriverDescriptors, 1, 0, "lumodfu-guid-magic", true},
        {K::eDescriptorsOrPath, 0, 5, "usb-guid-magic", true},
        {K::eHidAttributes, 0, 0, "hid-guid-magic", false},
        {K::eDescriptors, 1, 1, "{0b7ad6c8-1d2e-4b0c-9e31-5a6b0c7d8e9f}", false},
        {K::eComparedDescriptorsOrPath, 0, 0, "{0b7ad6c8-1d2e-4b0c-9e31-5a6b0c7d8e9f}", true},
        {K::eDescriptors, 0, 0, Config::kComparedGuidText1, true},
        {K::eDescriptors, 0, 0, "{AF6E9B34-78ED-4A8A-B622-3B472EF8FAE5}", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            USBDeviceFactory::OSImpl::comparesIdentifiers(filter(c.kind, c.vid, c.pid, c.key)),
            c.compares)
            << c.key << " kind " << int(c.kind);
}

// A key naming no known interface class finds nothing, yet enumerate still returns true.
TEST_F(USBDeviceFactoryTest, UnknownKeyEnumeratesNothingButStillRuns) {
    plug(at("a"));
    EXPECT_TRUE(factory.enumerate(filter(K::eDescriptors, 0, 0, "no-such-key"), false));
    EXPECT_TRUE(found.empty());
}

TEST_F(USBDeviceFactoryTest, WatchingReportsLaterArrivalsAndRemovalsOfTheClass) {
    auto& helper = Lumo::GP::DeviceNotificationHelper::instance();
    // The notification helper is started before enumerating with watching on and stopped at the
    // end. The test relies on it to deliver the later arrivals and removals.
    ASSERT_TRUE(helper.start());
    plug(at("first"));
    auto f = filter(K::eDriverDescriptors, kQ4Vendor, kQ4Product, "lumodfu-guid-magic");
    // The true argument keeps the filter watched after the first pass reports "first".
    ASSERT_TRUE(factory.enumerate(f, true));
    ASSERT_EQ(found.size(), 1u);
    auto second = plug(at("second"));
    // The arrival is already reported when plug returns, since it is checked straight after.
    ASSERT_EQ(found.size(), 2u) << "the arrival of a second controller is reported";
    EXPECT_NE(found[1].find("#second#"), std::string::npos);
    plug(at("other", 0x0150)); // same class, but it does not match the filter
    EXPECT_EQ(found.size(), 2u);
    // The removal is reported with exactly the path its arrival had.
    second->unplug();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], found[1]);
    factory.reset();
    // m_controllers.front() is the "first" controller; after reset its removal reaches no
    // callback.
    m_controllers.front()->unplug();
    EXPECT_EQ(removed.size(), 1u) << "after reset nothing is watched";
    helper.stop();
}
