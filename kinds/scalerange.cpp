/*
 * Keeps the two ends of a scale as owned Real objects and lets control pins move them. bindPin
 * gives a pin its tag and message; takeEnd, through takeBound, later finds the pin by that tag, so
 * the strings in both places must match. A new value is stored only after it has passed the
 * checks.
 */
#include "kinds/scalerange.h"

#include <cstring>

#include "model/inputterm.h"
#include "model/nportdev.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/strarray.h"
#include "runtime/textis.h"
#include "values/container.h"
#include "values/real.h"
#include "values/scalardouble.h"

namespace qel {

namespace {

Real* realOf(double v) { return static_cast<Real*>(Real::new_())->realValue(v); }

}  // namespace

ScaleRange::ScaleRange(double min, double max) : min_(realOf(min)), max_(realOf(max)) {}

ScaleRange::~ScaleRange() {
    min_->free();
    max_->free();
}

double ScaleRange::min() const { return min_->realValue(); }
double ScaleRange::max() const { return max_->realValue(); }

bool ScaleRange::isEmpty() const {
    double lo = 0, hi = 0;
    if (scalarDoubleOf(min_, &lo) && scalarDoubleOf(max_, &hi)) return lo == hi;
    return min() == max();
}

void ScaleRange::set(double min, double max) {
    min_->realValue(min);
    max_->realValue(max);
}

void ScaleRange::bindRealPin(NPortDevice* owner, std::int16_t n, const char* tag, const char* message) {
    InputTerm* pin = owner->inputAt(n);
    pin->unlock();
    pin->tag(tag);
    pin->message(msgInternSelector(message)->id);
    pin->requireType(EVAL_REAL);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

// Older programs name the pins without the space.
bool ScaleRange::bindPin(NPortDevice* owner, const char* name, std::int16_t n) {
    // Either spelling gets the spaced tag, the one takeEnd searches for: a pin named "MinValue" is
    // tagged "Min Value".
    if (textIs(name, "Min Value") || textIs(name, "MinValue"))
        bindRealPin(owner, n, "Min Value", "setMinValue");
    else if (textIs(name, "Max Value") || textIs(name, "MaxValue"))
        bindRealPin(owner, n, "Max Value", "setMaxValue");
    else
        return false;
    return true;
}

bool ScaleRange::takeBound(NPortDevice* owner, const char* tag, const char* label, double* bound) const {
    InputTerm* pin = owner->inputTagged(tag);
    if (!pin) raiseNamed(owner, NamedError::terminalNotFound, label);
    Container* value = pin->signal();
    if (!value) return false;
    const double v = value->realValue();
    // False tells the caller there is nothing to store: no value, or one equal to the bound.
    // *bound is written last, so on a logarithmic scale with an end of 10, a value of -1 raises
    // 520 and the 10 stays.
    if (v == *bound) return false;
    if (logarithmic_ && v <= 0) owner->errorNumber(520);
    *bound = v;
    return true;
}

void ScaleRange::addPinNames(StrArray* names) {
    names->addStr("Max Value");
    names->addStr("Min Value");
}

void ScaleRange::takeEnd(NPortDevice* owner, bool maxEnd) {
    Real* end = maxEnd ? max_ : min_;
    // takeBound works on this local copy, so a missing pin, a refused value or an unchanged one
    // leaves before the Real is touched or a change is announced.
    double v = end->realValue();
    if (!takeBound(owner, maxEnd ? "Max Value" : "Min Value", maxEnd ? "max value" : "min value", &v)) return;
    end->realValue(v);
    end->changed();
    owner->changed(Change::range);
}

}  // namespace qel
