/*
 * Serves I/O requests on one attachment of a virtual controller. IoControlTranslator turns each
 * request into a refusal, a DFU-info answer, a port reset or a control transfer. Without latency
 * and without a pending result, the request completes inside submit(). Otherwise it goes into the
 * shared tPending list. A delayed call holding only a weak pointer then completes it later, or
 * cancel() and the destructor complete it with kOperationAborted.
 */
#include "hl/driver/virtual/VirtualDriverHandle.h"

#include "gp/ErrorCodes.h"
#include "gp/TimeScale.h"
#include "gp/Utf.h"
#include "hl/driver/IoControlTranslator.h"

#include <algorithm>

namespace Lumo::Lhl2 {

namespace Err = GP::Err;

std::uint64_t VirtualDriverHandle::tPending::add(IoRequest* request) {
    std::lock_guard guard(lock);
    // Submission numbers start at 1 and are never reused within one handle.
    requests.emplace_back(request, ++nextSubmission);
    return nextSubmission;
}

bool VirtualDriverHandle::tPending::finish(IoRequest* request, std::uint64_t submission,
                                           std::uint32_t error, std::uint32_t bytes) {
    std::lock_guard guard(lock);
    auto it = std::find(requests.begin(), requests.end(), std::make_pair(request, submission));
    if (it == requests.end())
        return false;
    requests.erase(it);
    // Completing under the lock means a racing cancel and a delayed completion finish a request
    // exactly once. Whichever removes it first wins.
    request->complete(error, bytes);
    return true;
}

bool VirtualDriverHandle::tPending::finishAny(IoRequest* request, std::uint32_t error) {
    std::lock_guard guard(lock);
    // This matches the first entry for the record, whatever its submission number.
    auto it = std::find_if(requests.begin(), requests.end(),
                           [request](const auto& p) { return p.first == request; });
    if (it == requests.end())
        return false;
    requests.erase(it);
    request->complete(error, 0);
    return true;
}

VirtualDriverHandle::VirtualDriverHandle(std::shared_ptr<VirtualController> controller,
                                         std::uint32_t attachment)
    : m_controller(std::move(controller)), m_attachment(attachment),
      m_dfu(m_controller->dfuInterface()) {}

VirtualDriverHandle::~VirtualDriverHandle() {
    // A delayed call that runs afterwards finds either an expired pointer or an empty list, so
    // nothing completes twice.
    std::lock_guard guard(m_pending->lock);
    for (auto& [r, submission] : m_pending->requests)
        r->complete(Err::kOperationAborted, 0);
    m_pending->requests.clear();
}

std::uint32_t VirtualDriverHandle::carryOut(IoRequest& request, std::uint32_t& bytes,
                                            std::chrono::milliseconds& latency) {
    bytes = 0;
    UsbAction action = IoControlTranslator::translate(request, m_dfu);
    const VirtualControllerSettings& settings = m_controller->settings();
    // Uploads take the larger of the two latencies. For example, with request 5 ms and upload 20
    // ms, the upload takes 20 ms.
    latency = action.isDfuRequest && action.setup.bRequest == Dfu::kUpload
                  ? std::max(settings.requestLatency, settings.uploadLatency)
                  : settings.requestLatency;
    switch (action.kind) {
    case UsbAction::eRefuse:
        return action.refuseError;
    case UsbAction::eDfuInfo:
        // The answer comes from m_dfu, captured when the handle was opened, so it is given only
        // while that attachment is still the current one.
        if (!stillAttached())
            return Err::kDeviceNotConnected;
        return IoControlTranslator::answerDfuInfo(request, m_dfu, bytes);
    case UsbAction::ePortReset:
        return m_controller->portReset(m_attachment);
    case UsbAction::eControl:
        return m_controller->controlTransfer(m_attachment, action.setup, action.outData,
                                             action.inData, bytes);
    }
    // This is reached only by a kind outside the enumeration.
    return Err::kInvalidParameter;
}

bool VirtualDriverHandle::stillAttached() const {
    const auto looks = m_controller->snapshot();
    // This is false when the controller has left the bus, or has come back under another
    // attachment number.
    return looks.present && looks.attachment == m_attachment;
}

std::uint32_t VirtualDriverHandle::hold(IoRequest& request, std::uint32_t error,
                                        std::uint32_t bytes, std::chrono::milliseconds latency) {
    const std::uint64_t submission = m_pending->add(&request);
    // A pending result gets no delayed call, so it stays listed until cancel() or the destructor
    // completes it.
    if (error != Err::kIoPending && latency.count() > 0) {
        std::weak_ptr<tPending> pending = m_pending;
        m_controller->delayedCalls().post(GP::TimeScale::scaled(latency),
                                          [pending, &request, submission, error, bytes] {
                                              if (auto p = pending.lock())
                                                  p->finish(&request, submission, error, bytes);
                                          });
    }
    // The caller always sees kIoPending here. The controller's own result arrives with the
    // completion.
    return Err::kIoPending;
}

std::uint32_t VirtualDriverHandle::submit(IoRequest& request) {
    std::uint32_t bytes = 0;
    std::chrono::milliseconds latency{0};
    std::uint32_t error = carryOut(request, bytes, latency);
    if (error == Err::kIoPending || latency.count() > 0)
        return hold(request, error, bytes, latency);
    // An immediate completion returns the same error it completes with.
    request.complete(error, bytes);
    return error;
}

std::uint32_t VirtualDriverHandle::cancel(IoRequest& request) {
    // This returns success even when the request was not pending.
    m_pending->finishAny(&request, Err::kOperationAborted);
    return Err::kSuccess;
}

std::uint32_t VirtualDriverHandle::hidAttributes(HidAttributes& attributes) {
    const auto looks = m_controller->snapshot();
    if (!looks.present || looks.attachment != m_attachment)
        return Err::kDeviceNotConnected;
    // HID attributes are offered only in runtime mode, and only when the settings give the
    // controller a HID interface.
    if (looks.mode != VirtualController::eRuntime || !m_controller->settings().hasHidInterface)
        return Err::kNotSupported;
    attributes = {m_controller->settings().vendorId, looks.productId, looks.releaseNumber};
    return Err::kSuccess;
}

std::uint32_t VirtualDriverHandle::hidString(eHidString which, std::u16string& text) {
    HidAttributes unused;
    // The same attachment and mode checks apply to the strings.
    if (std::uint32_t e = hidAttributes(unused))
        return e;
    const auto& s = m_controller->settings();
    // Any value other than manufacturer or product selects the serial number.
    const std::string& utf8 = which == eHidManufacturer ? s.manufacturer
                              : which == eHidProduct    ? s.product
                                                        : s.serialNumber;
    text = GP::Utf::toUtf16(utf8);
    return Err::kSuccess;
}

} // namespace Lumo::Lhl2
