#pragma once
// An open USB device of the libusb driver. I/O control requests become
// asynchronous libusb control transfers (descriptor reads, control
// transfers, the DFU 1.1 class requests on the DFU interface), answers from
// the DFU functional descriptor, or a port reset; a transfer completes its
// request from the event thread, and `cancel` cancels it, so a request that
// does not finish in time ends with 995. The DFU interface is claimed on the
// first DFU request only, after detaching a kernel driver if one is bound;
// closing cancels and waits for the transfers still outstanding, releases
// the interface and gives a detached kernel driver its interface back.
#include "hl/driver/DriverHandle.h"
#include "hl/driver/IoControlTranslator.h"
#include "hl/driver/LibusbContext.h"
#include "hl/driver/LibusbDeviceDescription.h"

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
    bool cancel(IoRequest& request) override;
    std::uint32_t hidAttributes(HidAttributes& attributes) override;
    std::uint32_t hidString(eHidString which, std::u16string& text) override;

private:
    struct tTransfer;

    std::uint32_t carryOut(IoRequest& request, const UsbAction& action);
    std::uint32_t startControl(IoRequest& request, const UsbAction& action);
    std::uint32_t claimDfuInterface();
    std::uint32_t portReset();
    // Whether the device is still on the bus, for the answers that need no
    // transfer.
    bool isPresent() const;
    static void onTransferDone(libusb_transfer* transfer);
    void finish(tTransfer* done);

    std::shared_ptr<LibusbContext> m_context;
    libusb_device_handle* m_handle;
    const LibusbDeviceDescription m_description;

    std::mutex m_claimLock;
    bool m_claimed = false;
    bool m_kernelDriverDetached = false;

    std::mutex m_lock;
    std::condition_variable m_idle;
    std::vector<std::unique_ptr<tTransfer>> m_outstanding;
};

} // namespace Lumo::Lhl2
