/*
 * Reads numbers of the stylesheet language straight from the text, using a private cursor q and
 * moving the caller's p only once a whole number has been accepted. The integer scanners add up
 * digits in a 64-bit accumulator and check the range after each digit. realNumber checks the shape
 * of the number itself, lets nanOrInfinity handle the word forms, and then hands the checked span
 * to std::from_chars.
 */
#include "lwl/style/StyleNumberScanner.h"

#include "gp/Ascii.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace Lumo::Lwl {

namespace {

using GP::Ascii;

// A digit that is valid hex but not below the base counts as no digit, so in base 10 the 'a' of
// "12a" ends the number with a value of 12.
int digitValue(char c, unsigned base) {
    const int value = Ascii::hexValue(c);
    return value < int(base) ? value : -1;
}

} // namespace

bool StyleNumberScanner::signedInteger(const char*& p, const char* end, std::int32_t& out) {
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    const char* digits = q;
    // A negative number may reach one past INT32_MAX, so "-2147483648" fits but "2147483648"
    // fails; negating it on the return line gives exactly INT32_MIN.
    const std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + negative;
    std::int64_t value = 0;
    for (; q < end && Ascii::isDigit(*q); ++q) {
        value = value * 10 + (*q - '0');
        // Checking after each digit keeps the 64-bit sum far below its own overflow, and an
        // over-long number fails as a whole with p unmoved.
        if (value > limit)
            return false;
    }
    // A sign with no digits after it ("-" or "+x") is not a number.
    if (q == digits)
        return false;
    out = std::int32_t(negative ? -value : value);
    p = q;
    return true;
}

bool StyleNumberScanner::unsignedDecimal(const char*& p, const char* end, std::uint32_t& out) {
    return unsignedNumber(p, end, 10, out);
}

bool StyleNumberScanner::hexadecimal(const char*& p, const char* end, std::uint32_t& out) {
    return unsignedNumber(p, end, 16, out);
}

bool StyleNumberScanner::unsignedNumber(const char*& p, const char* end, unsigned base,
                                        std::uint32_t& out) {
    const char* q = p;
    std::uint64_t value = 0;
    for (int d; q < end && (d = digitValue(*q, base)) >= 0; ++q) {
        value = value * base + std::uint64_t(d);
        // For example "FFFFFFFF" in base 16 fits, while "100000000" in base 16 goes past the limit
        // and fails.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    if (q == p)
        return false;
    out = std::uint32_t(value);
    p = q;
    return true;
}

bool StyleNumberScanner::nanOrInfinity(const char*& p, const char* end, float& out) {
    if (Ascii::startsWithIgnoreCase(p, end, "nan")) {
        const char* q = p + 3;
        // The text between the parentheses is skipped unread, but "nan(" with no ')' anywhere
        // before end rejects the whole word.
        if (q < end && *q == '(') {
            const void* close = std::memchr(q, ')', std::size_t(end - q));
            if (!close)
                return false;
            q = static_cast<const char*>(close) + 1;
        }
        p = q;
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (Ascii::startsWithIgnoreCase(p, end, "inf")) {
        // "infinite" consumes only "inf"; the longer spelling is taken only when all eight letters
        // match.
        p += Ascii::startsWithIgnoreCase(p, end, "infinity") ? 8 : 3;
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    return false;
}

bool StyleNumberScanner::realNumber(const char*& p, const char* end, float& out) {
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    const char* number = q;
    while (q < end && Ascii::isDigit(*q))
        ++q;
    bool gotNumber = q != number;
    // The word forms are tried only when no digit follows the sign, so "1nan" does not become NaN.
    if (!gotNumber && nanOrInfinity(q, end, out)) {
        out = negative ? -out : out;
        p = q;
        return true;
    }
    if (q < end && *q == '.') {
        const char* fraction = ++q;
        while (q < end && Ascii::isDigit(*q))
            ++q;
        // Either side of the dot may be empty ("5." or ".5"), but not both; a lone "." fails.
        if (q == fraction && !gotNumber)
            return false;
    } else if (!gotNumber) {
        return false;
    }
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* exponent = q + 1;
        std::int32_t ignored = 0;
        // An "e" without an integer after it, as in "2em", is left for the caller and the number
        // ends before it.
        if (signedInteger(exponent, end, ignored))
            q = exponent;
    }
    // The span starts after the sign, which is applied afterwards, so "-0" yields negative zero.
    auto [stop, error] = std::from_chars(number, q, out);
    // On out of range, from_chars leaves out untouched, so the value comes from strtof instead:
    // "1e50" gives infinity.
    if (error == std::errc::result_out_of_range)
        out = std::strtof(std::string(number, q).c_str(), nullptr); // infinity or 0
    else if (error != std::errc() || stop != q)
        return false;
    out = negative ? -out : out;
    p = q;
    return true;
}

} // namespace Lumo::Lwl
