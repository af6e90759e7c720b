#pragma once

// Element loops of the statistics layers of Real, Int32 and Int16 values, over a block
// of n elements taken in storage order (n >= 1; the layers refuse empty values first).
// Sums of squares form each square in double precision. Errors are raised in the
// source's name.

#include <cstdint>

namespace qel {

class Object;

// The first element, replaced by each later one that is strictly smaller (larger).
template <class T>
T statMinimum(const T* x, std::int32_t n);
template <class T>
T statMaximum(const T* x, std::int32_t n);

// The middle element of a sorted copy; for even n the mean of the two middle ones.
template <class T>
double statMedian(const T* x, std::int32_t n);

// The value of the longest run of equal elements in a sorted copy, the smallest among
// equally long runs; x[0] when no value occurs twice.
template <class T>
T statMode(const T* x, std::int32_t n);

// The sum and the sum of squares in doubles. With a name, a running sum of finite terms
// that leaves the double range raises 516 with that name; without, nothing is tested.
template <class T>
double statSum(const T* x, std::int32_t n, const Object* source, const char* name);
template <class T>
double statSumOfSquares(const T* x, std::int32_t n, const Object* source, const char* name);

// The sample variance of doubles in two passes around the mean, checked as above.
double statRealVariance(const double* x, std::int32_t n, const Object* source);

// The sample variance of integers in one pass (0 for one element) and their root mean
// square. With checked the sums are tested as above; an answer outside the range of T
// raises 403 with the type name.
template <class T>
double statIntVariance(const T* x, std::int32_t n, const Object* source, bool checked, const char* type);
template <class T>
double statIntRms(const T* x, std::int32_t n, const Object* source, bool checked, const char* type);

}  // namespace qel
