#pragma once

// Real: values of 64-bit floating-point numbers, scalars and arrays.

#include "values/realstats.h"

namespace qel {

class Real : public RealStats {
    QEL_CLASS(Real, RealStats)
public:
    static std::int16_t evaltypeClass() { return EVAL_REAL; }
    std::int16_t evaltype() const override { return EVAL_REAL; }
    bool isReal() const override { return true; }
    bool isNumeric() const override { return true; }
    Object* initialize() override;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    Container* as(ClassRecord* cls) override;
};

}  // namespace qel
