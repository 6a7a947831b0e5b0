#pragma once
// An open USB device of the libusb driver. I/O control requests become
// asynchronous libusb control transfers (descriptor reads, control
// transfers, the DFU 1.1 class requests on the DFU interface), answers from
// the DFU functional descriptor, or a port reset; a transfer completes its
// request from the event thread, and `cancel` ends the request at once (995)
// and cancels its transfer, which then ends on its own without touching the
// request. The DFU interface is claimed on the first DFU request only, after
// detaching a kernel driver if one is bound; closing cancels the transfers
// still outstanding, waits (at most kCloseLimit) for the system to end them,
// releases the interface and gives a detached kernel driver its interface
// back. Transfers the system never ends keep the device handle open for the
// rest of the process instead of hanging the close.
#include "hl/driver/DriverHandle.h"
#include "hl/driver/IoControlTranslator.h"
#include "hl/driver/libusb/LibusbContext.h"
#include "hl/driver/libusb/LibusbDeviceDescription.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct libusb_device_handle;
struct libusb_transfer;

namespace Lumo::Lhl2 {

class LibusbDriverHandle : public DriverHandle {
public:
    LibusbDriverHandle(std::shared_ptr<LibusbContext> context, libusb_device_handle* handle,
                       LibusbDeviceDescription description);
    ~LibusbDriverHandle() override;

    std::uint32_t submit(IoRequest& request) override;
    std::uint32_t cancel(IoRequest& request) override;
    std::uint32_t hidAttributes(HidAttributes& attributes) override;
    std::uint32_t hidString(eHidString which, std::u16string& text) override;

private:
    struct tTransfer;
    struct tTransfers;

    std::uint32_t carryOut(IoRequest& request, const UsbAction& action);
    std::uint32_t startControl(IoRequest& request, const UsbAction& action);
    std::uint32_t claimDfuInterface();
    std::uint32_t portReset();
    // Whether the device is still on the bus, for the answers that need no
    // transfer.
    bool isPresent() const;
    static void onTransferDone(libusb_transfer* transfer);
    // Cancels every outstanding transfer; true once the system has ended
    // them all, false when the close limit ran out first.
    bool endTransfers();
    void releaseAndClose();
    void abandon();

    std::shared_ptr<LibusbContext> m_context;
    libusb_device_handle* m_handle;
    const LibusbDeviceDescription m_description;

    std::mutex m_claimLock;
    bool m_claimed = false;
    bool m_kernelDriverDetached = false;

    // Shared with the event thread; it outlives the handle when the system
    // keeps a transfer.
    std::unique_ptr<tTransfers> m_transfers;
};

} // namespace Lumo::Lhl2
