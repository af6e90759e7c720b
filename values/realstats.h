#pragma once

// The statistics layer of Real, the class just above it (Real < RealStats < RealMMath).
// Every statistic reads all elements in storage order, whatever the shape, leaves the
// receiver as it is and answers a new Real: a scalar, or a vector for the histograms.
// A value without elements raises 400.

#include "values/realmmath.h"

namespace qel {

class RealStats : public RealMMath {
    QEL_CLASS(RealStats, RealMMath)
public:
    Container* minimum();
    Container* maximum();
    Container* median();
    // The most frequent value, the smallest among equally frequent ones; the first
    // element when no value repeats.
    Container* mode();
    // Mean, sample variance (0 for one element), its root and the root mean square; a
    // sum of finite elements that leaves the double range raises 516.
    Container* mean();
    Container* variance();
    Container* sdev();
    Container* rms();
    // Counts of the elements in bins of width step from lower to upper (the last bin may
    // be narrower and holds the upper edge); elements outside are not counted. The log
    // form measures positions and the step in decades.
    Container* linMagDistFromThruBy(Container* lower, Container* upper, Container* step);
    Container* logMagDistFromThruBy(Container* lower, Container* upper, Container* step);

    // min, max, median, mode, mean, sdev, vari, rms, magDist and logMagDist; other codes
    // go to the superclass.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    std::int32_t requireElements() const;
    Container* histogram(bool logarithmic, Container* lower, Container* upper, Container* step);
};

}  // namespace qel
