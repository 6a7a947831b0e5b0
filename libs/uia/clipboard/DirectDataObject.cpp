/*
 * Keeps an in-memory list of entries, each pairing a format description with the medium holding
 * its data, and answers data requests by matching format number, aspect and index. create builds
 * the object through a local derived struct. setData fills or replaces entries, getData and
 * queryGetData look them up through find, and enumFormats lists them.
 */
#include "uia/clipboard/DirectDataObject.h"

namespace Lumo::UIA::DETAIL {

using namespace DataResult;

std::shared_ptr<DirectDataObject> DirectDataObject::create() {
    // The local struct can call the protected constructor as a derived class, which lets
    // make_shared build the object without the constructor being public.
    struct tMade : DirectDataObject {};
    return std::make_shared<tMade>();
}

std::shared_ptr<DirectDataObject>
DirectDataObject::create(std::initializer_list<const ClipBoardFormat*> formats) {
    auto object = create();
    // Null pointers in the list are skipped, so create({nullptr}) gives an object with no entries.
    for (const ClipBoardFormat* format : formats)
        if (format)
            format->offerIn(*object);
    return object;
}

DirectDataObject::tEntry* DirectDataObject::find(const tFormatEtc& f) {
    // Linear search that returns the first match; medium types and target device are not compared
    // here, so every caller checks the medium itself.
    for (tEntry& entry : m_entries)
        if (entry.format.format == f.format && entry.format.aspect == f.aspect &&
            entry.format.index == f.index)
            return &entry;
    return nullptr;
}

std::int32_t DirectDataObject::getData(const tFormatEtc& format, tStorageMedium& medium) {
    if (format.targetDevice)
        return kBadFormat;
    const tEntry* entry = find(format);
    // Medium types are bit masks and any shared bit matches: an entry holding 1 serves a request
    // for 5 (1 & 5 = 1), but not a request for 4.
    if (!entry || !(entry->format.mediumTypes & format.mediumTypes))
        return kBadFormat;
    medium = entry->medium; // stream and storage objects gain a shared owner
    // A medium with no release object of its own gets this object as its owner, so the receiver's
    // copy keeps the object and its data alive.
    if (!medium.releaseObject && !medium.isStreamOrStorage())
        medium.releaseObject = shared_from_this();
    return kOk;
}

// Always refuses; data is only handed out by getData.
std::int32_t DirectDataObject::getDataHere(const tFormatEtc&, tStorageMedium&) {
    return kBadFormat;
}

std::int32_t DirectDataObject::queryGetData(const tFormatEtc& format) {
    // Unlike getData, this tells a bad target device and an unsupported medium apart from an
    // unknown format.
    if (format.targetDevice)
        return kBadTargetDevice;
    const tEntry* entry = find(format);
    if (!entry)
        return kBadFormat;
    return (entry->format.mediumTypes & format.mediumTypes) ? kOk : kBadMedium;
}

std::int32_t DirectDataObject::getCanonicalFormat(const tFormatEtc* in, tFormatEtc* out) {
    if (!in || !out)
        return kBadFormat;
    out->targetDevice = nullptr;
    // Only targetDevice is written into out; an index of -1 answers kSameFormat and any other
    // index answers kBadIndex.
    return in->index == -1 ? kSameFormat : kBadIndex;
}

std::int32_t DirectDataObject::setData(const tFormatEtc& format, tStorageMedium medium,
                                       bool release) {
    // Without release, nothing is stored and the caller keeps the medium.
    if (!release)
        return kNotImplemented;
    if (format.targetDevice)
        return kBadTargetDevice;
    // A medium whose release would let go of this very object must not keep
    // it alive.
    if (medium.releaseObject.get() == static_cast<const void*>(static_cast<DataObject*>(this)))
        medium.releaseObject.reset();
    tEntry* entry = find(format);
    if (entry) {
        // The old medium is released before it is overwritten.
        entry->medium.release();
    } else {
        m_entries.push_back({format, {}});
        // Taking the address of back() is fine because nothing is added to the vector before the
        // entry is filled.
        entry = &m_entries.back();
    }
    // The stored type replaces the offered mask. An entry offered with 3 and set with a medium of
    // type 1 then only serves requests that include bit 1.
    entry->format.mediumTypes = medium.type;
    entry->medium = std::move(medium);
    return kOk;
}

std::int32_t DirectDataObject::enumFormats(eDirection direction, std::vector<tFormatEtc>& formats) {
    // An empty list answers kNotImplemented rather than an empty success, and only the get
    // direction is listed.
    if (direction != eGet || m_entries.empty())
        return kNotImplemented;
    formats.clear();
    for (const tEntry& entry : m_entries)
        formats.push_back(entry.format);
    return kOk;
}

} // namespace Lumo::UIA::DETAIL
