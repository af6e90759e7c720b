#pragma once

// The vector layer of LongInt (Int32), between its statistics layer and LongIntMath:
// the ramps that fill integer arrays and the direct convolution and correlation in
// 32-bit arithmetic. The other vector functions work on the value converted to Real.

#include "values/longintmath.h"

namespace qel {

class LIntVMath : public LongIntMath {
    QEL_CLASS(LIntVMath, LongIntMath)
public:
    // Refill the n elements of a vector (413) from start to stop, rounded half away
    // from zero; a value outside the Int32 range raises 403 with the elements before it
    // set. When n is a whole multiple of |stop - start| + 1, the linear ramp repeats
    // each integer from start to stop equally often (0 to 3 over 8: 0 0 1 1 2 2 3 3).
    LIntVMath* rampFromTo(double start, double stop);
    LIntVMath* logRampFromTo(double start, double stop);
    // The result (an Int32 value) becomes the receiver convolved with the filter, or
    // correlated with it; sums wrap in 32 bits. Answer the receiver.
    LIntVMath* convolveWithResult(Container* filter, Container* result);
    LIntVMath* correlateWithResult(Container* filter, Container* result);

    // convolve and xcorrelate into a new value of the receiver's class; other codes go
    // to the superclass.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
};

}  // namespace qel
