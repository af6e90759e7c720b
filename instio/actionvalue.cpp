/*
 * Turns doubles and text prefixes into the numbers that actions compute with, and doubles into
 * short decimal text. For the latter, actionCompact has actionDigits split |x| into digits and an
 * exponent, actionRoundDigits shorten them, and then picks a layout. Digits and exponent travel
 * together because a rounding carry changes both.
 */
#include "instio/actionvalue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qel {

std::int16_t actionTruncInt16(double x) {
    if (std::isnan(x)) return 0;
    // Casting a double outside the 64-bit range is undefined, so both ends are tested first. From
    // 2^63 up the low 16 bits give -1, below -2^63 they give 0.
    constexpr double kWideEnd = 9223372036854775808.0;  // 2^63
    std::int64_t wide = INT64_MAX;
    if (x < kWideEnd) wide = x >= -kWideEnd ? static_cast<std::int64_t>(x) : INT64_MIN;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(wide) & 0xFFFFu));
}

std::int16_t actionLeadingInt16(const std::string& text) {
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    std::uint16_t v = 0;
    // The unsigned 16-bit steps wrap, so a long digit string does no harm: 40000 comes out as
    // -25536.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = static_cast<std::uint16_t>(v * 10u + static_cast<unsigned>(text[i] - '0'));
    if (!text.empty() && text[0] == '-') v = static_cast<std::uint16_t>(0u - v);
    return static_cast<std::int16_t>(v);
}

double actionLeadingNumber(const std::string& text) {
    const auto digitsFrom = [&](std::size_t i) {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i;
    };
    std::size_t end = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t first = end;
    end = digitsFrom(end);
    bool digits = end > first;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fraction = end + 1;
        end = digitsFrom(fraction);
        digits = digits || end > fraction;
    }
    if (!digits) return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (digitsFrom(e) > e) end = digitsFrom(e);
    }
    // Only the scanned prefix reaches strtod, which by itself would also accept leading blanks,
    // hex, inf and nan. An exponent without digits was left out, so 12e+ gives 12.
    return std::strtod(text.substr(0, end).c_str(), nullptr);
}

void actionDigits(double x, std::string& d, int& e) {
    d.assign(17, '0');
    e = 0;
    if (x == 0.0) return;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(x));
    d[0] = buf[0];
    // Index 1 of the buffer is the point and 19 the exponent's sign; 1234.5 gives the digits 12345
    // and e = 4.
    for (int i = 1; i < 17; ++i) d[static_cast<std::size_t>(i)] = buf[i + 1];
    e = std::atoi(buf + 19) + 1;
}

void actionRoundDigits(std::string& d, int n, int& e) {
    if (n >= 17) return;
    bool carry = n >= 0 && d[static_cast<std::size_t>(n)] >= '5';
    for (int i = std::max(n, 0); i < 17; ++i) d[static_cast<std::size_t>(i)] = '0';
    for (int i = n - 1; carry && i >= 0; --i) {
        char& c = d[static_cast<std::size_t>(i)];
        carry = c == '9';
        c = carry ? '0' : static_cast<char>(c + 1);
    }
    // The carry left the first digit: 999.96 to 4 digits becomes 1 followed by zeros, and e goes
    // from 3 to 4.
    if (carry) {
        d = "1" + std::string(16, '0');
        ++e;
    }
}

std::string actionCompact(double x, int digits, char radix, bool leadingSpace) {
    // 17 digits d1 d2 ... of |x| and e with |x| = 0.d1d2... x 10^e.
    std::string d;
    int e = 0;
    actionDigits(x, d, e);
    std::string out = x < 0 ? "-" : leadingSpace ? " " : "";
    // Rounding precedes the choice of form because a carry can change it: 999999.6 to 6 digits
    // gets e = 7 and prints as 1.0E+6.
    actionRoundDigits(d, digits, e);
    if (x == 0.0) return out + "0";
    if (e < -3 || e > 6) {
        std::size_t last = d.find_last_not_of('0');
        out += d[0];
        out += radix;
        out += last == 0 ? std::string("0") : d.substr(1, last);
        out += 'E';
        out += e - 1 < 0 ? '-' : '+';
        return out + std::to_string(std::abs(e - 1));
    }
    std::string shown = d.substr(0, 12);
    std::size_t keep = shown.find_last_not_of('0') + 1;
    // Zeros before the point must stay: 1200 has two significant digits but e = 4.
    if (static_cast<int>(keep) < e) keep = static_cast<std::size_t>(e);
    shown.resize(keep);
    if (e < 1) return out + radix + std::string(static_cast<std::size_t>(-e), '0') + shown;
    out += shown.substr(0, static_cast<std::size_t>(e));
    if (shown.size() > static_cast<std::size_t>(e)) out += radix + shown.substr(static_cast<std::size_t>(e));
    return out;
}

}  // namespace qel
