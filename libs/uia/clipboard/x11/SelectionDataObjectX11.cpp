/*
 * Presents data from another X11 program's selection as a read-only data object. create turns the
 * offered target atoms into names and the formats those names carry. queryGetData and enumFormats
 * answer from the format list, while getData goes through fetch. fetch reads the best offered
 * target through SelectionReaderX11 at m_time, turns the bytes into a block and keeps the outcome
 * per format, failures included. After a conversion times out, the owner counts as silent, and
 * formats not yet cached are no longer read.
 */
#include "uia/clipboard/x11/SelectionDataObjectX11.h"

#include "uia/clipboard/x11/SelectionFormats.h"
#include "uia/clipboard/x11/SelectionReaderX11.h"
#include "uia/clipboard/x11/X11Connection.h"

#include <unistd.h>

#include <algorithm>

namespace Lumo::UIA::DETAIL {
namespace {

using namespace DataResult;

std::string hostName() {
    // The buffer starts zeroed and one byte is held back, so the name stays terminated even if it
    // is cut short; a failure gives an empty name.
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

SelectionDataObjectX11::SelectionDataObjectX11(X11Connection& connection, unsigned long selection,
                                               unsigned long time)
    : m_x(connection), m_selection(selection), m_time(time) {}

std::shared_ptr<SelectionDataObjectX11>
SelectionDataObjectX11::create(X11Connection& connection, unsigned long selection,
                               const std::vector<unsigned long>& targets, unsigned long time) {
    // The constructor is private, so the object is made with new; shared ownership is needed
    // because getData hands out shared_from_this.
    std::shared_ptr<SelectionDataObjectX11> object(
        new SelectionDataObjectX11(connection, selection, time));
    for (unsigned long atom : targets) {
        std::string name = connection.atomName(atom);
        // Atoms without a name are skipped.
        if (name.empty())
            continue;
        // Several targets can carry the same format, for example UTF8_STRING and STRING both carry
        // text, so each format is listed once; every named target is kept, including those with no
        // format.
        if (auto format = SelectionFormats::formatOf(name);
            format && std::find(object->m_formats.begin(), object->m_formats.end(), *format) ==
                          object->m_formats.end())
            object->m_formats.push_back(*format);
        object->m_targets.push_back(std::move(name));
    }
    return object;
}

std::shared_ptr<MemoryBlock> SelectionDataObjectX11::fetch(std::uint16_t format) {
    // A cached null block is also returned, so a failed format is not read again.
    if (auto it = m_blocks.find(format); it != m_blocks.end())
        return it->second;
    std::shared_ptr<MemoryBlock> block;
    // Without a suitable offered target no conversion is tried, and null is cached.
    const auto target = SelectionFormats::bestTarget(format, m_targets);
    if (target && !m_ownerSilent) {
        // A change in the reader's timeout count means this conversion timed out; since no
        // conversion runs once the flag is set, the flag then stays set.
        const std::size_t timeoutsBefore = SelectionReaderX11::statistics().timeouts;
        auto property = SelectionReaderX11::convert(m_x, m_selection, m_x.atom(*target), m_time);
        m_ownerSilent = SelectionReaderX11::statistics().timeouts != timeoutsBefore;
        // Data targets carry 8-bit items; anything else is not the format.
        if (property && property->format == 8)
            block = SelectionFormats::fromWire(format, *target, property->bytes, hostName());
    }
    m_blocks[format] = block; // a failed read is not tried again
    return block;
}

std::int32_t SelectionDataObjectX11::queryGetData(const tFormatEtc& f) {
    if (f.targetDevice)
        return kBadTargetDevice;
    // Only content with index -1 in one of the listed formats is offered.
    if (f.aspect != tFormatEtc::kContent || f.index != -1 ||
        std::find(m_formats.begin(), m_formats.end(), f.format) == m_formats.end())
        return kBadFormat;
    return (f.mediumTypes & tFormatEtc::kGlobalMemory) ? kOk : kBadMedium;
}

std::int32_t SelectionDataObjectX11::getData(const tFormatEtc& f, tStorageMedium& medium) {
    // A request that does not pass queryGetData is reported as a bad format, whatever the reason.
    if (f.targetDevice || queryGetData(f) != kOk)
        return kBadFormat;
    auto block = fetch(f.format);
    if (!block)
        return kFailed;
    medium = {};
    medium.type = tFormatEtc::kGlobalMemory;
    medium.block = std::move(block);
    // The medium keeps this object alive for as long as it holds the block.
    medium.releaseObject = shared_from_this();
    return kOk;
}

std::int32_t SelectionDataObjectX11::getDataHere(const tFormatEtc&, tStorageMedium&) {
    // Data is never written into a medium the caller supplies.
    return kBadFormat;
}

std::int32_t SelectionDataObjectX11::getCanonicalFormat(const tFormatEtc* in, tFormatEtc* out) {
    if (!in || !out)
        return kBadFormat;
    out->targetDevice = nullptr;
    // Every format is its own canonical form; only index -1 is accepted.
    return in->index == -1 ? kSameFormat : kBadIndex;
}

std::int32_t SelectionDataObjectX11::setData(const tFormatEtc&, tStorageMedium, bool) {
    // Selection data from another program cannot be changed.
    return kNotImplemented;
}

std::int32_t SelectionDataObjectX11::enumFormats(eDirection direction,
                                                 std::vector<tFormatEtc>& formats) {
    // With no formats, the result is kNotImplemented rather than an empty list.
    if (direction != eGet || m_formats.empty())
        return kNotImplemented;
    formats.clear();
    for (std::uint16_t format : m_formats)
        formats.push_back(tFormatEtc::globalMemory(format));
    return kOk;
}

} // namespace Lumo::UIA::DETAIL
