#include "hl/driver/libusb/LibusbDriverHandle.h"

#include "gp/ErrorCodes.h"
#include "gp/Trace.h"
#include "hl/driver/AbandonedObjects.h"
#include "hl/driver/libusb/LibusbErrors.h"

#include <algorithm>
#include <boost/endian/conversion.hpp>
#include <cstring>
#include <libusb.h>

namespace Lumo::Lhl2 {

namespace Err = GP::Err;

namespace {
constexpr std::uint16_t kEnglishUs = 0x0409;
} // namespace

// One control transfer in flight: the request it serves (none once the
// request was cancelled), where a device-to-host answer goes, and the setup
// packet followed by the data.
struct LibusbDriverHandle::tTransfer {
    tTransfers* owner = nullptr;
    IoRequest* request = nullptr;
    std::uint8_t* inData = nullptr;
    std::vector<unsigned char> buffer;
    libusb_transfer* transfer = nullptr;

    ~tTransfer() { libusb_free_transfer(transfer); }
};

// The transfers in flight, guarded by one lock that the event thread's
// completions take too.
struct LibusbDriverHandle::tTransfers {
    std::mutex lock;
    std::condition_variable idle;
    std::vector<std::unique_ptr<tTransfer>> outstanding;
};

LibusbDriverHandle::LibusbDriverHandle(std::shared_ptr<LibusbContext> context,
                                       libusb_device_handle* handle,
                                       LibusbDeviceDescription description)
    : m_context(std::move(context)), m_handle(handle), m_description(std::move(description)),
      m_transfers(std::make_unique<tTransfers>()) {}

LibusbDriverHandle::~LibusbDriverHandle() {
    if (endTransfers())
        releaseAndClose();
    else
        abandon();
}

bool LibusbDriverHandle::endTransfers() {
    std::unique_lock lock(m_transfers->lock);
    for (auto& t : m_transfers->outstanding) {
        libusb_cancel_transfer(t->transfer);
        if (t->request)
            t->request->complete(Err::kOperationAborted, 0);
        t->request = nullptr;
        t->inData = nullptr;
    }
    return m_transfers->idle.wait_for(lock, closeLimit(),
                                      [this] { return m_transfers->outstanding.empty(); });
}

void LibusbDriverHandle::releaseAndClose() {
    if (m_claimed) {
        int number = m_description.dfuInterface()->interfaceNumber;
        libusb_release_interface(m_handle, number);
        if (m_kernelDriverDetached)
            libusb_attach_kernel_driver(m_handle, number);
    }
    libusb_close(m_handle);
}

// The system still holds transfers of this handle: freeing them or closing
// the handle now would let their late completion write into freed memory,
// and waiting longer could hang the program. The handle, its transfers and
// the libusb session that will complete them are kept instead.
void LibusbDriverHandle::abandon() {
    struct tKept {
        std::shared_ptr<LibusbContext> context;
        std::unique_ptr<tTransfers> transfers;
        libusb_device_handle* handle;
    };
    std::size_t count = 0;
    {
        std::lock_guard lock(m_transfers->lock);
        count = m_transfers->outstanding.size();
    }
    LUMO_TRACE(GP::Trace::eError, "USBDevice",
               "%s: %zu transfer(s) not ended %lld ms after the close; the device stays open\n",
               "USBDevice", count,
               static_cast<long long>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(closeLimit()).count()));
    AbandonedObjects::keep(
        std::make_unique<tKept>(tKept{m_context, std::move(m_transfers), m_handle}));
}

std::uint32_t LibusbDriverHandle::submit(IoRequest& request) {
    UsbAction action = IoControlTranslator::translate(request, m_description.dfuInterface());
    if (action.kind == UsbAction::eControl)
        return startControl(request, action);
    return carryOut(request, action);
}

// The requests that need no transfer complete at once.
std::uint32_t LibusbDriverHandle::carryOut(IoRequest& request, const UsbAction& action) {
    std::uint32_t bytes = 0;
    std::uint32_t error = Err::kInvalidParameter;
    switch (action.kind) {
    case UsbAction::eRefuse:
        error = action.refuseError;
        break;
    case UsbAction::eDfuInfo:
        if (!isPresent())
            error = Err::kDeviceNotConnected;
        else
            error =
                IoControlTranslator::answerDfuInfo(request, m_description.dfuInterface(), bytes);
        break;
    case UsbAction::ePortReset:
        error = portReset();
        break;
    case UsbAction::eControl:
        break;
    }
    request.complete(error, bytes);
    return error;
}

std::uint32_t LibusbDriverHandle::startControl(IoRequest& request, const UsbAction& action) {
    std::uint32_t error = action.isDfuRequest ? claimDfuInterface() : Err::kSuccess;
    auto t = std::make_unique<tTransfer>();
    t->transfer = libusb_alloc_transfer(0);
    if (!error && !t->transfer)
        error = Err::kOutOfMemory;
    if (error) {
        request.complete(error, 0);
        return error;
    }
    const UsbSetupPacket& s = action.setup;
    t->owner = m_transfers.get();
    t->request = &request;
    t->inData = action.inData;
    t->buffer.resize(LIBUSB_CONTROL_SETUP_SIZE + s.wLength);
    libusb_fill_control_setup(t->buffer.data(), s.bmRequestType, s.bRequest, s.wValue, s.wIndex,
                              s.wLength);
    if (!s.deviceToHost() && s.wLength)
        std::memcpy(t->buffer.data() + LIBUSB_CONTROL_SETUP_SIZE, action.outData, s.wLength);
    // No time limit of its own: the caller cancels a request that takes too long.
    libusb_fill_control_transfer(t->transfer, m_handle, t->buffer.data(),
                                 &LibusbDriverHandle::onTransferDone, t.get(), 0);

    std::lock_guard lock(m_transfers->lock);
    if (int r = libusb_submit_transfer(t->transfer)) {
        error = LibusbErrors::fromError(r);
        request.complete(error, 0);
        return error;
    }
    m_transfers->outstanding.push_back(std::move(t));
    return Err::kIoPending;
}

