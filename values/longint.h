#pragma once

// LongInt: values of Int32 integers, scalars and arrays.

#include "values/longintstats.h"

namespace qel {

class LongInt : public LongIntStats {
    QEL_CLASS(LongInt, LongIntStats)
public:
    static std::int16_t evaltypeClass() { return EVAL_INT32; }
    std::int16_t evaltype() const override { return EVAL_INT32; }
    bool isLongInt() const override { return true; }
    bool isNumeric() const override { return true; }
    Object* initialize() override;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
};

}  // namespace qel
