#pragma once

// Int16 maths layer: element arithmetic, bitwise operations, comparisons, converting
// copies and the built-in functions of Int16 values.
//
// Operators write into a result given by the caller that must be an Int16 value; it
// takes the receiver's shape first and may be the receiver. Sums, differences and
// products never wrap (514 naming the operator); a power is truncated toward zero.
// The logical operators are not answered here. Every operation answers the receiver.

#include <cstdint>

#include "values/container.h"
#include "values/intlayer.h"

namespace qel {

class IntMath : public Container {
    QEL_CLASS(IntMath, Container)
public:
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    // True when no element is 0, also for a value without elements.
    bool isNonZero();

    // The source converted to the receiver's class: a scalar fills every element, an
    // array gives its shape and elements. 402 when there is no conversion.
    Container* initWith(Container* source) override;
    IntMath* initWithScalarValue(const void* value);
    // New Int scalars; the sum raises 403 when it does not fit, the product as soon as
    // a running product does not.
    Container* sum();
    Container* product();

    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
    Container* executeWithResult(ExprOp op, Container* operand, Container* result) override;

    // General forms: a scalar operand goes to the scalar form; an absent one (nil)
    // copies, fills 1 (power) or raises 511 (division); an array must have the
    // receiver's shape (416).
    IntMath* addResult(Container* operand, Container* result);
    IntMath* subtractResult(Container* operand, Container* result);
    IntMath* multiplyByResult(Container* operand, Container* result);
    IntMath* divideByResult(Container* operand, Container* result);
    IntMath* moduloResult(Container* operand, Container* result);
    IntMath* exponResult(Container* operand, Container* result);
    IntMath* bitAndResult(Container* operand, Container* result);
    IntMath* bitInOrResult(Container* operand, Container* result);
    IntMath* bitExOrResult(Container* operand, Container* result);
    IntMath* leftShiftResult(Container* operand, Container* result);
    IntMath* rightShiftResult(Container* operand, Container* result);
    // The receiver's elements, then the operand's, into a vector of the receiver's class.
    ContMath* concatResult(Container* operand, Container* result) override;

    // Scalar forms.
    IntMath* addInt16Result(std::int16_t v, Container* result);
    IntMath* subtractInt16Result(std::int16_t v, Container* result);
    IntMath* multiplyByInt16Result(std::int16_t v, Container* result);
    IntMath* divideByInt16Result(std::int16_t v, Container* result);
    IntMath* moduloByInt16Result(std::int16_t v, Container* result);
    IntMath* exponByInt16Result(std::int16_t v, Container* result);
    IntMath* bitAndValueResult(std::int16_t v, Container* result);
    IntMath* bitInOrValueResult(std::int16_t v, Container* result);
    IntMath* bitExOrValueResult(std::int16_t v, Container* result);
    IntMath* leftShiftValueResult(std::int16_t v, Container* result);
    IntMath* rightShiftValueResult(std::int16_t v, Container* result);

protected:
    IntLayer<std::int16_t> layer() { return IntLayer<std::int16_t>(this); }

private:
    IntMath* general(IntOp op, Container* operand, Container* result);
    IntMath* scalar(IntOp op, std::int16_t v, Container* result);
};

}  // namespace qel
