#pragma once

// The values panel-driver actions compute with: a number or a text.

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

// The compact form of a number with the given significant digits (1 to 16): fixed for
// magnitudes from .0001 below 1000000, else an exponent form; trailing zeros dropped.
std::string actionCompact(double x, int digits, char radix = '.', bool leadingSpace = false);

}  // namespace qel
