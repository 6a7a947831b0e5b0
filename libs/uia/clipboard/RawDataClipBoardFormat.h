#pragma once
// A format whose byte form is a plain run of bytes. On its own it carries
// any bytes under a registered format name; text and internal items derive
// from it and give the bytes their meaning.
#include "uia/clipboard/ClipBoardFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumo::UIA {

class RawDataClipBoardFormat : public ClipBoardFormat {
public:
    using ClipBoardFormat::ClipBoardFormat;

    // setBytes with the whole block.
    bool readBlock(const MemoryBlock& block) override;
    // A block of byteSize bytes filled by copyBytes.
    bool writeBlock(std::shared_ptr<MemoryBlock>& block) const override;

    virtual bool setBytes(const void* bytes, std::size_t count);
    // Writes byteSize bytes to destination.
    virtual void copyBytes(void* destination) const;
    virtual std::size_t byteSize() const { return m_bytes.size(); }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace Lumo::UIA
