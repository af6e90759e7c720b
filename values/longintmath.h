#pragma once

// Int32 maths layer: element arithmetic and logic, comparisons, converting copies and
// the built-in functions of Int32 values.
//
// Operators write into a result given by the caller that must be an Int32 value (for
// the logical operators too: 1 or 0); it takes the receiver's shape first and may be
// the receiver. Sums, differences and products never wrap (514 naming the operator);
// a power is rounded half away from zero and raises 403 out of range. Every operation
// answers the receiver.

#include <cstdint>

#include "values/container.h"
#include "values/intlayer.h"

namespace qel {

class LongIntMath : public Container {
    QEL_CLASS(LongIntMath, Container)
public:
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;

    // Whole-value relations after converting the other value to Int32 (464 naming both
    // types when it has no conversion).
    bool isEqualTo(Container* other) override;
    bool isLessThan(Container* other) override;
    bool isGreaterThan(Container* other) override;
    bool isLessThanOrEqual(Container* other) override;
    bool isGreaterThanOrEqual(Container* other) override;
    // True when no element is 0, also for a value without elements.
    bool isNonZero();

    // The source converted to Int32: a scalar fills every element, an array gives its
    // shape and elements. 402 when there is no conversion.
    Container* initWith(Container* source) override;
    LongIntMath* initWithScalarValue(const void* value);
    // New LongInt scalars; every running total must fit (514 with "+" or "*").
    Container* sum();
    Container* product();

    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
    Container* executeWithResult(ExprOp op, Container* operand, Container* result) override;

    // General forms: a scalar operand goes to the scalar form; an absent one (nil)
    // copies, fills or raises 511 as the operation says; an array must have the
    // receiver's shape (416; the logical operations accept other mappings).
    LongIntMath* addResult(Container* operand, Container* result);
    LongIntMath* subtractResult(Container* operand, Container* result);
    LongIntMath* multiplyByResult(Container* operand, Container* result);
    LongIntMath* divideByResult(Container* operand, Container* result);
    LongIntMath* moduloResult(Container* operand, Container* result);
    LongIntMath* exponResult(Container* operand, Container* result);
    LongIntMath* logicalAndResult(Container* operand, Container* result);
    LongIntMath* logicalOrResult(Container* operand, Container* result);
    LongIntMath* logicalXorResult(Container* operand, Container* result);
    LongIntMath* logicalNotInto(Container* result);
    // The receiver's elements, then the operand's, into a vector of the receiver's class.
    ContMath* concatResult(Container* operand, Container* result) override;

    // Scalar forms.
    LongIntMath* addInt32Result(std::int32_t v, Container* result);
    LongIntMath* subtractInt32Result(std::int32_t v, Container* result);
    LongIntMath* multiplyByInt32Result(std::int32_t v, Container* result);
    LongIntMath* divideByInt32Result(std::int32_t v, Container* result);
    LongIntMath* moduloByInt32Result(std::int32_t v, Container* result);
    LongIntMath* exponByInt32Result(std::int32_t v, Container* result);
    LongIntMath* logicalAndInt32Result(std::int32_t v, Container* result);
    LongIntMath* logicalOrInt32Result(std::int32_t v, Container* result);
    LongIntMath* logicalXorInt32Result(std::int32_t v, Container* result);

protected:
    IntLayer<std::int32_t> layer() { return IntLayer<std::int32_t>(this); }

private:
    Container* relationOperand(Container* other);
    LongIntMath* general(IntOp op, Container* operand, Container* result);
    LongIntMath* scalar(IntOp op, std::int32_t v, Container* result);
};

}  // namespace qel
