#pragma once

// The statistics layer of Int (Int16), the class just above it (Int < IntStats <
// IntVMath). The statistics read all elements in storage order and answer new values:
// minimum, maximum and mode an Int16, the others a Real (the median of one element an
// Int16). A value without elements raises 400; mean and variance sum without overflow
// tests (Int16 sums cannot leave the double range). The built-in mean, sdev, vari and
// rms work on the value converted to Real.

#include "values/intvmath.h"

namespace qel {

class IntStats : public IntVMath {
    QEL_CLASS(IntStats, IntVMath)
public:
    Container* minimum();
    Container* maximum();
    Container* median();
    Container* mode();
    Container* mean();
    // Sample variance (0 for one element), 403 "Int16" outside the Int16 range; sdev is
    // its root. rms has the same range test.
    Container* variance();
    Container* sdev();
    Container* rms();

    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    const std::int16_t* elements() const { return static_cast<const std::int16_t*>(rawBits()); }
    std::int32_t requireElements() const;
};

}  // namespace qel
