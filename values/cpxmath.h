#pragma once

// The maths layer of rectangular complex values (re, im): the operators, element
// comparisons, fills, sum and product, concatenation, the inverse FFT of half-spectrum
// bins and the built-in functions. The element work is shared with the other complex
// form (cpxops.h). Complex values have no order: the ordering relations raise 440.

#include <cstdint>

#include "values/container.h"

namespace qel {

class CpxMath : public Container {
    QEL_CLASS(CpxMath, Container)
public:
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    bool almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    bool isEqualTo(Container* other) override;
    bool almostEqualTo(Container* other) override;
    bool isLessThan(Container* other) override;
    bool isGreaterThan(Container* other) override;
    bool isLessThanOrEqual(Container* other) override;
    bool isGreaterThanOrEqual(Container* other) override;
    bool isZero() override;
    bool isNonZero();

    Container* initWith(Container* source) override;
    CpxMath* initWithScalarValue(const void* value);
    Container* sum();
    Container* product();
    ContMath* concatResult(Container* operand, Container* result) override;
    // A new one-dimensional Real, or nil with fewer than two bins.
    Container* ifft();
    Container* ifft(Container* target);

    Container* executeWithResult(ExprOp op, Container* operand, Container* result) override;
    CpxMath* addResult(Container* operand, Container* result);
    CpxMath* subtractResult(Container* operand, Container* result);
    CpxMath* multiplyByResult(Container* operand, Container* result);
    CpxMath* divideByResult(Container* operand, Container* result);
    CpxMath* exponResult(Container* operand, Container* result);
    CpxMath* logicalAndResult(Container* operand, Container* result);
    CpxMath* logicalOrResult(Container* operand, Container* result);
    CpxMath* logicalXorResult(Container* operand, Container* result);
    CpxMath* logicalNotInto(Container* result);

    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
};

}  // namespace qel
