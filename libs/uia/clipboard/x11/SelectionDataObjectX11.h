#pragma once
// The data of another X11 program, offered through a selection (the
// clipboard, or the drag it runs): a data object whose formats are those its
// targets carry (SelectionFormats) and whose data is converted when first
// asked for and then kept. Malformed data gives the valid part or nothing;
// once the owner failed to answer in time, further reads fail at once.
#include "uia/clipboard/DataObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::UIA::DETAIL {

class X11Connection;

class SelectionDataObjectX11 : public DataObject {
public:
    // targets: the atoms the owner offers.
    static std::shared_ptr<SelectionDataObjectX11> create(X11Connection& connection,
                                                          unsigned long selection,
                                                          const std::vector<unsigned long>& targets,
                                                          unsigned long time);

    std::int32_t getData(const tFormatEtc& format, tStorageMedium& medium) override;
    std::int32_t getDataHere(const tFormatEtc& format, tStorageMedium& medium) override;
    std::int32_t queryGetData(const tFormatEtc& format) override;
    std::int32_t getCanonicalFormat(const tFormatEtc* in, tFormatEtc* out) override;
    std::int32_t setData(const tFormatEtc& format, tStorageMedium medium, bool release) override;
    std::int32_t enumFormats(eDirection direction, std::vector<tFormatEtc>& formats) override;

    // The time conversions are asked for at (a drag's drop time).
    void setTime(unsigned long time) { m_time = time; }
    const std::vector<std::string>& targetNames() const { return m_targets; }

private:
    SelectionDataObjectX11(X11Connection& connection, unsigned long selection, unsigned long time);
    std::shared_ptr<MemoryBlock> fetch(std::uint16_t format);

    X11Connection& m_x;
    unsigned long m_selection;
    unsigned long m_time;
    std::vector<std::string> m_targets;
    std::vector<std::uint16_t> m_formats;
    std::map<std::uint16_t, std::shared_ptr<MemoryBlock>> m_blocks;
    bool m_ownerSilent = false;
};

} // namespace Lumo::UIA::DETAIL
