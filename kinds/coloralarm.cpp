/*
 * Sorts a number into one of three bands and keeps a text for each. A text comes in through its
 * property or through a control input: configuring the input stores an action on the pin, and that
 * action ends in takeText, which finds the pin by its tag and copies the text. The Band values
 * index both texts_ and the pin table, so their order must stay the same.
 */
#include "kinds/coloralarm.h"

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(ColorAlarm, nullptr, QEL_METHOD("setHiText", &ColorAlarm::setHiText),
                 QEL_METHOD("setMidText", &ColorAlarm::setMidText),
                 QEL_METHOD("setLowText", &ColorAlarm::setLowText));

namespace {

// Each band's text pin: its name (also its tag) and its action.
struct TextPin {
    const char* name;
    // Has to match a name registered with QEL_METHOD above, since it is interned as the pin's
    // message.
    const char* action;
};
// Tested low first, as bands are numbered.
constexpr TextPin textPins[3] = {
    {"Low Text", "setLowText"},
    {"Mid Text", "setMidText"},
    {"High Text", "setHiText"},
};

}  // namespace

PropertyList* ColorAlarm::createPropertyList() {
    Owned<PropertyList> list(Indicator::createPropertyList());
    TypedProps<ColorAlarm>(list.get())
        .add<propText, &ColorAlarm::hiTextStr, &ColorAlarm::hiTextStr>("hilabel", "High Text")
        .add<propText, &ColorAlarm::midTextStr, &ColorAlarm::midTextStr>("midlabel", "Mid Text")
        .add<propText, &ColorAlarm::lowTextStr, &ColorAlarm::lowTextStr>("lowlabel", "Low Text");
    return list.release();
}

ColorAlarm* ColorAlarm::text(Band b, const char* s) {
    // Null is stored as an empty text.
    texts_[b] = s ? s : "";
    return this;
}

const char* ColorAlarm::textPinName(Band b) { return textPins[b].name; }

ColorAlarm::Band ColorAlarm::bandBetween(double v, double lowLimit, double highLimit) {
    // The high limit is tested first and the negated test lets NaN through. With limits 3 and 7, 7
    // is high, 3 is mid and 2.9 is low; were the limits swapped, 5 would be high.
    if (!(v < highLimit)) return high;
    return v >= lowLimit ? mid : low;
}

StrArray* ColorAlarm::controlInputNames() const {
    Owned<StrArray> names(Indicator::controlInputNames());
    names->addStr("High Text");
    names->addStr("Mid Text");
    names->addStr("Low Text");
    return names.release();
}

void ColorAlarm::configControlInputNamedAt(const char* name, std::int16_t n) {
    for (const TextPin& p : textPins) {
        // The name must match in case as well; null matches no band and goes on to the base class.
        if (!name || std::strcmp(name, p.name) != 0) continue;
        InputTerm* pin = inputAt(n);
        pin->unlock();
        // takeText looks the pin up by this tag, so it must be the table's name.
        pin->tag(p.name);
        pin->message(msgInternSelector(p.action)->id);
        pin->requireType(EVAL_TEXT);
        pin->requireShape(SHAPE_SCALAR);
        pin->lock();
        changed(Change::value);
        return;
    }
    Indicator::configControlInputNamedAt(name, n);
}

// A new text shows at the lamp's next drawing.
ColorAlarm* ColorAlarm::takeText(Band b) {
    const TextPin& p = textPins[b];
    InputTerm* pin = inputTagged(p.name);
    if (!pin) raiseNamed(this, NamedError::terminalNotFound, p.name);
    Container* value = pin->signal();
    // An empty pin, a value that is not a text, and a text equal to the present one all leave the
    // band as it is, without a change notice.
    if (!value) return this;
    const char* s = value->isCString() ? static_cast<CString*>(value)->str() : nullptr;
    if (!s || texts_[b] == s) return this;
    texts_[b] = s;
    changed(Change::range);
    return this;
}

}  // namespace qel
