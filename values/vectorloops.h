#pragma once

// What the vector layers of Real, Int32 and Int16 share: the vector check, the
// abscissa step of a mapped vector, the mapping of a convolution's result and the
// direct convolution sums.

#include <cstdint>

namespace qel {

class Container;

// 413 (with 1) unless the value is one-dimensional; raised in the value's name.
void vecRequireVector(const Container* value);

// The distance between neighbouring abscissae of a mapped vector's dimension 1, in
// log10 for a logarithmic mapping: its range spans n steps. 999 "unknown dim mapping"
// for another mapping type.
double vecMappedStep(const Container* value);

// The result r of convolving x with b takes x's mapping stretched over count steps of
// x's step (r stays unmapped for an unmapped x); a mapped b must share x's mapping
// type (451) and step (452).
void vecConvolutionMapping(const Container* x, const Container* b, Container* r, std::int32_t count);

// Makes r a vector of n1 + n2 - 1 elements of x convolved with b (correlated: with b
// reversed), summed directly in T; integer sums wrap. r may not overlap x or b.
template <class T>
void vecConvolveDirect(const T* x, std::int32_t n1, const T* b, std::int32_t n2, T* r, bool correlate);

// The convolution (correlation) of the integer layers: x and filter are vectors (413),
// the filter no longer than x (500 with name), converted to x's class (464), neither
// empty (400); the result, of x's element type, becomes the wrapped direct sums with
// the mapping above.
template <class T>
void vecConvolveInts(Container* x, Container* filter, Container* result, bool correlate, const char* name);

}  // namespace qel
