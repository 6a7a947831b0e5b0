#pragma once
// The I/O control codes the controller's driver answers, and the layouts of
// their buffers that both sides rely on.
#include <cstdint>

namespace Lumo::Lhl2::IoControl {

// Generic USB requests (device type 0x8089).
inline constexpr std::uint32_t kGetDescriptor = 0x80892004;
inline constexpr std::uint32_t kControlTransfer = 0x80892014;
inline constexpr std::uint32_t kDriverVersion = 0x80892804;
inline constexpr std::uint32_t kNeverSent = 0x80892040;

// DFU requests (device type 0x8086).
inline constexpr std::uint32_t kDfuInfo = 0x80862400;
inline constexpr std::uint32_t kDfuDetach = 0x80862404;
inline constexpr std::uint32_t kDfuDownload = 0x80862408;
inline constexpr std::uint32_t kDfuUpload = 0x8086240C;
inline constexpr std::uint32_t kDfuGetStatus = 0x80862410;
inline constexpr std::uint32_t kDfuGetState = 0x80862418;
inline constexpr std::uint32_t kDfuAbort = 0x8086241C;
inline constexpr std::uint32_t kDfuReset = 0x80862420;

// Descriptor request input: 4 zero bytes, type, index, language (LE).
inline constexpr std::uint32_t kDescriptorRequestSize = 8;
// Control-transfer request block: direction, type (4), recipient (4),
// bRequest, wValue, wIndex, wLength; packed little-endian.
inline constexpr std::uint32_t kControlBlockSize = 16;
// DFU information: mode, bmAttributes, wDetachTimeOut, wTransferSize, extra.
inline constexpr std::uint32_t kDfuInfoSize = 7;
// Download block: block number, data length, then up to 8,192 data bytes.
inline constexpr std::uint32_t kDownloadBlockSize = 8196;
inline constexpr std::uint32_t kDownloadHeaderSize = 4;
inline constexpr std::uint32_t kDfuStatusSize = 6;
// Upload request input: the block number (LE); the output buffer's size is
// the number of bytes asked for (up to 8,192), the bytes returned those the
// controller sent.
inline constexpr std::uint32_t kUploadRequestSize = 2;
inline constexpr std::uint32_t kMaxUploadBlock = 8192;

} // namespace Lumo::Lhl2::IoControl
