/*
 * Moves a format's byte form between the format and a data object as a global-memory medium,
 * described under the format's number. A number of 0 makes both directions fail before the data
 * object is asked anything.
 */
#include "uia/clipboard/ClipBoardFormat.h"

namespace Lumo::UIA {

ClipBoardFormat::ClipBoardFormat(std::shared_ptr<ClipBoardFormatHandle> handle)
    : m_handle(std::move(handle)) {}

ClipBoardFormat::~ClipBoardFormat() = default;

bool ClipBoardFormat::readFrom(DataObject& data) {
    const std::uint16_t number = formatNumber();
    if (number == 0)
        return false;
    const tFormatEtc wanted = tFormatEtc::globalMemory(number);
    if (data.queryGetData(wanted) != DataResult::kOk)
        return false;
    tStorageMedium medium;
    if (data.getData(wanted, medium) != DataResult::kOk)
        return false;
    bool read = false;
    // A medium of another type, or one without a block, counts as not read, but it still goes
    // through the release below.
    if (medium.type == tFormatEtc::kGlobalMemory && medium.block)
        read = readBlock(*medium.block);
    // The release comes after readBlock, so the block stays alive while it is read.
    medium.release();
    return read;
}

bool ClipBoardFormat::offerIn(DataObject& data) const {
    std::shared_ptr<MemoryBlock> block;
    if (formatNumber() == 0 || !writeBlock(block) || !block)
        return false;
    tStorageMedium medium;
    medium.type = tFormatEtc::kGlobalMemory;
    medium.block = std::move(block);
    // With release set, the data object takes the block over instead of copying it.
    return data.setData(tFormatEtc::globalMemory(formatNumber()), std::move(medium), true) ==
           DataResult::kOk;
}

} // namespace Lumo::UIA
