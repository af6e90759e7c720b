#pragma once

// Formulas read from files: the "expr" block of a saved value is computed only when its
// formula is made of constants, operators and built-in functions without side effects,
// so that reading a file never runs code, reads variables or changes anything.

namespace qel {

class Container;

// The value of the text, which the caller owns. Anything but such a formula (names,
// assignments, calls of user functions, panels, objects, random numbers, the
// environment) is refused with 640 naming what was found; a text that does not parse
// raises its syntax error.
Container* evalConstantFormula(const char* text);

}  // namespace qel
