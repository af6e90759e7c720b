#include "kinds/logsequence.h"

#include <cmath>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "values/real.h"

namespace qel {

namespace {

using Get = void (LogSequence::*)(double*) const;
using Set = LogSequence* (LogSequence::*)(const double*);

}  // namespace

QEL_DEFINE_CLASS(LogSequence, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@C@@ddd@@@",
                 QEL_METHOD("fromValue", static_cast<Get>(&LogSequence::fromValue)),
                 QEL_METHOD("fromValue:", static_cast<Set>(&LogSequence::fromValue)),
                 QEL_METHOD("endValue", static_cast<Get>(&LogSequence::endValue)),
                 QEL_METHOD("endValue:", static_cast<Set>(&LogSequence::endValue)),
                 QEL_METHOD("perDecadeValue", static_cast<Get>(&LogSequence::perDecadeValue)),
                 QEL_METHOD("perDecadeValue:", static_cast<Set>(&LogSequence::perDecadeValue)));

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
    list->addPropExtTypeFlagsSetGet("from", "From Value", propReal, PROP_NONE, "fromValue:", "fromValue");
    list->addPropExtTypeFlagsSetGet("thru", "Thru Value", propReal, PROP_NONE, "endValue:", "endValue");
    list->addPropExtTypeFlagsSetGet("perDecade", "/decade", propReal, PROP_NONE, "perDecadeValue:",
                                    "perDecadeValue");
    return list.release();
}

double LogSequence::startValue() { return std::log10(from_->realValue()); }
double LogSequence::thruValue() { return std::log10(thru_->realValue()); }

double LogSequence::valueAt(double index) const { return std::pow(10.0, index); }

double LogSequence::stepValue() {
    const double perDecade = perDecade_->realValue();
    if (perDecade == 0) errNumber(911);
    return 1 / perDecade;
}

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
