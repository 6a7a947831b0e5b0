#pragma once
// A short text held inline: a length byte, the characters and a NUL. Longer
// texts are cut to the capacity.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Lumo::Lhl2 {

template <std::size_t Capacity> class ShortText {
    static_assert(Capacity < 256, "the length is one byte");

public:
    ShortText(std::string_view text = {}) { assign(text); }
    ShortText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    std::string_view view() const { return {m_text, m_length}; }
    std::string str() const { return std::string(view()); }
    const char* c_str() const { return m_text; }
    std::size_t size() const { return m_length; }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    void assign(std::string_view text) {
        m_length = std::uint8_t(text.size() < Capacity ? text.size() : Capacity);
        if (m_length)
            std::memcpy(m_text, text.data(), m_length);
        m_text[m_length] = '\0';
    }

    std::uint8_t m_length = 0;
    char m_text[Capacity + 1] = {};
};

} // namespace Lumo::Lhl2
