/*
 * Keeps the two limits, the logarithmic flag and the detent switch of a Constant that holds a
 * number, and fills them from properties, a stored value block or control inputs. The limitInputs
 * table ties an input's tag to the method that its pin is set up to call. Each of those methods
 * reads through arriving, stores the number and announces a range change. The plain setters and
 * setRange store without a notice.
 */
#include "kinds/slider.h"

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(Slider, nullptr, QEL_METHOD("setMinValue", &Slider::setMinValue),
                 QEL_METHOD("setMaxValue", &Slider::setMaxValue), QEL_METHOD("setDetentValue", &Slider::setDetentValue));

namespace {

struct LimitInput {
    const char* tag;
    const char* message;
};
// The order here is the order in which controlInputNames adds the tags, after those of Constant.
// The message texts must stay spelled like the method names registered with the class above.
constexpr LimitInput limitInputs[] = {{"MaxValue", "setMaxValue"}, {"MinValue", "setMinValue"}, {"Detents", "setDetentValue"}};

}  // namespace

Object* Slider::initialize() {
    Constant::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    detentsEnabled_ = true;
    logarithmic_ = false;
    return this;
}

PropertyList* Slider::createPropertyList() {
    Owned<PropertyList> list(Constant::createPropertyList());
    TypedProps<Slider>(list.get()).realPair<&Slider::getRange, &Slider::setRange>("range", "Value Range");
    // The detent size lives in Constant, so this property goes through Constant's accessors, while
    // the limits are this class's own.
    TypedProps<Constant>(list.get()).real<&Constant::detentSize, &Constant::detentSize>("detents", "Detent Size");
    return list.release();
}

Slider* Slider::lowerLimit(double v) {
    lower_ = v;
    return this;
}

Slider* Slider::upperLimit(double v) {
    upper_ = v;
    return this;
}

void Slider::getRange(double* lo, double* hi) const {
    *lo = lower_;
    *hi = upper_;
}

Slider* Slider::setRange(const double* lo, const double* hi) {
    lower_ = *lo;
    upper_ = *hi;
    return this;
}

Slider* Slider::isLogarithmic(bool flag) {
    logarithmic_ = flag;
    return this;
}

Slider* Slider::enableDetent() {
    detentsEnabled_ = true;
    return this;
}

Slider* Slider::disableDetent() {
    detentsEnabled_ = false;
    return this;
}

StrArray* Slider::controlInputNames() const {
    Owned<StrArray> names(Constant::controlInputNames());
    for (const LimitInput& input : limitInputs) names->addStr(input.tag);
    return names.release();
}

void Slider::configControlInputNamedAt(const char* name, std::int16_t n) {
    for (const LimitInput& input : limitInputs) {
        if (!sc_strieq(name, input.tag)) continue;
        InputTerm* pin = inputAt(n);
        pin->lockConstraints(false);
        // The pin takes the table's spelling, because arriving later looks it up by exactly that
        // tag.
        pin->tag(input.tag);
        pin->message(selectorFor(input.message));
        // Type and shape are demanded only once a data container exists; before that the pin
        // accepts what it did.
        if (dataContainer()) {
            pin->requireType(EVAL_REAL);
            pin->requireShape(SHAPE_SCALAR);
        }
        pin->lockConstraints(true);
        changed(Change::value);
        return;
    }
    Constant::configControlInputNamedAt(name, n);
}

// A missing pin is an error that names label; a pin without a signal only returns false and leaves
// v untouched, so the caller keeps its old limit.
bool Slider::arriving(const char* tag, const char* label, double* v) {
    InputTerm* pin = inputTagged(tag);
    if (!pin) raiseNamed(this, NamedError::terminalNotFound, label);
    Container* value = pin->signal();
    if (!value) return false;
    *v = value->realValue();
    // On a logarithmic scale 0 and -5 are reported as error 520, while 0.5 passes.
    if (logarithmic_ && *v <= 0) errorNumber(520);
    return true;
}

Slider* Slider::setMinValue() {
    if (double v = 0; arriving("MinValue", "min value", &v)) {
        lower_ = v;
        changed(Change::range);
    }
    return this;
}

Slider* Slider::setMaxValue() {
    if (double v = 0; arriving("MaxValue", "max value", &v)) {
        upper_ = v;
        changed(Change::range);
    }
    return this;
}

Slider* Slider::setDetentValue() {
    if (double v = 0; arriving("Detents", "detent", &v)) {
        // The cast picks the overload that takes a pointer to const; a plain &v would be a
        // double*.
        detentSize(static_cast<const double*>(&v));
        changed(Change::range);
    }
    return this;
}

void Slider::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "value") == 0) {
        const std::string word = reader->nextArg();
        Container* made = nullptr;
        // The guard swallows an escape from an unknown type word, so made stays null and one
        // caution serves both kinds of failure. The present container and limits are then left as
        // they were.
        escGuard([&] { made = Container::ofTypeStr(word.c_str()); }, [](int) {});
        if (!made) {
            errClearOnlyInfo();
            return cautionWithStr("unknown datatype %s", word.c_str());
        }
        Owned<Container> value(made);
        while (const char* key = reader->nextKey()) {
            if (std::strcmp(key, "values") == 0) {
                // Skips the word before the numbers: (values range 0 10) gives a lower limit of 0
                // and an upper one of 10.
                reader->nextArg();
                lower_ = reader->nextReal();
                upper_ = reader->nextReal();
            } else {
                value->getFrom(key, reader);
            }
            reader->findClosure();
        }
        // The new container is installed only after its whole block has been read.
        dataContainer(value.release());
    } else if (std::strcmp(name, "detents") == 0) {
        const double d = reader->nextReal();
        detentSize(&d);
    } else {
        Constant::getComponentFrom(name, reader);
    }
}

}  // namespace qel
