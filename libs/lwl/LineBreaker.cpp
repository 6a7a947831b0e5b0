#include "lwl/LineBreaker.h"

#include <boost/regex/pending/unicode_iterator.hpp>

#include <cmath>
#include <stdexcept>

namespace Lumo::Lwl {
namespace {

struct tCodePoint {
    char32_t value;
    std::size_t position; // of its first byte
    std::size_t next;     // of the byte after it
};

// The bytes of the sequence a lead byte starts, as the iterator counts them.
std::size_t sequenceLength(unsigned char lead) {
    std::size_t ones = 0;
    for (unsigned char mask = 0x80; mask && (lead & mask); mask >>= 1)
        ++ones;
    return ones == 0 ? 1 : (ones > 4 ? 4 : ones);
}

// The code points up to the end or the first malformed sequence. The
// iterator reads a whole sequence and throws on a malformed one; it is only
// started where the sequence fits the text, so it never reads past it.
std::vector<tCodePoint> decode(std::string_view text) {
    std::vector<tCodePoint> out;
    out.reserve(text.size());
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p < end) {
        const std::size_t n = sequenceLength(static_cast<unsigned char>(*p));
        if (std::size_t(end - p) < n)
            break;
        boost::u8_to_u32_iterator<const char*, char32_t> it(p);
        char32_t value;
        try {
            value = *it;
            ++it;
        } catch (const std::out_of_range&) {
            break;
        }
        out.push_back({value, std::size_t(p - begin), std::size_t(it.base() - begin)});
        p = it.base();
    }
    return out;
}

} // namespace

bool LineBreaker::isBreakCharacter(char32_t c) {
    return c == U'\t' || c == U' ' || c == U'-' || c == U'/' || c == U'\\';
}

std::size_t LineBreaker::validLength(std::string_view text) {
    const std::vector<tCodePoint> points = decode(text);
    return points.empty() ? 0 : points.back().next;
}

std::vector<std::size_t> LineBreaker::breakLines(std::string_view text, std::int32_t width,
                                                 const tAdvance& advance, float scale) {
    const std::vector<tCodePoint> points = decode(text);
    const std::size_t end = points.empty() ? 0 : points.back().next;
    if (!(scale > 0.0f))
        scale = 1.0f;
    // Running sums of the advances, indexed like the code points; widths of
    // a stretch are differences of two sums.
    std::vector<std::int64_t> sums(points.size() + 1, 0);
    for (std::size_t i = 0; i < points.size(); ++i)
        sums[i + 1] = sums[i] + (points[i].value == U'\n' ? 0 : advance(points[i].value));
    auto measure = [&](std::size_t from, std::size_t to) {
        return std::llround(double(sums[to] - sums[from]) / scale);
    };

    // Positions are kept as code point indices while breaking.
    std::vector<std::size_t> starts{0};
    std::size_t candidate = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i].value;
        if (c == U'\n') {
            starts.push_back(i + 1);
            candidate = i + 1;
            continue;
        }
        const std::size_t line = starts.back();
        // Only a line that already holds a character breaks: the first
        // character of a line stays on it however wide it is. Spaces and
        // tabs hang past the width, so a run of them stays at the end of
        // the line and the next line starts after it.
        const bool hangs = c == U' ' || c == U'\t';
        if (!hangs && line < i && width < measure(line, i + 1)) {
            starts.push_back(line == candidate ? i : candidate + 1);
            candidate = starts.back();
        }
        const bool opportunity =
            isBreakCharacter(c) && i + 1 < points.size() && !isBreakCharacter(points[i + 1].value);
        if (opportunity)
            candidate = i;
    }
    std::vector<std::size_t> bytes;
    bytes.reserve(starts.size() + 1);
    for (std::size_t index : starts)
        bytes.push_back(index < points.size() ? points[index].position : end);
    bytes.push_back(end);
    return bytes;
}

} // namespace Lumo::Lwl
