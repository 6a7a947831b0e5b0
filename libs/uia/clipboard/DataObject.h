#pragma once
// What every offer of data speaks, whether the data lies in this program
// (DETAIL::DirectDataObject) or in another one that owns the clipboard or
// a drag (the X11 selection data objects): formats described by number,
// aspect, index and medium type, and data handed out in storage media.
// Readers query a description, get the medium, read it and release it
// (ClipBoardFormat::readFrom does all four). Data objects are shared: a
// medium keeps the object that handed it out alive until it is released.
//
// Answers keep the values a desktop program's data objects answer with.
#include "uia/clipboard/MemoryBlock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lumo::UIA {

class DataObject;

namespace DataResult {
inline constexpr std::int32_t kOk = 0;
// The description matches an entry exactly (canonical format query).
inline constexpr std::int32_t kSameFormat = 0x00040130;
inline constexpr std::int32_t kNotImplemented = std::int32_t(0x80004001u);
inline constexpr std::int32_t kFailed = std::int32_t(0x80004005u);
inline constexpr std::int32_t kAdviseNotSupported = std::int32_t(0x80040003u);
inline constexpr std::int32_t kBadFormat = std::int32_t(0x80040064u);
inline constexpr std::int32_t kBadTargetDevice = std::int32_t(0x80040065u);
inline constexpr std::int32_t kBadIndex = std::int32_t(0x80040068u);
inline constexpr std::int32_t kBadMedium = std::int32_t(0x80040069u);
inline bool succeeded(std::int32_t result) {
    return result >= 0;
}
} // namespace DataResult

// What a reader asks for, and how an entry is described.
struct tFormatEtc {
    static constexpr std::uint32_t kContent = 1;      // aspect: the data itself
    static constexpr std::uint32_t kGlobalMemory = 1; // medium types (bits)
    static constexpr std::uint32_t kFile = 2;
    static constexpr std::uint32_t kStream = 4;
    static constexpr std::uint32_t kStorage = 8;

    std::uint16_t format = 0;
    // A rendering device the data is meant for; data objects here offer
    // device-independent data only, so any device is refused.
    const void* targetDevice = nullptr;
    std::uint32_t aspect = kContent;
    std::int32_t index = -1;
    std::uint32_t mediumTypes = kGlobalMemory;

    // The description a format's block is offered and read under.
    static tFormatEtc globalMemory(std::uint16_t format) { return {format}; }
};

// Where data is handed over: a memory block, or a shared stream or storage
// object. The release object is what the receiver's release lets go of;
// without one the release frees the medium itself.
struct tStorageMedium {
    std::uint32_t type = 0; // one of the medium type bits, 0 for none
    std::shared_ptr<MemoryBlock> block;
    std::shared_ptr<void> object; // stream or storage
    std::shared_ptr<void> releaseObject;

    bool isStreamOrStorage() const {
        return type == tFormatEtc::kStream || type == tFormatEtc::kStorage;
    }
    // Gives the medium back: the release object when there is one, else
    // the medium's own contents.
    void release();
};

class DataObject : public std::enable_shared_from_this<DataObject> {
public:
    enum eDirection { eGet = 1, eSet = 2 };

    virtual ~DataObject();

    virtual std::int32_t getData(const tFormatEtc& format, tStorageMedium& medium) = 0;
    virtual std::int32_t getDataHere(const tFormatEtc& format, tStorageMedium& medium) = 0;
    virtual std::int32_t queryGetData(const tFormatEtc& format) = 0;
    virtual std::int32_t getCanonicalFormat(const tFormatEtc* in, tFormatEtc* out) = 0;
    // With release the object takes the medium over; otherwise it would
    // have to copy it.
    virtual std::int32_t setData(const tFormatEtc& format, tStorageMedium medium, bool release) = 0;
    virtual std::int32_t enumFormats(eDirection direction, std::vector<tFormatEtc>& formats) = 0;
    // Change notifications are not offered.
    virtual std::int32_t advise() { return DataResult::kAdviseNotSupported; }
    virtual std::int32_t unadvise() { return DataResult::kAdviseNotSupported; }
    virtual std::int32_t enumAdvise() { return DataResult::kAdviseNotSupported; }
};

} // namespace Lumo::UIA
