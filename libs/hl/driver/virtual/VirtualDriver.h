#pragma once
// The driver of virtual controllers: it lists their interfaces while they
// are on the bus, opens them, and serves I/O control requests by turning
// them into control transfers on the controller, like the USB driver does
// with real devices. Arrivals and removals are raised through DriverEvents.
#include "hl/driver/DeviceDriver.h"
#include "hl/driver/virtual/VirtualController.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Lumo::Lhl2 {

class VirtualDriver : public DeviceDriver {
public:
    static constexpr const char* kName = "virtual";

    ~VirtualDriver() override;

    // Connects a controller to the driver (it is not plugged in yet).
    void attach(const std::shared_ptr<VirtualController>& controller);
    void detachAll();

    std::string name() const override { return kName; }
    bool isVirtual() const override { return true; }
    std::vector<std::string> interfacePaths(const GP::Guid& interfaceClass) override;
    std::unique_ptr<DriverHandle> open(const std::string& path, std::uint32_t& error) override;

    // The path of one interface class of a controller as it is now.
    static std::string pathOf(const VirtualController& controller, const GP::Guid& interfaceClass);
    static std::string pathOf(const VirtualController& controller,
                              const VirtualController::tSnapshot& looks,
                              const GP::Guid& interfaceClass);
    // The interface classes a controller offers as it is now.
    static std::vector<GP::Guid> classesOf(const VirtualController& controller);

private:
    void onBus(VirtualController& controller, bool arrived);

    struct tEntry {
        std::shared_ptr<VirtualController> controller;
        std::vector<std::pair<GP::Guid, std::string>> paths; // while present
    };
    std::mutex m_lock;
    std::vector<tEntry> m_entries;
};

} // namespace Lumo::Lhl2
