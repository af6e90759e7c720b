/*
 * Adds a value range to the indicator it derives from. The range object does the work for the
 * property, the control inputs and the two methods callable by name, while the inherited code
 * handles the rest. The range is checked at each execution, after the inherited step.
 */
#include "kinds/thermometer.h"

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"

namespace qel {

QEL_DEFINE_CLASS(Thermometer, nullptr, QEL_METHOD("setMaxValue", &Thermometer::setMaxValue),
                 QEL_METHOD("setMinValue", &Thermometer::setMinValue));

Object* Thermometer::initialize() {
    Indicator::initialize();
    range_.set(0, 100);
    lowSplitValue(36.0);
    highSplitValue(72.0);
    return this;
}

PropertyList* Thermometer::createPropertyList() {
    Owned<PropertyList> list(Indicator::createPropertyList());
    TypedProps<Thermometer>(list.get()).realPair<&Thermometer::getRange, &Thermometer::setRange>("range", "Value Range");
    return list.release();
}

void Thermometer::getRange(double* min, double* max) const {
    *min = range_.min();
    *max = range_.max();
}

Thermometer* Thermometer::setRange(const double* min, const double* max) {
    range_.set(*min, *max);
    return this;
}

Thermometer* Thermometer::isLogarithmic(bool flag) {
    range_.isLogarithmic(flag);
    return this;
}

StrArray* Thermometer::controlInputNames() const {
    Owned<StrArray> names(Indicator::controlInputNames());
    ScaleRange::addPinNames(names.get());
    return names.release();
}

void Thermometer::configControlInputNamedAt(const char* name, std::int16_t n) {
    // The range gets first claim on the name; a name it does not bind goes to the inherited
    // handling, without the change notice sent below.
    if (!ScaleRange::bindPin(this, name, n)) return Indicator::configControlInputNamedAt(name, n);
    changed(Change::value);
}

Thermometer* Thermometer::setMaxValue() {
    range_.takeEnd(this, true);
    return this;
}

Thermometer* Thermometer::setMinValue() {
    range_.takeEnd(this, false);
    return this;
}

void Thermometer::execute() {
    Indicator::execute();
    // Written as a negation so that equal ends (5 and 5) raise 330, and so does an end that is not
    // a number, since any comparison with it is false.
    if (!(range_.max() > range_.min())) errorNumber(330);
}

}  // namespace qel
