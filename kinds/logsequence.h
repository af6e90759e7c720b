#pragma once

// For Log Range: runs its body with values spaced evenly on a log scale, /Dec of them
// per decade, from From up to Thru. The loop counts the logarithm; the engines hand
// out 10 to its power.

#include "kinds/loopobject.h"

namespace qel {

class LogSequence : public LoopObject {
    QEL_CLASS(LogSequence, LoopObject)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    double startValue() override;
    double thruValue() override;
    // 911 for a /Dec of 0.
    double stepValue() override;
    double valueAt(double index) const override;

    // The properties' handlers.
    void fromValue(double* value) const;
    void endValue(double* value) const;
    void perDecadeValue(double* value) const;
    LogSequence* fromValue(const double* value);
    LogSequence* endValue(const double* value);
    LogSequence* perDecadeValue(const double* value);

private:
    Real* from_ = nullptr;
    Real* thru_ = nullptr;
    Real* perDecade_ = nullptr;
};

}  // namespace qel
