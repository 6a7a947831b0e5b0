#pragma once
// Data offered from memory: a list of entries, each a format description
// and the medium holding the data. Formats are put in with
// ClipBoardFormat::offerIn; the clipboard and drags hand the object to other
// programs, which read it entry by entry. Entries match a request by format
// number, aspect and index.
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/clipboard/DataObject.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace Lumo::UIA::DETAIL {

class DirectDataObject : public DataObject {
public:
    static std::shared_ptr<DirectDataObject> create();
    // An object offering each format that could be written; a format
    // without a block is left out (with none, the object has no entries).
    static std::shared_ptr<DirectDataObject>
    create(std::initializer_list<const ClipBoardFormat*> formats);

    // Hands out the stored medium itself; the data stays owned here, and the
    // receiver's release lets go of this object.
    std::int32_t getData(const tFormatEtc& format, tStorageMedium& medium) override;
    std::int32_t getDataHere(const tFormatEtc& format, tStorageMedium& medium) override;
    std::int32_t queryGetData(const tFormatEtc& format) override;
    std::int32_t getCanonicalFormat(const tFormatEtc* in, tFormatEtc* out) override;
    // Only with release: the object takes the medium over, replacing the
    // medium of a matching entry.
    std::int32_t setData(const tFormatEtc& format, tStorageMedium medium, bool release) override;
    std::int32_t enumFormats(eDirection direction, std::vector<tFormatEtc>& formats) override;

    std::size_t entryCount() const { return m_entries.size(); }

protected:
    DirectDataObject() = default;

private:
    struct tEntry {
        tFormatEtc format;
        tStorageMedium medium;
    };
    tEntry* find(const tFormatEtc& format);

    std::vector<tEntry> m_entries;
};

} // namespace Lumo::UIA::DETAIL
