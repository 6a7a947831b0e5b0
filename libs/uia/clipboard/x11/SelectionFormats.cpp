/*
 * Maps the program's clipboard formats to X11 target names and back, and converts blocks to wire
 * bytes and back. Text travels under several names: targetsFor gives the names offered, formatOf
 * also accepts text/plain and STRING, and bestTarget tries the UTF-8 names before those two. File
 * lists go through UriList. Other registered formats travel under their own name with unchanged
 * bytes. The internal format and numbers without a name are left out in both directions.
 */
#include "uia/clipboard/x11/SelectionFormats.h"

#include "gp/Utf.h"
#include "uia/clipboard/ClipBoardFormatHandle.h"
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/clipboard/UriList.h"

namespace Lumo::UIA::DETAIL {
namespace {

using Handle = ClipBoardFormatHandle;

bool isInternal(std::uint16_t format) {
    return format == Handle::internal()->number();
}

// Each byte becomes the code point of the same value, so 0xE9 becomes U+00E9.
std::u16string fromLatin1(std::string_view bytes) {
    std::u16string text;
    for (unsigned char c : bytes)
        text += char16_t(c);
    return text;
}

} // namespace

std::vector<std::string> SelectionFormats::targetsFor(std::uint16_t format) {
    if (format == Handle::kUnicodeText)
        return {kUtf8String, kTextPlainUtf8, kTextPlainUtf8Upper};
    if (format == Handle::kFileList)
        return {kUriList};
    // Format 0 and the internal format are never offered.
    if (format == 0 || isInternal(format))
        return {};
    // Any other format is offered only under its registered name.
    if (auto name = Handle::nameOf(format))
        return {*name};
    return {};
}

std::optional<std::uint16_t> SelectionFormats::formatOf(const std::string& target) {
    if (target == kUtf8String || target == kTextPlainUtf8 || target == kTextPlainUtf8Upper ||
        target == kTextPlain || target == kString)
        return Handle::kUnicodeText;
    if (target == kUriList)
        return Handle::kFileList;
    const std::uint16_t number = Handle::find(target);
    // A registered name that resolves to the text or file-list number, but is none of the names
    // matched above, is not read as that format; neither is the internal format.
    if (number == 0 || number == Handle::kUnicodeText || number == Handle::kFileList ||
        isInternal(number))
        return std::nullopt;
    return number;
}

std::optional<std::string> SelectionFormats::bestTarget(std::uint16_t format,
                                                        const std::vector<std::string>& offered) {
    std::vector<std::string> preferred = targetsFor(format);
    if (format == Handle::kUnicodeText) {
        preferred.push_back(kTextPlain);
        preferred.push_back(kString);
    }
    // The preference order decides, not the order in which targets are offered: for text with
    // STRING and UTF8_STRING offered, UTF8_STRING is chosen.
    for (const std::string& target : preferred)
        for (const std::string& o : offered)
            if (o == target)
                return target;
    return std::nullopt;
}

std::optional<std::string> SelectionFormats::toWire(std::uint16_t format, const std::string& target,
                                                    const MemoryBlock& block) {
    if (format == Handle::kUnicodeText) {
        TextClipBoardFormat text;
        if (!text.readBlock(block))
            return std::nullopt;
        // STRING is Latin-1: code units above 0xFF become '?', so "é€" is sent as 0xE9 followed by
        // '?'.
        if (target == kString) {
            std::string latin1;
            for (char16_t c : text.utf16())
                latin1 += c < 0x100 ? char(c) : '?';
            return latin1;
        }
        // All other text targets get the text as text() returns it.
        return text.text();
    }
    if (format == Handle::kFileList) {
        FileListClipBoardFormat files;
        if (!files.readBlock(block))
            return std::nullopt;
        // File paths are sent as a URI list.
        return UriList::fromPaths(files.paths());
    }
    if (isInternal(format))
        return std::nullopt;
    // Any other format is sent as the block's bytes, unchanged.
    return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

std::shared_ptr<MemoryBlock> SelectionFormats::fromWire(std::uint16_t format,
                                                        const std::string& target,
                                                        std::string_view bytes,
                                                        std::string_view hostName) {
    std::shared_ptr<MemoryBlock> block;
    if (format == Handle::kUnicodeText) {
        TextClipBoardFormat text;
        // STRING bytes are read as Latin-1 and every other text target as lenient UTF-8.
        text.setUtf16(target == kString ? fromLatin1(bytes) : GP::Utf::toUtf16Lenient(bytes));
        text.writeBlock(block);
    } else if (format == Handle::kFileList) {
        // UriList gives UTF-8 paths only, which setPaths takes without fault.
        FileListClipBoardFormat files(UriList::toPaths(bytes, hostName));
        files.writeBlock(block);
    } else if (!isInternal(format)) {
        // Any other format becomes a copy of the bytes; the internal format leaves the block null.
        block = MemoryBlock::copyOf(bytes.data(), bytes.size());
    }
    return block;
}

} // namespace Lumo::UIA::DETAIL
