#include "gp/Init_GP.h"

#include "gp/AppIdentity.h"
#include "gp/Assertion.h"
#include "gp/DeviceNotificationHelper.h"
#include "gp/FileTypeRegistry.h"
#include "gp/Log.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

namespace Lumo::GP {
namespace {

std::atomic<bool> g_initialised{false};
// Linux has no apartment start-up; the thread that started the foundation is
// still recorded so that start-up and shutdown stay symmetric.
std::atomic<std::uint32_t> g_comThread{0};

// Without its device notifications the program cannot follow the controller
// across its reboots, so start-up does not go on.
void startDeviceNotifications() {
    DeviceNotificationHelper& helper = DeviceNotificationHelper::instance();
    if (!helper.start()) {
        std::fputs("Device notifications could not be started\n", stderr);
        std::_Exit(1);
    }
    helper.startInventory();
}

} // namespace

bool Init_GP(std::uint32_t applicationCode, const char* applicationName) {
    if (g_initialised.load())
        Assertion::fail("libs\\lumolibs\\gp\\src\\Common\\Init_GP", 55, nullptr);
    AppIdentity::setCode(applicationCode);
    AppIdentity::setName(applicationName);
    // A write to a closed pipe or socket (output piped into `head`, a peer
    // that went away) is an error the writer sees, never a signal that ends
    // the program in the middle of a firmware transfer.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        FileTypeRegistry::build();
        startDeviceNotifications();
    } catch (const std::exception&) {
        Exit_GP();
        return false;
    }
    if (g_comThread.load() == 0)
        g_comThread.store(static_cast<std::uint32_t>(::gettid()));
    g_initialised.store(true);
    return true;
}

void Exit_GP() {
    FileTypeRegistry::clear();
    DeviceNotificationHelper::instance().stopInventory();
    DeviceNotificationHelper::instance().stop();
    g_comThread.store(0);
    Log::clearChannels();
    g_initialised.store(false);
}

bool isInitialised_GP() {
    return g_initialised.load();
}

std::uint32_t comThread_GP() {
    return g_comThread.load();
}

} // namespace Lumo::GP
