#pragma once
// Reads UTF-8 text one code point at a time, as text drawing and measuring
// walk it. A malformed or cut-off sequence reads as -1, and a NUL as 0:
// callers stop at any value of 0 or below, so bad text is drawn up to the
// fault and never read past its end.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Lumo::UIA {

class Utf8Reader {
public:
    explicit Utf8Reader(std::string_view text) : m_text(text) {}

    // The next code point (0 at the end), advancing past it.
    std::int32_t next();
    // Bytes read so far.
    std::size_t position() const { return m_position; }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

} // namespace Lumo::UIA
