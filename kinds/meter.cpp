/*
 * Manages the limits a meter is drawn with: a main range and three sub-ranges, each with a flag
 * for being shown. Limits arrive by two routes into the same fields. Properties go through
 * setRange() and setSub(), while a control pin is bound by configControlInputNamedAt() to an
 * action such as setRedMin(), which takes the bound from that pin. The actions are looked up by
 * name, so the strings in boundPins and in the class record have to agree. A run tests the main
 * range before it takes the data.
 */
#include "kinds/meter.h"

#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/textis.h"
#include "runtime/typedprops.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(Meter, nullptr, QEL_METHOD("setMaxValue", &Meter::setMaxValue),
                 QEL_METHOD("setMinValue", &Meter::setMinValue),
                 QEL_METHOD("setRedMin", &Meter::setRedMin),
                 QEL_METHOD("setRedMax", &Meter::setRedMax),
                 QEL_METHOD("setYellowMin", &Meter::setYellowMin),
                 QEL_METHOD("setYellowMax", &Meter::setYellowMax),
                 QEL_METHOD("setGreenMin", &Meter::setGreenMin),
                 QEL_METHOD("setGreenMax", &Meter::setGreenMax));

namespace {

// Each sub-range bound's pin: its name (also its tag), its action and what the error
// calls it when the tagged pin is gone.
struct BoundPin {
    const char* name;
    const char* action;
    const char* label;
};
// Minimum before maximum, sub-range by sub-range: setSubBound() computes its place in this table,
// so the order must hold.
constexpr BoundPin boundPins[Meter::subRanges * 2] = {
    {"Range 1 Min", "setRedMin", "the Red Min"},
    {"Range 1 Max", "setRedMax", "the Red Max"},
    {"Range 2 Min", "setYellowMin", "the Yellow Min"},
    {"Range 2 Max", "setYellowMax", "the Yellow Max"},
    {"Range 3 Min", "setGreenMin", "the Green Min"},
    {"Range 3 Max", "setGreenMax", "the Green Max"},
};

// A new meter's sub-ranges, before the menu's template shows them.
constexpr double initialBounds[Meter::subRanges][2] = {{-1.0, 1.0}, {-0.8, 0.8}, {-0.5, 0.5}};

}  // namespace

Object* Meter::initialize() {
    AlphaNumeric::initialize();
    range_.set(0, 1);
    // The sub-ranges start with bounds but with their flag off.
    for (int k = 0; k < subRanges; ++k) sub_[std::size_t(k)] = {false, initialBounds[k][0], initialBounds[k][1]};
    return this;
}

template <int K>
void Meter::getSub(double* min, double* max) const {
    *min = sub_[K].min;
    *max = sub_[K].max;
}

// Goes through setSubRange(), so setting the property also shows the sub-range.
template <int K>
Meter* Meter::setSub(const double* min, const double* max) {
    return setSubRange(K, *min, *max);
}

PropertyList* Meter::createPropertyList() {
    Owned<PropertyList> list(AlphaNumeric::createPropertyList());
    TypedProps<Meter>(list.get())
        .realPair<&Meter::getRange, &Meter::setRange>("range", "Value Range")
        .realPairWhen<&Meter::getSub<0>, &Meter::setSub<0>, &Meter::subShown<0>>("redRange", "Meter Range 1")
        .realPairWhen<&Meter::getSub<1>, &Meter::setSub<1>, &Meter::subShown<1>>("yellowRange", "Meter Range 2")
        .realPairWhen<&Meter::getSub<2>, &Meter::setSub<2>, &Meter::subShown<2>>("greenRange", "Meter Range 3");
    return list.release();
}

void Meter::getRange(double* min, double* max) const {
    *min = range_.min();
    *max = range_.max();
}

Meter* Meter::setRange(const double* min, const double* max) {
    range_.set(*min, *max);
    return this;
}

Meter* Meter::setSubRange(int k, double min, double max) {
    // The first field is the shown flag, which setting the pair turns on.
    sub_[std::size_t(k)] = {true, min, max};
    return this;
}

Meter* Meter::isLogarithmic(bool flag) {
    range_.isLogarithmic(flag);
    return this;
}

StrArray* Meter::controlInputNames() const {
    Owned<StrArray> names(AlphaNumeric::controlInputNames());
    ScaleRange::addPinNames(names.get());
    for (const BoundPin& p : boundPins) names->addStr(p.name);
    return names.release();
}

// The scale's own pins are tried first, then the six bounds, then the base class. A name that none
// of the first two know is left entirely to the base class, without the notice below.
void Meter::configControlInputNamedAt(const char* name, std::int16_t n) {
    bool bound = ScaleRange::bindPin(this, name, n);
    for (const BoundPin& p : boundPins)
        if (!bound && textIs(name, p.name)) {
            // The name serves as the pin's tag too, and setSubBound() later passes the same name
            // to find the pin.
            ScaleRange::bindRealPin(this, n, p.name, p.action);
            bound = true;
        }
    if (!bound) return AlphaNumeric::configControlInputNamedAt(name, n);
    changed(Change::value);
}

// The flag picks the end of the main range: true for the maximum here, false for the minimum in
// setMinValue().
Meter* Meter::setMaxValue() {
    range_.takeEnd(this, true);
    return this;
}

Meter* Meter::setMinValue() {
    range_.takeEnd(this, false);
    return this;
}

// A bound set through a pin does not show its sub-range.
template <int K, bool Max>
Meter* Meter::setSubBound() {
    // The maximum of the second sub-range is entry 1 * 2 + 1 = 3, "Range 2 Max".
    const BoundPin& p = boundPins[K * 2 + (Max ? 1 : 0)];
    double* bound = Max ? &sub_[K].max : &sub_[K].min;
    // The views are told only when takeBound() answers true.
    if (range_.takeBound(this, p.name, p.label, bound)) changed(Change::limits);
    return this;
}

// These six fix the template arguments, so that the class record has an ordinary method to
// register under each action name.
Meter* Meter::setRedMin() { return setSubBound<0, false>(); }
Meter* Meter::setRedMax() { return setSubBound<0, true>(); }
Meter* Meter::setYellowMin() { return setSubBound<1, false>(); }
Meter* Meter::setYellowMax() { return setSubBound<1, true>(); }
Meter* Meter::setGreenMin() { return setSubBound<2, false>(); }
Meter* Meter::setGreenMax() { return setSubBound<2, true>(); }

void Meter::execute() {
    // Tested on each run, because a pin can move either end of the range between runs.
    if (range_.isEmpty()) errorNumber(330);
    takeData(true);
}

// The menu's template gives the ranges in the implementation block.
void Meter::getComponentFrom(const char* name, Stream* reader) {
    // The word after this name is read and dropped, so the entry is consumed here and does not
    // reach the base class.
    if (textIs(name, "indicatortype")) {
        reader->nextArg();
        return;
    }
    AlphaNumeric::getComponentFrom(name, reader);
}

}  // namespace qel
