#pragma once

// How driver panels show a number: "Auto" and "Infinite" for the two special values,
// else the number under a FORMAT's items (the compact form with 12 digits when there are
// none or they fail), optionally scaled to an engineering prefix that follows it.

#include <string>
#include <vector>

#include "instio/actionformat.h"

namespace qel {

inline constexpr double actionAuto = 3.141592653589793e17;
inline constexpr double actionInfinite = 9.9e37;
// The prefix code of a number shown without prefix.
inline constexpr int actionNoPrefix = 406;

// Answers the prefix code (400 atto to 412 exa; actionNoPrefix without one).
int actionDisplayForm(double x, const std::vector<FormatItem>* items, bool engineering, const FormatPlace& at,
                      std::string& out);

// The default items of panel fields: three significant digits; an exponent form with one
// digit before and two after the radix; sixteen binary digits.
const std::vector<FormatItem>& formatDefaultFixed();
const std::vector<FormatItem>& formatDefaultExponent();
const std::vector<FormatItem>& formatDefaultBinary();

}  // namespace qel
