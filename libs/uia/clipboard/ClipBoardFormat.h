#pragma once
// A typed piece of clipboard or drag data with its byte form: a format
// writes itself into a new memory block, which a data object offers under
// the format's number, and reads itself back from a block a data object
// hands out. The subclasses hold text (TextClipBoardFormat), raw bytes
// (RawDataClipBoardFormat), an item dragged inside the program
// (InternalClipBoardFormat) and a list of files (FileListClipBoardFormat).
#include "uia/clipboard/ClipBoardFormatHandle.h"
#include "uia/clipboard/DataObject.h"
#include "uia/clipboard/MemoryBlock.h"

#include <cstdint>
#include <memory>

namespace Lumo::UIA {

class ClipBoardFormat {
public:
    explicit ClipBoardFormat(std::shared_ptr<ClipBoardFormatHandle> handle);
    virtual ~ClipBoardFormat();

    // Takes the format's data from the block; false when the block does not
    // hold this format's byte form.
    virtual bool readBlock(const MemoryBlock& block) = 0;
    // A new block with the byte form; false (block left null) when no block
    // can be had.
    virtual bool writeBlock(std::shared_ptr<MemoryBlock>& block) const = 0;
    virtual bool isText() const { return false; }
    virtual bool isInternal() const { return false; }
    virtual bool isFileList() const { return false; }
    virtual void onNotification() {}

    const std::shared_ptr<ClipBoardFormatHandle>& handle() const { return m_handle; }
    // 0 when the format has no number.
    std::uint16_t formatNumber() const { return m_handle ? m_handle->number() : 0; }

    // Reads this format from a data object: asks whether it offers the
    // format in a memory block, gets the block, reads it and releases the
    // medium. False on any refusal of the data object.
    bool readFrom(DataObject& data);
    // Writes the byte form and hands the block to the data object, which
    // keeps it. False when no block can be had or the object refuses it.
    bool offerIn(DataObject& data) const;

private:
    std::shared_ptr<ClipBoardFormatHandle> m_handle;
};

} // namespace Lumo::UIA
