#include "gp/DeviceNotificationHelper.h"

#include "gp/MainThreadHandOff.h"

#include <algorithm>
#include <utility>

namespace Lumo::GP {
namespace {

bool contains(const std::vector<DeviceNotificationListener*>& list,
              const DeviceNotificationListener* listener) {
    return std::find(list.begin(), list.end(), listener) != list.end();
}

} // namespace

const Guid DeviceNotificationHelper::kUsbDeviceClass =
    *Guid::parse("{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
const Guid DeviceNotificationHelper::kHidClass =
    *Guid::parse("{4d1e55b2-f16f-11cf-88cb-001111000030}");

DeviceNotificationHelper& DeviceNotificationHelper::instance() {
    // The hand-off's state is made first so that it outlives the helper,
    // whose destructor joins a thread that may still be handing off.
    MainThreadHandOff::hasPoster();
    static DeviceNotificationHelper helper;
    return helper;
}

void DeviceNotificationHelper::addListener(DeviceNotificationListener* listener) {
    std::lock_guard lock(m_listenersMutex);
    if (!m_started.load() || !listener)
        return;
    m_listeners.push_back(listener);
}

void DeviceNotificationHelper::removeListener(DeviceNotificationListener* listener) {
    std::lock_guard lock(m_listenersMutex);
    if (!m_started.load())
        return;
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

std::size_t DeviceNotificationHelper::listenerCount() const {
    std::lock_guard lock(m_listenersMutex);
    return m_listeners.size();
}

void DeviceNotificationHelper::claimUsbDeviceEvents() {
    m_usbDeviceClaims.fetch_add(1);
}

void DeviceNotificationHelper::releaseUsbDeviceEvents() {
    int claims = m_usbDeviceClaims.load();
    while (claims > 0 && !m_usbDeviceClaims.compare_exchange_weak(claims, claims - 1)) {
    }
}

void DeviceNotificationHelper::startInventory() {
    m_inventoryActive = true;
    addListener(this);
}

void DeviceNotificationHelper::stopInventory() {
    if (!m_inventoryActive)
        return;
    removeListener(this);
    m_inventoryActive = false;
}

void DeviceNotificationHelper::raiseDeviceInterfaceChange(eEvent event, const Guid& interfaceClass,
                                                          std::string devicePath) {
    if (!instance().isStarted())
        return;
    MainThreadHandOff::postOrRun(
        [event, record = tDeviceInterface::make(interfaceClass, std::move(devicePath))] {
            instance().dispatchDeviceInterface(event, record);
        });
}

void DeviceNotificationHelper::raiseDeviceChange(eEvent event) {
    if (!instance().isStarted())
        return;
    MainThreadHandOff::postOrRun([event] { instance().dispatchDeviceChange(event); });
}

// Walks the list by index because listeners may change it from inside a
// call. Each listener is called at most once per event: one that removed
// itself is not called again (not even its second operation), and one that
// removed and re-added itself does not make the walk go round for ever.
void DeviceNotificationHelper::dispatch(eEvent event, const tDeviceInterface* record) {
    std::lock_guard lock(m_listenersMutex);
    if (!m_started.load())
        return;
    std::vector<DeviceNotificationListener*> called;
    std::size_t i = 0;
    auto stillHere = [&](DeviceNotificationListener* l) {
        return i < m_listeners.size() && m_listeners[i] == l;
    };
    while (i < m_listeners.size()) {
        DeviceNotificationListener* listener = m_listeners[i];
        if (contains(called, listener)) {
            ++i;
            continue;
        }
        called.push_back(listener);
        listener->onDeviceChange(event);
        if (record && stillHere(listener))
            listener->onDeviceInterfaceChange(event, *record);
        if (stillHere(listener))
            ++i;
    }
}

void DeviceNotificationHelper::dispatchDeviceInterface(eEvent event,
                                                       const tDeviceInterface& record) {
    dispatch(event, &record);
}

void DeviceNotificationHelper::dispatchDeviceChange(eEvent event) {
    dispatch(event, nullptr);
}

} // namespace Lumo::GP
