#pragma once

// The element operations of the two complex maths layers, rectangular (re, im) and
// polar (magnitude, phase), which differ only in how one element is computed. Every
// element is two doubles. Errors are raised in the receiver's name; elements before a
// failing one keep their new values. The result may be the receiver: element i of the
// inputs is read before element i of the result is written.
//
// A rectangular element is true when a part is non-zero (a NaN part counts as zero); a
// polar element when its magnitude is, whatever its phase.

#include <cstdint>

namespace qel {

class Container;
enum class ExprOp : std::int16_t;

enum class CpxOp { Add, Subtract, Multiply, Divide, Power, LogicalAnd, LogicalOr, LogicalXor };

// Operator codes NOT, OR, XOR, AND, +, -, *, / and ^; others raise 440.
Container* cpxExecute(Container* self, bool polar, ExprOp op, Container* operand, Container* result);
// With an operand value (nil, a scalar or an array of the receiver's shape, 416) and
// with a scalar pair.
void cpxGeneralForm(Container* self, bool polar, CpxOp op, Container* operand, Container* result);
void cpxScalarForm(Container* self, bool polar, CpxOp op, const double* w, Container* result);
void cpxLogicalNot(Container* self, bool polar, Container* result);

// Element tests: compare answers 0 only for equal fields, otherwise orders by magnitude
// (1 when a's is at least b's); almostEqual takes each rectangular part within 1e-7 of
// a's magnitude, a zero part only with zero.
int cpxCompare(bool polar, const void* a, const void* b);
bool cpxAlmostEqual(bool polar, const void* a, const void* b);
bool cpxIsZero(const Container* self, bool polar);
bool cpxIsNonZero(const Container* self, bool polar);

// The other value of a relation in the receiver's form (464); nil stays nil.
Container* cpxRelationOperand(Container* self, bool polar, Container* other);
// A scalar source fills every element, an array gives its shape and elements (402).
void cpxInitWith(Container* self, bool polar, Container* source);
void cpxFill(Container* self, const double* pair);
// New scalars of the receiver's form; sum of nothing raises 400, product gives 1.
Container* cpxSum(Container* self, bool polar);
Container* cpxProduct(Container* self, bool polar);
// The real sequence whose half spectrum the elements are: 2n - 2 values when the last
// bin is real, else 2n - 1. The target must be a Real vector.
Container* cpxIfftInto(Container* self, bool polar, Container* target);
Container* cpxIfft(Container* self, bool polar);

}  // namespace qel
