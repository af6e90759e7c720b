/*
 * Supplies the loop base class with a range in logarithms, and turns each index back into a plain
 * value. startValue(), thruValue() and stepValue() read the three named components, and valueAt()
 * undoes the logarithm for the pass. The property handlers reach the same components.
 */
#include "kinds/logsequence.h"

#include <cmath>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(LogSequence, "@@@");

Object* LogSequence::initialize() {
    LoopObject::initialize();
    maxNumInputs(3);
    maxNumOutputs(1);
    from_ = components.addReal("From", 1);
    thru_ = components.addReal("Thru", 1);
    perDecade_ = components.addReal("/Dec", 3);
    return this;
}

PropertyList* LogSequence::createPropertyList() {
    Owned<PropertyList> list(LoopObject::createPropertyList());
    TypedProps<LogSequence>(list.get())
        .real<&LogSequence::fromValue, &LogSequence::fromValue>("from", "From Value")
        .real<&LogSequence::endValue, &LogSequence::endValue>("thru", "Thru Value")
        .real<&LogSequence::perDecadeValue, &LogSequence::perDecadeValue>("perDecade", "/decade");
    return list.release();
}

double LogSequence::startValue() { return std::log10(from_->realValue()); }
double LogSequence::thruValue() { return std::log10(thru_->realValue()); }

double LogSequence::valueAt(double index) const { return std::pow(10.0, index); }

// The step is a fraction of a decade. With From 1, Thru 10 and /Dec 3 the index runs 0, 1/3, 2/3,
// 1, and valueAt() hands out about 1, 2.15, 4.64 and 10.
double LogSequence::stepValue() {
    const double perDecade = perDecade_->realValue();
    if (perDecade == 0) errNumber(911);
    return 1 / perDecade;
}

// The property handlers deal in plain values: a From of 100 is read and written as 100, and
// becomes the index 2 only in startValue().
void LogSequence::fromValue(double* value) const { *value = from_->realValue(); }
void LogSequence::endValue(double* value) const { *value = thru_->realValue(); }
void LogSequence::perDecadeValue(double* value) const { *value = perDecade_->realValue(); }

LogSequence* LogSequence::fromValue(const double* value) {
    from_->realValue(*value);
    return this;
}

LogSequence* LogSequence::endValue(const double* value) {
    thru_->realValue(*value);
    return this;
}

LogSequence* LogSequence::perDecadeValue(const double* value) {
    perDecade_->realValue(*value);
    return this;
}

}  // namespace qel