// On the event thread. The answer is copied and the request completed under
// the lock, so a cancel either comes first (and the request is left alone)
// or finds the request already completed. The transfer is freed once the
// lock is released.
void LibusbDriverHandle::onTransferDone(libusb_transfer* transfer) {
    auto* done = static_cast<tTransfer*>(transfer->user_data);
    tTransfers& all = *done->owner;
    std::unique_ptr<tTransfer> finished;
    std::lock_guard lock(all.lock);
    if (done->request) {
        std::uint32_t error = LibusbErrors::fromTransferStatus(transfer->status);
        std::uint32_t bytes = 0;
        if (error == Err::kSuccess && done->inData && transfer->actual_length > 0) {
            bytes = std::uint32_t(transfer->actual_length);
            std::memcpy(done->inData, libusb_control_transfer_get_data(transfer), bytes);
        }
        done->request->complete(error, bytes);
    }
    auto it = std::find_if(all.outstanding.begin(), all.outstanding.end(),
                           [done](const auto& t) { return t.get() == done; });
    finished = std::move(*it);
    all.outstanding.erase(it);
    all.idle.notify_all();
}

std::uint32_t LibusbDriverHandle::cancel(IoRequest& request) {
    std::lock_guard lock(m_transfers->lock);
    auto& all = m_transfers->outstanding;
    auto it = std::find_if(all.begin(), all.end(),
                           [&request](const auto& t) { return t->request == &request; });
    if (it == all.end())
        return Err::kSuccess; // already completed
    int r = libusb_cancel_transfer((*it)->transfer);
    (*it)->request = nullptr;
    (*it)->inData = nullptr;
    request.complete(Err::kOperationAborted, 0);
    // A transfer already completing, or one of a device that has left, ends
    // by itself.
    if (r == LIBUSB_SUCCESS || r == LIBUSB_ERROR_NOT_FOUND || r == LIBUSB_ERROR_NO_DEVICE)
        return Err::kSuccess;
    return LibusbErrors::fromError(r);
}

std::uint32_t LibusbDriverHandle::claimDfuInterface() {
    std::lock_guard lock(m_claimLock);
    if (m_claimed)
        return Err::kSuccess;
    int number = m_description.dfuInterface()->interfaceNumber;
    if (libusb_kernel_driver_active(m_handle, number) == 1) {
        if (int r = libusb_detach_kernel_driver(m_handle, number))
            return LibusbErrors::fromError(r);
        m_kernelDriverDetached = true;
    }
    if (int r = libusb_claim_interface(m_handle, number))
        return LibusbErrors::fromError(r);
    m_claimed = true;
    return Err::kSuccess;
}

// A device whose descriptors change with the reset (a boot loader starting
// the application) comes back as another device; for libusb that is "not
// found", for the caller the reset is done.
//
// A port reset needs no claimed interface, so it could cut short what
// another program is doing with the device (its own download): it is sent
// only once the DFU interface is ours.
std::uint32_t LibusbDriverHandle::portReset() {
    if (m_description.dfuInterface())
        if (std::uint32_t error = claimDfuInterface())
            return error;
    int r = libusb_reset_device(m_handle);
    return r == LIBUSB_ERROR_NOT_FOUND ? Err::kSuccess : LibusbErrors::fromError(r);
}

bool LibusbDriverHandle::isPresent() const {
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(m_context->get(), &list);
    if (count < 0)
        return false;
    libusb_device* mine = libusb_get_device(m_handle);
    bool present = std::find(list, list + count, mine) != list + count;
    libusb_free_device_list(list, 1);
    return present;
}

std::uint32_t LibusbDriverHandle::hidAttributes(HidAttributes& attributes) {
    if (!isPresent())
        return Err::kDeviceNotConnected;
    if (!m_description.hasHidInterface())
        return Err::kNotSupported;
    attributes = {m_description.vendorId(), m_description.productId(),
                  m_description.releaseNumber()};
    return Err::kSuccess;
}

// Read synchronously, as the system's HID string calls are.
std::uint32_t LibusbDriverHandle::hidString(eHidString which, std::u16string& text) {
    if (!m_description.hasHidInterface())
        return Err::kNotSupported;
    std::uint8_t index = which == eHidManufacturer ? m_description.manufacturerIndex()
                         : which == eHidProduct    ? m_description.productIndex()
                                                   : m_description.serialNumberIndex();
    if (index == 0)
        return Err::kNotSupported;
    unsigned char d[255];
    int length = libusb_get_string_descriptor(m_handle, index, kEnglishUs, d, sizeof d);
    if (length < 0)
        return LibusbErrors::fromError(length);
    if (length < 2 || d[1] != LIBUSB_DT_STRING)
        return Err::kGenFailure;
    length = std::min<int>(length, d[0]);
    text.clear();
    for (int i = 2; i + 1 < length; i += 2)
        text.push_back(char16_t(boost::endian::load_little_u16(d + i)));
    return Err::kSuccess;
}

} // namespace Lumo::Lhl2
