#pragma once

// Complex numbers as text, in either form. The value holds a polar phase in radians;
// text carries it in an angle unit (1 radians, 2 degrees, 3 gradians). Errors are
// raised in the source's name.

#include <string>

namespace qel {

class Formatter;
class Object;

// "(re, im)" or "(mag, @phase)" with each number as the formatter shows a Real. A width
// too small for both is shared between them; "***" when even that does not fit.
std::string conFormatComplex(const double* pair, bool polar, int unit, Formatter* format, int width,
                             const Object* source);
int conFormattedComplexWidth(bool polar, Formatter* format, const Object* source);

// Two numbers read from text: "(a, b)", "a b", "a/b" (polar also "(a, @b)"); one number
// gives (a, 0), none (0, 0). The phase stays in the text's unit.
void conDeformatComplex(const char* text, bool polar, double* pair, const Object* source);

// The pair printed with a caller's printf format, "(a, b)" / "(a, @b)" with parentheses,
// "a,b" without, cut to length characters. A format that is not one real conversion gives
// way to "%.16G".
std::string conComplexText(const double* pair, bool polar, int unit, const char* format, int length, bool parens,
                          const Object* source);

// A polar pair's phase from radians into the unit and back (the way back normalises);
// an unknown unit raises 999.
void pcxConvertToUnits(double* pair, int unit, const Object* source);
void pcxRevertFromUnits(double* pair, int unit, const Object* source);

}  // namespace qel
