#pragma once

// The vector layer of Int (Int16), between its statistics layer and IntMath: the ramps
// that fill integer arrays and the direct convolution and correlation in 16-bit
// arithmetic. The other vector functions work on the value converted to Real.

#include "values/intmath.h"

namespace qel {

class IntVMath : public IntMath {
    QEL_CLASS(IntVMath, IntMath)
public:
    // Refill the n elements of a vector (413) from start to stop, each truncated toward
    // zero; a value outside the Int16 range raises 403 with the elements before it set.
    IntVMath* rampFromTo(double start, double stop);
    IntVMath* logRampFromTo(double start, double stop);
    // The result (an Int16 value) becomes the receiver convolved with the filter, or
    // correlated with it; sums wrap in 16 bits. Answer the receiver.
    IntVMath* convolveWithResult(Container* filter, Container* result);
    IntVMath* correlateWithResult(Container* filter, Container* result);

    // convolve and xcorrelate into a new value of the receiver's class; other codes go
    // to the superclass.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
};

}  // namespace qel
