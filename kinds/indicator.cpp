/*
 * Keeps the two limits that split an indicator's scale and lets control pins move them while the
 * program runs. Binding a limit's pin names one of the two registered setters, which reads the
 * pin, pulls the other limit along when they would cross, and reports a limits change. An empty
 * pin or an unchanged number leaves both limits alone. Running the object itself only takes in
 * data through the base display.
 */
#include "kinds/indicator.h"

#include <cstring>

#include "kinds/scalerange.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/textis.h"
#include "runtime/typedprops.h"
#include "values/container.h"

namespace qel {

// These strings must match the setter names given to bindRealPin in configControlInputNamedAt.
QEL_DEFINE_CLASS(Indicator, nullptr, QEL_METHOD("setlowSplit", &Indicator::setlowSplit),
                 QEL_METHOD("sethighSplit", &Indicator::sethighSplit));

namespace {

// The real on the pin tagged tag; false when the pin holds nothing.
bool pinReal(Indicator* owner, const char* tag, const char* label, double* v) {
    InputTerm* pin = owner->inputTagged(tag);
    // A missing pin raises an error, while a pin with no value just answers false and leaves *v
    // untouched.
    if (!pin) raiseNamed(owner, NamedError::terminalNotFound, label);
    Container* value = pin->signal();
    if (!value) return false;
    *v = value->realValue();
    return true;
}

}  // namespace

Object* Indicator::initialize() {
    AlphaNumeric::initialize();
    low_ = 0.33;
    high_ = 0.66;
    return this;
}

PropertyList* Indicator::createPropertyList() {
    Owned<PropertyList> list(AlphaNumeric::createPropertyList());
    TypedProps<Indicator>(list.get())
        .real<&Indicator::lowSplit, &Indicator::lowSplit>("split", "Low Limit")
        .real<&Indicator::highSplit, &Indicator::highSplit>("split2", "High Limit");
    return list.release();
}

Indicator* Indicator::lowSplitValue(double v) {
    low_ = v;
    return this;
}

Indicator* Indicator::highSplitValue(double v) {
    high_ = v;
    return this;
}

StrArray* Indicator::controlInputNames() const {
    Owned<StrArray> names(AlphaNumeric::controlInputNames());
    names->addStr("High Limit");
    names->addStr("Low Limit");
    return names.release();
}

// Names other than the two limits go to the base class and return there, so the value change below
// is reported only for a limit pin.
void Indicator::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (textIs(name, "Low Limit"))
        ScaleRange::bindRealPin(this, n, "Low Limit", "setlowSplit");
    else if (textIs(name, "High Limit"))
        ScaleRange::bindRealPin(this, n, "High Limit", "sethighSplit");
    else
        return AlphaNumeric::configControlInputNamedAt(name, n);
    changed(Change::value);
}

// With limits 0.33 and 0.66, a pin value of 0.8 first lifts high to 0.8 and then sets low to 0.8,
// so low <= high holds before dependents hear of the change.
Indicator* Indicator::setlowSplit() {
    double x = 0;
    if (!pinReal(this, "Low Limit", "the Low Limit", &x) || x == low_) return this;
    if (high_ < x) high_ = x;
    low_ = x;
    changed(Change::limits);
    return this;
}

// The mirror case: with 0.33 and 0.66, a pin value of 0.2 brings low down to 0.2 as well.
Indicator* Indicator::sethighSplit() {
    double x = 0;
    if (!pinReal(this, "High Limit", "the High Limit", &x) || x == high_) return this;
    if (low_ > x) low_ = x;
    high_ = x;
    changed(Change::limits);
    return this;
}

void Indicator::execute() { takeData(true); }

void Indicator::getComponentFrom(const char* name, Stream* reader) {
    if (!textIs(name, "indicatortype")) return AlphaNumeric::getComponentFrom(name, reader);
    // The argument is consumed so that the reader moves past it.
    reader->nextArg();
}

}  // namespace qel
