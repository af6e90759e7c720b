#pragma once

// The built-in functions that Real values compute element by element in place (and the
// few that answer a new value: the bit functions through Int32, the index searches,
// the calendar conversions). Elements before a failing one are already overwritten.

#include "values/functable.h"

namespace qel {

class ClassRecord;
class Container;
class RealMath;

// nil for a code it leaves to the receiver's superclass.
Container* realApplyFunction(RealMath* self, FuncCode code, Container** args, int count);

// Every element x becomes c0 + c1 x + c2 x^2 + ... with the coefficients in storage
// order. 464 when they are not real, 400 for an empty receiver or no coefficients.
RealMath* realPoly(RealMath* self, Container* coeffs);

// Argument i converted to the class; nil when it is missing or has no such conversion.
Container* argumentConverted(Container** args, int count, int i, ClassRecord* cls);

}  // namespace qel
