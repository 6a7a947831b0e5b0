#pragma once
// A list of files on the clipboard and in drags. Its byte form is the one
// desktop programs exchange dropped files in: a 20-byte header (offset of
// the list 20, drop point 0, 0, non-client flag 0, wide flag 1), then each
// path as UTF-16 with its 0 character, then a closing 0 character:
// 22 + Σ (2 × length + 2) bytes. Reading also takes lists of narrow
// (UTF-8, the file system's encoding here) paths.
#include "uia/clipboard/ClipBoardFormat.h"

#include <string>
#include <vector>

namespace Lumo::UIA {

class FileListClipBoardFormat : public ClipBoardFormat {
public:
    static constexpr std::size_t kHeaderSize = 20;

    // Under the shared file-list handle.
    FileListClipBoardFormat();
    // Raises GP::ConversionError for a path that is not UTF-8.
    explicit FileListClipBoardFormat(const std::vector<std::string>& utf8Paths);

    // False when the block is too small for the header or its list offset
    // lies outside; otherwise the paths that are complete (a path cut off by
    // the block's end is left out).
    bool readBlock(const MemoryBlock& block) override;
    bool writeBlock(std::shared_ptr<MemoryBlock>& block) const override;
    bool isFileList() const override { return true; }

    // Empty paths and paths with a 0 character are left out. Raises
    // GP::ConversionError for a path that is not UTF-8.
    void setPaths(const std::vector<std::string>& utf8Paths);
    std::vector<std::string> paths() const;
    const std::vector<std::u16string>& utf16Paths() const { return m_paths; }

private:
    void readWide(const std::uint8_t* p, const std::uint8_t* end);
    void readNarrow(const std::uint8_t* p, const std::uint8_t* end);

    std::vector<std::u16string> m_paths;
};

} // namespace Lumo::UIA
