#pragma once

// The values panel-driver actions compute with: a number or a text.

#include <cstdint>
#include <string>

namespace qel {

struct ActionValue {
    enum Kind : unsigned char { number = 1, text = 2 };
    Kind kind = number;
    double num = 0.0;
    std::string str;

    static ActionValue ofNumber(double v) { return {number, v, {}}; }
    static ActionValue ofText(std::string t) { return {text, 0.0, std::move(t)}; }
    bool isText() const { return kind == text; }
};

// A number truncated to a 16-bit integer as a C integer would be: toward zero into 64
// bits (held at that type's ends), then its low 16 bits, so 32768 wraps to -32768 and 65537
// to 1; NaN gives 0.
std::int16_t actionTruncInt16(double x);

// The decimal integer a text starts with (an optional sign, then digits), its low 16 bits
// kept; 0 when it starts with none.
std::int16_t actionLeadingInt16(const std::string& text);
// The decimal number a text starts with (sign, digits, a point, an exponent); 0 when none.
double actionLeadingNumber(const std::string& text);

// The 17 significant digits of |x| and its exponent e, |x| = 0.d1d2... x 10^e; all zeros
// and 0 for 0.
void actionDigits(double x, std::string& digits, int& exponent);
// Rounds the digits half up to their first n (none when n is 0); a carry raises the
// exponent.
void actionRoundDigits(std::string& digits, int n, int& exponent);

// The compact form of a number with the given significant digits (1 to 16): fixed for
// magnitudes from .0001 below 1000000, else an exponent form; trailing zeros dropped.
std::string actionCompact(double x, int digits, char radix = '.', bool leadingSpace = false);

}  // namespace qel
