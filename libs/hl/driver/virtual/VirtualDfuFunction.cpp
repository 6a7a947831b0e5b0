/*
 * Emulates the DFU 1.1 function of a virtual controller over a flash buffer that starts out
 * holding the release image. request() dispatches each class request. DNLOAD blocks fill the flash
 * from offset 0, and GETSTATUS polls move the state through busy and manifestation.
 * finishManifestation() then checks the image that was written. UPLOAD reads the flash back. Fault
 * settings can inject disconnects, stalls, pending requests, error statuses and cut-short answers
 * at chosen block indices, counted from 0 by m_blocks or m_uploadBlock.
 */
#include "hl/driver/virtual/VirtualDfuFunction.h"

#include <algorithm>
#include <cstring>

namespace Lumo::Lhl2 {

// The flash starts with the firmware the controller runs: an image of its
// release (not a test image: what it gives back must restore to any
// controller).
VirtualDfuFunction::VirtualDfuFunction(const VirtualControllerSettings& settings)
    : m_settings(settings), m_flash(settings.flashSize, 0xFF) {
    // The image is cut to the flash size. With a size of 0 the flash stays erased (all 0xFF) and
    // m_written stays 0, so an upload then returns nothing.
    const std::size_t size = std::min(settings.installedImageSize, m_flash.size());
    if (size == 0)
        return;
    const auto image = FirmwareImageLayout::makeImage(size, settings.releaseNumber, false);
    std::copy(image.begin(), image.end(), m_flash.begin());
    // m_written is the image length that upload() and finishManifestation() work on.
    m_written = image.size();
}

// Leaves the flash, m_written, the block counters and m_applicationValid as they are. Because
// m_downloading is cleared, the next data block starts a new download from block 0.
void VirtualDfuFunction::restart() {
    m_state = Dfu::kDfuIdle;
    m_status = Dfu::kOk;
    m_downloading = false;
    m_shortAnswerDue = false;
    m_busyLeft = m_manifestLeft = 0;
}

// Only CLRSTATUS leaves this state, through restart().
void VirtualDfuFunction::fail(std::uint8_t status) {
    m_state = Dfu::kError;
    m_status = status;
}

// The cut applies once. For example, with shortAnswerBytes 3, a 6-byte status answer goes out as 3
// bytes, and the next answer is full again.
std::uint32_t VirtualDfuFunction::answerLength(std::uint32_t full) {
    if (!m_shortAnswerDue)
        return full;
    m_shortAnswerDue = false;
    return std::min<std::uint32_t>(full, m_settings.faults.shortAnswerBytes);
}

VirtualDfuFunction::eOutcome VirtualDfuFunction::request(const UsbSetupPacket& setup,
                                                         const std::uint8_t* out, std::uint8_t* in,
                                                         std::uint32_t& bytes, eEffect& effect) {
    // These are cleared first, so every stall or disconnect path reports no data and no effect.
    bytes = 0;
    effect = eNoEffect;
    switch (setup.bRequest) {
    case Dfu::kDnload:
        return download(setup, out);
    case Dfu::kUpload:
        return upload(setup, in, bytes);
    case Dfu::kGetStatus:
        return getStatus(in, bytes, effect);
    case Dfu::kGetState:
        if (m_settings.faults.getStateFails || setup.wLength < 1)
            return eStall;
        // A cut to 0 bytes leaves in[0] unwritten.
        bytes = answerLength(1);
        if (bytes)
            in[0] = m_state;
        return eAck;
    case Dfu::kClrStatus:
        if (m_state != Dfu::kError)
            return eStall;
        restart();
        return eAck;
    case Dfu::kAbort:
        if (m_state == Dfu::kDfuIdle || m_state == Dfu::kDnloadIdle ||
            m_state == Dfu::kUploadIdle) {
            restart();
            return eAck;
        }
        // Aborting from a busy, sync or manifest state counts as a protocol error.
        fail(Dfu::kErrStalledPkt);
        return eStall;
    default:
        fail(Dfu::kErrStalledPkt);
        return eStall;
    }
}

VirtualDfuFunction::eOutcome VirtualDfuFunction::download(const UsbSetupPacket& setup,
                                                          const std::uint8_t* data) {
    const VirtualControllerFaults& faults = m_settings.faults;
    // Every request is logged, including ones that are then rejected. A new download replaces the
    // log further down.
    m_log.emplace_back(setup.wValue, setup.wLength);
    bool idle = m_state == Dfu::kDfuIdle;
    if (!idle && m_state != Dfu::kDnloadIdle) {
        fail(Dfu::kErrStalledPkt);
        return eStall;
    }
    if (setup.wLength == 0) {
        // The disconnect fault for the closing request is checked only while a download is under
        // way, against the number of data blocks accepted.
        if (!idle && faults.disconnectAtBlock && *faults.disconnectAtBlock == m_blocks)
            return eDisconnect;
        // End of data: only after at least one block, with the number of the
        // last block or the next one.
        std::uint16_t last = std::uint16_t(m_expectedBlock - 1);
        // For example, after blocks 0 to 4 m_expectedBlock is 5, so wValue 4 or 5 is accepted. A
        // zero-length request in dfuIDLE always stalls.
        if (idle || (setup.wValue != last && setup.wValue != std::uint16_t(m_expectedBlock))) {
            fail(Dfu::kErrStalledPkt);
            return eStall;
        }
        m_state = Dfu::kManifestSync;
        m_manifestLeft = m_settings.manifestPolls;
        // m_blocks is now one past the last block's index, so a fault set at N hits the closing
        // request after N data blocks.
        m_shortAnswerDue = faults.shortAnswerAtBlock && *faults.shortAnswerAtBlock == m_blocks;
        return eAck;
    }
    // A data block in dfuIDLE starts over: counters, log, validity and the manifested image are
    // all reset.
    if (idle && !m_downloading) {
        m_log.assign(1, {setup.wValue, setup.wLength});
        m_downloading = true;
        m_written = m_blocks = m_expectedBlock = 0;
        m_applicationValid = false; // the old application is being overwritten
        m_manifested.reset();
    }
    // These faults are checked before the block-number check and change no state. A retry of the
    // same block meets the same fault again, because m_blocks has not moved.
    if (faults.disconnectAtBlock && *faults.disconnectAtBlock == m_blocks)
        return eDisconnect;
    if (faults.pendingAtBlock && *faults.pendingAtBlock == m_blocks)
        return ePending;
    // Block numbers are compared on their low 16 bits, so they wrap after 65535.
    if (setup.wValue != std::uint16_t(m_expectedBlock) ||
        setup.wLength > m_settings.dfuTransferSize) {
        fail(Dfu::kErrStalledPkt);
        return eStall;
    }
    // A block that would run past the end of the flash is rejected whole. Nothing of it is
    // written.
    if (m_written + setup.wLength > m_flash.size()) {
        fail(Dfu::kErrAddress);
        return eStall;
    }
    std::memcpy(m_flash.data() + m_written, data, setup.wLength);
    m_written += setup.wLength;
    ++m_expectedBlock;
    // The faults are evaluated before m_blocks is incremented, so they refer to this block's
    // index.
    const bool errorHere = faults.errorStatusAtBlock && *faults.errorStatusAtBlock == m_blocks;
    const bool endsHere = faults.manifestAfterBlock && *faults.manifestAfterBlock == m_blocks;
    m_shortAnswerDue = faults.shortAnswerAtBlock && *faults.shortAnswerAtBlock == m_blocks;
    ++m_blocks;
    m_state = Dfu::kDnloadSync;
    m_busyLeft = m_settings.busyPollsPerBlock;
    // The error fault wins over the manifest fault. The block's data stays written either way.
    if (errorHere) {
        fail(faults.errorStatus);
    } else if (endsHere) {
        // This enters manifestation as if the zero-length DNLOAD had arrived.
        m_state = Dfu::kManifestSync;
        m_manifestLeft = m_settings.manifestPolls;
    }
    return eAck;
}

// DFU 1.1 upload: from dfuIDLE, block numbers from 0, at most wTransferSize
// bytes a request; a full block leaves dfuUPLOAD-IDLE, a short one (also
// an empty one after an exact multiple) ends the upload in dfuIDLE. It
// gives back the image the flash holds, or with uploadsWholeFlash all of
// the flash.
VirtualDfuFunction::eOutcome VirtualDfuFunction::upload(const UsbSetupPacket& setup,
                                                        std::uint8_t* in, std::uint32_t& bytes) {
    const VirtualControllerFaults& faults = m_settings.faults;
    const bool starting = m_state == Dfu::kDfuIdle;
    if (!(m_settings.attributes & Dfu::kCanUpload) || (!starting && m_state != Dfu::kUploadIdle)) {
        fail(Dfu::kErrStalledPkt);
        return eStall;
    }
    if (starting) {
        // The counters reset only on a request made in dfuIDLE. m_uploads counts every upload
        // begun.
        m_uploadBlock = 0, m_uploaded = 0;
        ++m_uploads;
    }
    if (faults.disconnectAtUploadBlock && *faults.disconnectAtUploadBlock == m_uploadBlock)
        return eDisconnect;
    // A zero-length request, a wrong block number or more than the transfer size each stall and
    // put the function in dfuERROR.
    if ((faults.stallAtUploadBlock && *faults.stallAtUploadBlock == m_uploadBlock) ||
        setup.wValue != std::uint16_t(m_uploadBlock) || setup.wLength == 0 ||
        setup.wLength > m_settings.dfuTransferSize) {
        fail(Dfu::kErrStalledPkt);
        return eStall;
    }
    const std::size_t end = faults.uploadsWholeFlash ? m_flash.size() : m_written;
    // For example, with 1000 bytes and 256-byte requests the answers are 256, 256, 256 and 232
    // bytes. With exactly 1024 bytes, a fifth request returns 0 bytes.
    bytes = std::uint32_t(std::min<std::size_t>(setup.wLength, end - m_uploaded));
    std::memcpy(in, m_flash.data() + m_uploaded, bytes);
    // From the uploadsOtherBytesFrom-th upload on, the last byte of every non-empty block is
    // altered.
    if (faults.uploadsOtherBytesFrom != 0 && m_uploads >= faults.uploadsOtherBytesFrom && bytes > 0)
        in[bytes - 1] ^= 0x5A;
    m_uploaded += bytes;
    ++m_uploadBlock;
    // A short answer, including an empty one, ends the upload.
    m_state = bytes < setup.wLength ? Dfu::kDfuIdle : Dfu::kUploadIdle;
    return eAck;
}

void VirtualDfuFunction::finishManifestation() {
    // Only the first m_written bytes are validated. The CRC check depends on the settings.
    auto image =
        FirmwareImageLayout::validate({m_flash.data(), m_written}, m_settings.checkImageCrc);
    m_downloading = false;
    // On failure m_manifested stays reset and m_applicationValid stays false, as the download set
    // them.
    if (!image) {
        fail(Dfu::kErrFirmware);
        return;
    }
    m_manifested = image;
    m_applicationValid = true;
    m_state = Dfu::kDfuIdle;
}

VirtualDfuFunction::eOutcome VirtualDfuFunction::getStatus(std::uint8_t* in, std::uint32_t& bytes,
                                                           eEffect& effect) {
    const bool tolerant = m_settings.attributes & Dfu::kManifestationTolerant;
    std::uint32_t poll = 0;
    switch (m_state) {
    case Dfu::kDnloadSync:
    case Dfu::kDnBusy:
        // For example, with busyPollsPerBlock 2 the first two polls answer dfuDNBUSY and the third
        // answers dfuDNLOAD-IDLE. With stuckBusy the answer stays dfuDNBUSY for good.
        if (m_settings.faults.stuckBusy || m_busyLeft > 0) {
            if (m_busyLeft > 0)
                --m_busyLeft;
            m_state = Dfu::kDnBusy;
            poll = m_settings.pollTimeoutMs;
        } else {
            m_state = Dfu::kDnloadIdle;
        }
        break;
    case Dfu::kManifestSync:
        m_state = Dfu::kManifest;
        poll = m_settings.pollTimeoutMs;
        if (!tolerant && !m_settings.faults.stuckInManifest && !m_settings.manifestWaitsForReset) {
            // Manifests, then reboots by itself (the host never sees the end).
            finishManifestation();
            // Only a successful manifestation reboots. On success the answer still shows
            // dfuMANIFEST. On failure the answer shows dfuERROR with the error status, and there
            // is no effect.
            if (m_state == Dfu::kDfuIdle) {
                m_state = Dfu::kManifest;
                effect = eRebootNow;
            }
        }
        break;
    case Dfu::kManifest:
        // In this case polls alternate between dfuMANIFEST-SYNC and dfuMANIFEST, and the image is
        // never checked.
        if (tolerant && m_settings.faults.manifestSyncForever) {
            m_state = Dfu::kManifestSync;
        } else if (m_settings.faults.stuckInManifest ||
                   (!tolerant && !m_settings.manifestWaitsForReset)) {
            poll = m_settings.pollTimeoutMs;
        } else if (m_manifestLeft > 0) {
            --m_manifestLeft;
            poll = m_settings.pollTimeoutMs;
        } else {
            finishManifestation();
            // A controller that is not tolerant then waits for the host's reset.
            if (!tolerant && m_state == Dfu::kDfuIdle)
                m_state = Dfu::kManifestWaitReset;
        }
        break;
    default:
        break;
    }
    // The answer is bStatus, a 24-bit little-endian poll timeout, bState and iString 0. Only the
    // low 24 bits of poll go out.
    const std::uint8_t answer[6] = {
        m_status, std::uint8_t(poll), std::uint8_t(poll >> 8), std::uint8_t(poll >> 16), m_state,
        0};
    bytes = answerLength(sizeof answer);
    std::memcpy(in, answer, bytes);
    return eAck;
}

} // namespace Lumo::Lhl2
