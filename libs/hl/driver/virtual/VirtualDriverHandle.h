#pragma once
// An open interface of a virtual controller. Requests are carried out at
// once; with a request latency they complete later on the controller's
// helper thread, and a request the controller leaves pending completes only
// when it is cancelled (with 995) or the handle is closed.
#include "hl/driver/DriverHandle.h"
#include "hl/driver/virtual/VirtualController.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace Lumo::Lhl2 {

class VirtualDriverHandle : public DriverHandle {
public:
    VirtualDriverHandle(std::shared_ptr<VirtualController> controller, std::uint32_t attachment);
    ~VirtualDriverHandle() override;

    std::uint32_t submit(IoRequest& request) override;
    std::uint32_t cancel(IoRequest& request) override;
    std::uint32_t hidAttributes(HidAttributes& attributes) override;
    std::uint32_t hidString(eHidString which, std::u16string& text) override;

private:
    // Requests not completed yet, each with the number of its submission,
    // so a late completion never lands on a later submission of the same
    // request record.
    struct tPending {
        std::mutex lock;
        std::uint64_t nextSubmission = 0;
        std::vector<std::pair<IoRequest*, std::uint64_t>> requests;
        std::uint64_t add(IoRequest* request);
        // Removes the submission and completes it; false when it was not there.
        bool finish(IoRequest* request, std::uint64_t submission, std::uint32_t error,
                    std::uint32_t bytes);
        bool finishAny(IoRequest* request, std::uint32_t error);
    };

    // Carries the request out on the controller; latency: how long it takes
    // to complete (the controller's settings, by request).
    std::uint32_t carryOut(IoRequest& request, std::uint32_t& bytes,
                           std::chrono::milliseconds& latency);
    bool stillAttached() const;
    std::uint32_t hold(IoRequest& request, std::uint32_t error, std::uint32_t bytes,
                       std::chrono::milliseconds latency);

    std::shared_ptr<VirtualController> m_controller;
    std::uint32_t m_attachment;
    std::optional<DfuInterfaceInfo> m_dfu;
    std::shared_ptr<tPending> m_pending = std::make_shared<tPending>();
};

} // namespace Lumo::Lhl2
