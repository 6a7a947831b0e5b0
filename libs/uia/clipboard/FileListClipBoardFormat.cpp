/*
 * Converts a file list to and from a memory block. The header is kHeaderSize bytes long: its word
 * at byte 0 gives the offset of the list, and a non-zero word at byte 16 marks wide characters.
 * The list is a run of zero-terminated strings closed by an empty one. Paths are kept as UTF-16,
 * and setPaths and paths convert from and to UTF-8.
 */
#include "uia/clipboard/FileListClipBoardFormat.h"

#include "gp/Utf.h"

#include <cstring>
#include <string_view>

namespace Lumo::UIA {
namespace {

// memcpy reads words without any alignment requirement, in host byte order.
std::uint32_t readWord(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void writeWord(std::uint8_t* p, std::uint32_t value) {
    std::memcpy(p, &value, 4);
}

} // namespace

FileListClipBoardFormat::FileListClipBoardFormat()
    : ClipBoardFormat(ClipBoardFormatHandle::fileList()) {}

FileListClipBoardFormat::FileListClipBoardFormat(const std::vector<std::string>& utf8Paths)
    : FileListClipBoardFormat() {
    setPaths(utf8Paths);
}

void FileListClipBoardFormat::setPaths(const std::vector<std::string>& utf8Paths) {
    std::vector<std::u16string> paths;
    for (const std::string& path : utf8Paths) {
        // An empty path would end the list early, a 0 character cut it.
        if (!path.empty() && path.find('\0') == std::string::npos)
            paths.push_back(GP::Utf::toUtf16(path));
    }
    m_paths = std::move(paths);
}

std::vector<std::string> FileListClipBoardFormat::paths() const {
    std::vector<std::string> out;
    for (const std::u16string& path : m_paths)
        out.push_back(GP::Utf::toUtf8Lenient(path));
    return out;
}

bool FileListClipBoardFormat::readBlock(const MemoryBlock& block) {
    if (block.size() < kHeaderSize)
        return false;
    const std::uint32_t offset = readWord(block.data());
    // The offset must lie inside the block; an offset equal to the size gives an empty list.
    if (offset < kHeaderSize || offset > block.size())
        return false;
    const bool wide = readWord(block.data() + 16) != 0;
    // The old list is cleared only after the header checks pass, so a rejected block keeps it.
    m_paths.clear();
    const std::uint8_t* end = block.data() + block.size();
    if (wide)
        readWide(block.data() + offset, end);
    else
        readNarrow(block.data() + offset, end);
    return true;
}

void FileListClipBoardFormat::readWide(const std::uint8_t* p, const std::uint8_t* end) {
    std::u16string path;
    // A trailing odd byte is ignored, and characters after the last zero never form a path.
    for (; end - p >= 2; p += 2) {
        char16_t c;
        std::memcpy(&c, p, 2);
        if (c != 0) {
            path += c;
            continue;
        }
        if (path.empty())
            return; // the closing empty string
        m_paths.push_back(std::move(path));
        path.clear();
    }
}

void FileListClipBoardFormat::readNarrow(const std::uint8_t* p, const std::uint8_t* end) {
    while (p < end) {
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(p, 0, end - p));
        // A missing zero ends the list, and so does an empty string (the closing one).
        if (!zero || zero == p)
            return;
        m_paths.push_back(
            GP::Utf::toUtf16Lenient(std::string_view(reinterpret_cast<const char*>(p), zero - p)));
        p = zero + 1;
    }
}

bool FileListClipBoardFormat::writeBlock(std::shared_ptr<MemoryBlock>& block) const {
    // Each path takes 2 bytes per unit plus a 2-byte terminator, plus 2 more for the closing empty
    // string. The paths "ab" and "c" need kHeaderSize + 6 + 4 + 2 bytes.
    std::size_t size = kHeaderSize + 2;
    for (const std::u16string& path : m_paths)
        size += 2 * path.size() + 2;
    block = MemoryBlock::allocate(size);
    if (!block)
        return false;
    std::uint8_t* p = block->data();
    writeWord(p, kHeaderSize); // offset of the list; point and flag stay 0
    writeWord(p + 16, 1);      // wide characters
    p += kHeaderSize;
    for (const std::u16string& path : m_paths) {
        if (!path.empty())
            std::memcpy(p, path.data(), path.size() * 2);
        // The pointer steps over each terminator and the closing empty string without writing
        // them.
        p += path.size() * 2 + 2;
    }
    return true;
}

} // namespace Lumo::UIA
