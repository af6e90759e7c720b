#pragma once

// Real numbers as display text under a Formatter, and read back from typed text.
// Printed exponents carry a sign and at least three digits (1.5E+003), whatever the
// C library writes. Errors are raised in the source's name. None of these leaves a
// floating-point flag raised.

#include <string>

namespace qel {

class Formatter;
class Object;

// The text of x under the formatter's notation: "+Infinity", "-Infinity" (NaN too),
// "***" when notations 1 to 5 give more than width characters. Notations 1 to 5 and
// the infinities share one static buffer, the time-stamp texts another; each is valid
// until the next call. An unknown notation or layout raises 999 "Unknown notation".
const char* conFormatReal(double x, const Formatter* format, int width, const Object* source);

// Display width in characters of a real under the formatter.
int conFormattedRealWidth(const Formatter* format, const Object* source);

// Reads one number: blanks, tabs and '+' skipped, one '-', then a based integer
// (#B, #H, #Q, 0x: 32 bits taken as signed) or a decimal number, then an optional
// scale letter (k = 1e3, m = 1e-3 ...). count receives the characters consumed.
// Raises 640 (empty), 464 (no number), 600 (unknown base), 514 and 515 (range).
double conDeformatNumber(const char* text, int* count, const Object* source);

// Reads one decimal number scaled by the character right after it; no number
// raises 640.
double conDeformatReal(const char* text, const Object* source);

// The factor a scale letter stands for (Y 1e24 down to y 1e-24, K and k 1e3); 0 for
// any other character.
double scaleLetterFactor(char c);

// Pads each printed exponent ("1E+20", "2.5e-7") to three digits.
void conWidenExponents(std::string& text);

}  // namespace qel
