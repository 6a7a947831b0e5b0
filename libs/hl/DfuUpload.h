#pragma once
// Reads back the firmware a controller's flash holds with USB DFU 1.1 UPLOAD:
// from dfuIDLE, blocks of wTransferSize numbered from 0, the controller in
// dfuUPLOAD-IDLE between them, until a short block (an empty one after an
// exact multiple) ends it and the controller is back in dfuIDLE. Every
// request is bounded by the channel's time-out, and the whole upload by the
// caller's size limit; an upload that fails or passes the limit is ended
// with ABORT, and nothing of it is kept.
#include "hl/DFUDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumo::Lhl2 {

class DfuUpload {
public:
    enum eResult {
        eDone,
        eCannotUpload, // the controller has no bitCanUpload
        eNotInDfuMode, // its DFU boot loader is not running
        eTooLarge,     // it sent more than the limit
        eFailed,       // a request failed or the controller ended in another state
    };

    // Uploads everything the controller sends, at most maxBytes, into bytes
    // (emptied on any result but eDone).
    static eResult run(DFUDevice& device, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);
    // "done", "cannot upload", ... for messages and traces.
    static const char* describe(eResult result);

private:
    static eResult blocks(DFUDevice& device, std::size_t maxBytes,
                          std::vector<std::uint8_t>& bytes);
};

} // namespace Lumo::Lhl2
