#pragma once

// The built-in functions of complex values in either form. Element functions replace
// the receiver's elements in place (a polar receiver ends normalised) or answer a new
// Real of the receiver's shape; the others hand on to sum, product, the matrix layer,
// ifft, randomize and sort. Elements before a failing one are already replaced.
//
// Singular points raise instead of answering what a formula gives there: 511 for tan
// and cot at their poles and the reciprocals of zero, 500 for log of zero, 911 (from
// the trigonometric family) for atan and atanh at their branch points. magDist and
// logMagDist count the magnitudes as the Real histograms do.

#include "values/functable.h"

namespace qel {

class Container;

// False for a code left to the receiver's superclass; otherwise the answer is in
// *answer (nil where a function gives no value: ifft of fewer than two bins).
bool cpxApplyFunction(Container* self, bool polar, FuncCode code, Container** args, int count, Container** answer);

}  // namespace qel
