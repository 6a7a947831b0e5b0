#pragma once
// Text on the clipboard and in drags. Its byte form is UTF-16 with a closing
// 0 character: (length + 1) × 2 bytes, so an empty text is one 0 character.
// Text enters and leaves as UTF-8.
#include "uia/clipboard/RawDataClipBoardFormat.h"

#include <string>
#include <string_view>

namespace Lumo::UIA {

class TextClipBoardFormat : public RawDataClipBoardFormat {
public:
    // Under the shared text handle.
    TextClipBoardFormat();
    // Raises GP::ConversionError for malformed UTF-8.
    explicit TextClipBoardFormat(std::string_view utf8);

    bool isText() const override { return true; }
    // Characters up to the first 0 character, or count ÷ 2 when there is none.
    bool setBytes(const void* bytes, std::size_t count) override;
    // The characters and a closing 0; the block is zeroed first.
    void copyBytes(void* destination) const override;
    std::size_t byteSize() const override { return (m_text.size() + 1) * 2; }

    // Raises GP::ConversionError for malformed UTF-8.
    void setText(std::string_view utf8);
    void setUtf16(std::u16string text) { m_text = std::move(text); }
    // Unpaired surrogates read from a block are left out.
    std::string text() const;
    const std::u16string& utf16() const { return m_text; }

private:
    std::u16string m_text;
};

} // namespace Lumo::UIA
