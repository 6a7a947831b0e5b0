#include "update/ControllerLock.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace Lumo;

namespace {

// Keys of this test process only: tests running at the same time keep out
// of each other's way.
std::string key(const std::string& serial) {
    return "test-" + std::to_string(getpid()) + "-" + serial;
}

} // namespace

// A second holder, in this process as in another, is refused and learns the
// first one's process id; the lock is free again once its holder lets go.
TEST(ControllerLockTest, OneHolderPerKeyUntilItLetsGo) {
    auto first = ControllerLock::take(key("VQ4-A"));
    ASSERT_EQ(first.outcome, ControllerLock::eTaken) << first.why;
    ASSERT_TRUE(first.lock);

    auto second = ControllerLock::take(key("VQ4-A"));
    EXPECT_EQ(second.outcome, ControllerLock::eHeld);
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.holder, long(getpid()));

    auto other = ControllerLock::take(key("VQ4-B"));
    EXPECT_EQ(other.outcome, ControllerLock::eTaken) << "another controller is free";

    first.lock.reset();
    auto again = ControllerLock::take(key("VQ4-A"));
    EXPECT_EQ(again.outcome, ControllerLock::eTaken);
}

// A serial number comes from the device: no byte of it leads out of the
// lock folder or into another controller's file.
TEST(ControllerLockTest, FileNamesKeepEveryKeyInsideTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"VQ4-0001234", "vq4-controller-VQ4-0001234.lock"},
        {"../../etc/x", "vq4-controller-%2E%2E%2F%2E%2E%2Fetc%2Fx.lock"},
        {"a b%", "vq4-controller-a%20b%25.lock"},
        {"\x1b\xff", "vq4-controller-%1B%FF.lock"},
        {"", "vq4-controller-.lock"},
    };
    for (auto [serial, name] : cases)
        EXPECT_EQ(ControllerLock::fileName(serial), name) << serial;
}
