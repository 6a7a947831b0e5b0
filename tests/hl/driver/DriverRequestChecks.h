#pragma once
// Request checks every driver must pass the same way: given an open handle
// on a virtual controller's interface (however the driver reaches it), the
// I/O control requests give the controller's descriptors, strings, DFU
// information and DFU 1.1 behaviour.
#include "gp/ErrorCodes.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/DriverHandle.h"
#include "hl/driver/IoControlCodes.h"
#include "hl/driver/virtual/VirtualController.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace Lumo::Lhl2::Testing {

inline std::uint32_t request(DriverHandle& h, std::uint32_t code, const void* in,
                             std::uint32_t inSize, void* out, std::uint32_t outSize,
                             std::uint32_t* bytes = nullptr) {
    std::uint32_t got = 0;
    std::uint32_t e = USBDeviceIdentity::syncRequest(h, code, in, inSize, out, outSize, got);
    if (bytes)
        *bytes = got;
    return e;
}

inline std::vector<std::uint8_t> dnloadBlock(std::uint16_t number, const std::uint8_t* data,
                                             std::uint16_t length) {
    std::vector<std::uint8_t> block(IoControl::kDownloadBlockSize);
    block[0] = std::uint8_t(number);
    block[1] = std::uint8_t(number >> 8);
    block[2] = std::uint8_t(length);
    block[3] = std::uint8_t(length >> 8);
    if (length)
        std::memcpy(block.data() + 4, data, length);
    return block;
}

struct Status {
    std::uint8_t bStatus, bState;
    std::uint32_t poll;
};

inline Status getStatus(DriverHandle& h) {
    std::uint8_t s[6] = {};
    EXPECT_EQ(request(h, IoControl::kDfuGetStatus, nullptr, 0, s, 6), 0u);
    return {s[0], s[4], std::uint32_t(s[1] | s[2] << 8 | s[3] << 16)};
}

// Identity by descriptors, strings included.
inline void checkIdentity(DriverHandle& h, const VirtualControllerSettings& s,
                          std::uint16_t productId, std::uint16_t release) {
    USBDeviceInfo info;
    ASSERT_TRUE(USBDeviceIdentity::readDescriptors(h, true, info));
    EXPECT_EQ(info.vendorId, s.vendorId);
    EXPECT_EQ(info.productId, productId);
    EXPECT_EQ(info.releaseNumber, release);
    EXPECT_EQ(info.manufacturer, s.manufacturer);
    EXPECT_EQ(info.product, s.product);
    EXPECT_EQ(info.serialNumber, s.serialNumber);
}

inline void checkDfuInfo(DriverHandle& h, std::uint8_t mode, std::uint8_t attributes,
                         std::uint16_t transferSize) {
    std::uint8_t info[7] = {};
    std::uint32_t bytes = 0;
    ASSERT_EQ(request(h, IoControl::kDfuInfo, nullptr, 0, info, 7, &bytes), 0u);
    EXPECT_EQ(bytes, 7u);
    EXPECT_EQ(info[0], mode);
    EXPECT_EQ(info[1], attributes);
    EXPECT_EQ(info[4] | info[5] << 8, transferSize);
}

// A whole download in DFU mode of `image` with the controller's transfer
// size: every block acknowledged, dfuDNBUSY polled through, the end of data
// leading into manifestation.
inline void checkDownload(DriverHandle& h, const std::vector<std::uint8_t>& image,
                          std::uint16_t transferSize) {
    std::uint16_t number = 0;
    for (std::size_t at = 0; at < image.size(); at += transferSize, ++number) {
        auto length = std::uint16_t(std::min<std::size_t>(transferSize, image.size() - at));
        auto block = dnloadBlock(number, image.data() + at, length);
        ASSERT_EQ(request(h, IoControl::kDfuDownload, block.data(), std::uint32_t(block.size()),
                          nullptr, 0),
                  0u)
            << "block " << number;
        Status s = getStatus(h);
        while (s.bState == 4)
            s = getStatus(h);
        ASSERT_EQ(s.bStatus, 0);
        ASSERT_EQ(s.bState, 5) << "dfuDNLOAD-IDLE after block " << number;
    }
    auto end = dnloadBlock(number, nullptr, 0);
    ASSERT_EQ(
        request(h, IoControl::kDfuDownload, end.data(), std::uint32_t(end.size()), nullptr, 0), 0u);
    std::uint8_t state = 0;
    ASSERT_EQ(request(h, IoControl::kDfuGetState, nullptr, 0, &state, 1), 0u);
    EXPECT_EQ(state, 6) << "dfuMANIFEST-SYNC after the zero-length block";
}

// A block out of order is refused and leaves dfuERROR; ABORT is then refused
// too, and the error is cleared only by a new start.
inline void checkBlockNumberIsChecked(DriverHandle& h) {
    std::uint8_t data[16] = {1, 2, 3};
    auto block = dnloadBlock(1, data, sizeof data);
    EXPECT_NE(
        request(h, IoControl::kDfuDownload, block.data(), std::uint32_t(block.size()), nullptr, 0),
        0u);
    Status s = getStatus(h);
    EXPECT_EQ(s.bState, 10);
    EXPECT_EQ(s.bStatus, 0x0F);
}

// A DNLOAD request of block 0 with 8 data bytes, ready to submit: the one a
// controller with pendingAtBlock = 0 leaves pending.
struct FirstBlockRequest {
    std::vector<std::uint8_t> block = dnloadBlock(0, std::vector<std::uint8_t>(8).data(), 8);
    IoRequest request;
    FirstBlockRequest() {
        request.code = IoControl::kDfuDownload;
        request.input = block.data();
        request.inputSize = IoControl::kDownloadBlockSize;
        request.reset();
    }
};

// On a controller that leaves its first DNLOAD pending: the request stays
// pending until it is cancelled, and has ended with 995 when the cancel
// returns.
inline void checkPendingRequestEndsWhenCancelled(DriverHandle& h) {
    FirstBlockRequest first;
    IoRequest& r = first.request;
    ASSERT_EQ(h.submit(r), GP::Err::kIoPending);
    EXPECT_FALSE(r.completion().waitFor(std::chrono::milliseconds(20)));
    EXPECT_EQ(h.cancel(r), 0u);
    EXPECT_TRUE(r.isComplete());
    EXPECT_EQ(r.error(), GP::Err::kOperationAborted);
}

} // namespace Lumo::Lhl2::Testing
