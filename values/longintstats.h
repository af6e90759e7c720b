#pragma once

// The statistics layer of LongInt (Int32), the class just above it (LongInt <
// LongIntStats < LIntVMath). The statistics read all elements in storage order and
// answer new values: minimum, maximum and mode an Int32, the others a Real. A value
// without elements raises 400. The built-in mean, sdev, vari, rms and the histograms
// work on the value converted to Real.

#include "values/lintvmath.h"

namespace qel {

class LongIntStats : public LIntVMath {
    QEL_CLASS(LongIntStats, LIntVMath)
public:
    Container* minimum();
    Container* maximum();
    Container* median();
    Container* mode();
    Container* mean();
    // Sample variance (0 for one element), 403 "Int32" outside the Int32 range; sdev is
    // its root. rms has the same range test.
    Container* variance();
    Container* sdev();
    Container* rms();

    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    const std::int32_t* elements() const { return static_cast<const std::int32_t*>(rawBits()); }
    std::int32_t requireElements() const;
};

}  // namespace qel
