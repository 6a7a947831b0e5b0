/*
 * Keeps the text as UTF-16, converting from and to UTF-8 only in setText and text(); blocks are
 * read and written straight from that string in host byte order.
 */
#include "uia/clipboard/TextClipBoardFormat.h"

#include "gp/Utf.h"

#include <cstring>

namespace Lumo::UIA {

TextClipBoardFormat::TextClipBoardFormat()
    : RawDataClipBoardFormat(ClipBoardFormatHandle::text()) {}

TextClipBoardFormat::TextClipBoardFormat(std::string_view utf8) : TextClipBoardFormat() {
    setText(utf8);
}

bool TextClipBoardFormat::setBytes(const void* bytes, std::size_t count) {
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    m_text.clear();
    // Only whole 2-byte pairs are read: a count of 5 reads at most two characters and ignores the
    // last byte.
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        char16_t c;
        std::memcpy(&c, in + i, 2);
        if (c == 0)
            break;
        m_text += c;
    }
    return true;
}

void TextClipBoardFormat::copyBytes(void* destination) const {
    // Zeroing supplies the closing 0: "ab" gets 6 bytes, 4 copied and the last 2 left at 0.
    std::memset(destination, 0, byteSize());
    if (!m_text.empty())
        std::memcpy(destination, m_text.data(), m_text.size() * 2);
}

void TextClipBoardFormat::setText(std::string_view utf8) {
    m_text = GP::Utf::toUtf16(utf8);
}

std::string TextClipBoardFormat::text() const {
    return GP::Utf::toUtf8Lenient(m_text);
}

} // namespace Lumo::UIA
