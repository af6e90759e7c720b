#pragma once

// Real maths layer: element arithmetic, comparisons and the built-in functions of Real values.
//
// Operators write into a result value given by the caller, first shaped like the
// receiver; the result may be the receiver. Arithmetic results must be of the Real
// family, logical ones Int32 (1 or 0). Every operation answers the receiver.
//
// Not-a-number elements: comparisons take an unordered pair as equal (compare answers
// 0); arithmetic and truth follow IEEE 754, so a NaN is true (non-zero) and a NaN
// operand gives NaN elements.

#include <cstdint>

#include "values/container.h"
#include "values/realarith.h"

namespace qel {

class RealMath : public Container {
    QEL_CLASS(RealMath, Container)
public:
    // Element comparison of doubles; only the first field counts. Almost equal: each of
    // the fields within the relative tolerance 1e-7 of a's side, zero only with zero.
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    bool almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    // The same test for any element of numFields doubles (coordinates too).
    static bool fieldsAlmostEqual(const void* a, const void* b, std::int16_t numFields);

    // Whole-value relations after converting the other value to Real (464 when it has
    // no conversion).
    bool isEqualTo(Container* other) override;
    bool almostEqualTo(Container* other) override;
    bool isLessThan(Container* other) override;
    bool isGreaterThan(Container* other) override;
    bool isLessThanOrEqual(Container* other) override;
    bool isGreaterThanOrEqual(Container* other) override;
    // Both answer true for a value without elements; neither negates the other.
    bool isZero() override;
    bool isNonZero();

    // The source converted to Real: a scalar fills every element, an array gives its
    // shape and elements. 402 when there is no conversion; the receiver is unchanged.
    Container* initWith(Container* source) override;
    RealMath* initWithScalarValue(const void* value);
    RealMath* initWithRealValue(double value);
    // New Real scalars; an empty value gives 0 and 1; 911 beyond the double range.
    Container* sum();
    Container* product();

    // Every element becomes low + u (high - low), u drawn per element in index order.
    RealMath* randomizeHighValue(double low, double high);

    // The built-in functions of this layer: the element functions (realfuncs.h), toDb,
    // fromDb, sum, product, randomize, sort and negation (the unary minus); other codes
    // go to the superclass.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
    // Every element x becomes c0 + c1 x + c2 x^2 + ... (400 without elements or
    // coefficients, 464 for coefficients that are not real).
    RealMath* poly(Container* coeffs);

    Container* executeWithResult(ExprOp op, Container* operand, Container* result) override;

    // General forms: a scalar operand goes to the scalar form; an absent one (nil)
    // copies, fills or raises 511 as the operation says; an array must have the
    // receiver's shape (416).
    RealMath* addResult(Container* operand, Container* result);
    RealMath* subtractResult(Container* operand, Container* result);
    RealMath* multiplyByResult(Container* operand, Container* result);
    RealMath* divideByResult(Container* operand, Container* result);
    RealMath* moduloResult(Container* operand, Container* result);
    RealMath* divResult(Container* operand, Container* result);
    RealMath* exponResult(Container* operand, Container* result);
    RealMath* logicalAndResult(Container* operand, Container* result);
    RealMath* logicalOrResult(Container* operand, Container* result);
    RealMath* logicalXorResult(Container* operand, Container* result);
    RealMath* logicalNotInto(Container* result);
    // The receiver's elements, then the operand's, into a vector of the receiver's class.
    ContMath* concatResult(Container* operand, Container* result) override;

    // Scalar forms.
    RealMath* addRealResult(double v, Container* result);
    RealMath* subtractRealResult(double v, Container* result);
    RealMath* multiplyByRealResult(double v, Container* result);
    RealMath* divideByRealResult(double v, Container* result);
    RealMath* moduloByRealResult(double v, Container* result);
    RealMath* divByValueResult(double v, Container* result);
    RealMath* exponByRealResult(double v, Container* result);
    RealMath* logicalAndRealResult(double v, Container* result);
    RealMath* logicalOrRealResult(double v, Container* result);
    RealMath* logicalXorRealResult(double v, Container* result);

protected:
    const double* elements() const { return static_cast<const double*>(rawBits()); }
    double* writableElements() { return static_cast<double*>(writableBits()); }

private:
    Container* asReal(Container* other, const char* name);
    RealMath* scalarForm(RealOp op, double v, Container* result);
    RealMath* generalForm(RealOp op, Container* operand, Container* result);
    // What an absent operand gives.
    void withoutOperand(RealOp op, Container* result);
    // Argument i as a Real (464 naming the role and the receiver's type) and the step
    // through its elements: 0 for a scalar, 1 for an array as long as the receiver.
    const double* argumentElements(Container** args, int count, int i, const char* role, int* step);
    Container* decibels(bool toDb, Container** args, int count);
    Container* randomizeWith(Container** args, int count);
};

}  // namespace qel
