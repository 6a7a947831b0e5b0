/*
 * Decodes UTF-8 one code point per call from a view, checking the lead byte, the length, each
 * continuation byte and the range. The position moves only past a fully valid sequence, so after a
 * fault every further call returns -1 again.
 */
#include "uia/font/Utf8Reader.h"

namespace Lumo::UIA {
namespace {

// Leading byte → (sequence length, payload bits, smallest code point).
struct tLead {
    int length;
    std::uint32_t bits;
    std::uint32_t minimum;
};

// Continuation bytes 0x80–0xBF and the bytes 0xF8–0xFF match no pattern and are refused.
bool leadOf(unsigned char byte, tLead& lead) {
    if (byte < 0x80)
        lead = {1, byte, 0};
    else if ((byte & 0xE0) == 0xC0)
        lead = {2, byte & 0x1Fu, 0x80};
    else if ((byte & 0xF0) == 0xE0)
        lead = {3, byte & 0x0Fu, 0x800};
    else if ((byte & 0xF8) == 0xF0)
        lead = {4, byte & 0x07u, 0x10000};
    else
        return false;
    return true;
}

} // namespace

std::int32_t Utf8Reader::next() {
    if (m_position >= m_text.size())
        return 0;
    tLead lead;
    if (!leadOf(static_cast<unsigned char>(m_text[m_position]), lead))
        return -1;
    if (m_text.size() - m_position < std::size_t(lead.length))
        return -1;
    // For C3 A9 the lead gives 0x03 and the loop yields (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t value = lead.bits;
    for (int i = 1; i < lead.length; ++i) {
        const auto byte = static_cast<unsigned char>(m_text[m_position + i]);
        if ((byte & 0xC0) != 0x80)
            return -1;
        value = (value << 6) | (byte & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond Unicode are not text.
    if (value < lead.minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    m_position += std::size_t(lead.length);
    return static_cast<std::int32_t>(value);
}

} // namespace Lumo::UIA
