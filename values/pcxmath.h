#pragma once

// The maths layer of polar complex values (magnitude, phase in radians); products and quotients are normalised, sums and powers go through the rectangular form: the operators, element
// comparisons, fills, sum and product, concatenation, the inverse FFT of half-spectrum
// bins and the built-in functions. The element work is shared with the other complex
// form (cpxops.h). Complex values have no order: the ordering relations raise 440.

#include <cstdint>

#include "values/container.h"

namespace qel {

class PcxMath : public Container {
    QEL_CLASS(PcxMath, Container)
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
    PcxMath* initWithScalarValue(const void* value);
    Container* sum();
    Container* product();
    ContMath* concatResult(Container* operand, Container* result) override;
    // A new one-dimensional Real, or nil with fewer than two bins.
    Container* ifft();
    Container* ifft(Container* target);

    Container* executeWithResult(ExprOp op, Container* operand, Container* result) override;
    PcxMath* addResult(Container* operand, Container* result);
    PcxMath* subtractResult(Container* operand, Container* result);
    PcxMath* multiplyByResult(Container* operand, Container* result);
    PcxMath* divideByResult(Container* operand, Container* result);
    PcxMath* exponResult(Container* operand, Container* result);
    PcxMath* logicalAndResult(Container* operand, Container* result);
    PcxMath* logicalOrResult(Container* operand, Container* result);
    PcxMath* logicalXorResult(Container* operand, Container* result);
    PcxMath* logicalNotInto(Container* result);

    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
};

}  // namespace qel
