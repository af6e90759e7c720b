#pragma once

// Int: values of Int16 integers, scalars and arrays.

#include "values/intstats.h"

namespace qel {

class Int : public IntStats {
    QEL_CLASS(Int, IntStats)
public:
    static std::int16_t evaltypeClass() { return EVAL_INT16; }
    std::int16_t evaltype() const override { return EVAL_INT16; }
    bool isShortInt() const override { return true; }
    bool isNumeric() const override { return true; }
    Object* initialize() override;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
};

}  // namespace qel
