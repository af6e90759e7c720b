/*
 * Holds one value and delivers a copy of it on output 1, either at once or after the operator has
 * acted. The value can be replaced by reading, by the Default Value input, by Reset, or by an
 * initial value applied at prerun or on context entry, and each of these paths announces a value
 * change. When it waits for the operator, the object sleeps in executeWith() or blocks in
 * executeAsyncStart() until it is triggered. The value, the initial value and the step size are
 * saved as named entries that getComponentFrom() reads back.
 */
#include "kinds/constant.h"

#include <cstring>
#include <string>

#include "model/findengine.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/selector.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {

namespace {

const char* const defaultValueInput = "Default Value";

// Up to 3 the dimension count itself serves as the shape code; beyond that the general array shape
// stands in. So 2 gives 2, and 5 gives SHAPE_ARRAY.
std::int16_t shapeOfDims(std::int16_t dims) { return dims <= 3 ? dims : std::int16_t{SHAPE_ARRAY}; }

// The element count that decides whether the shape changed: 1 for a scalar.
std::int32_t elementsOf(const Container* value) { return value->isScalar() ? 1 : value->curNumElements(); }

}  // namespace

// The first four names are the messages configControlInputNamedAt() binds to control pins through
// selectorFor(), so the strings must agree in both places.
QEL_DEFINE_CLASS(Constant, "@CCCCCCCCdCC",
                 QEL_METHOD("setDefaultValue", &Constant::setDefaultValue),
                 QEL_METHOD("reset", &Constant::resetValue),
                 QEL_METHOD("enableEditing", &Constant::enableEditing),
                 QEL_METHOD("disableEditing", &Constant::disableEditing),
                 QEL_METHOD("autoTrigger", &Constant::autoTrigger));

Object* Constant::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    return this;
}

Object* Constant::free() {
    if (value_) value_ = static_cast<Container*>(value_->free());
    if (initValue_) initValue_ = static_cast<Container*>(initValue_->free());
    return NPortDevice::free();
}

// The size flag is listed under two names bound to the same accessors, the second one hidden, so
// either name reads and sets the same field.
PropertyList* Constant::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Constant>(list.get())
        .add<propBoolean, &Constant::waitForEvent, &Constant::waitForEvent, false>("waitForEvent", "Wait For Event")
        .add<propBoolean, &Constant::isAutoTrigger, &Constant::isAutoTrigger, false>("autoTrigger", "Auto execute")
        .add<propBoolean, &Constant::initializeAtPrerun, &Constant::initializeAtPrerun, false>(
            "initializeAtPrerun", "Initialize At Prerun")
        .add<propBoolean, &Constant::initializeAtActivate, &Constant::initializeAtActivate, false>(
            "initializeAtActivate", "Initialize at Activate")
        .add<propBoolean, &Constant::isSizeFixed, &Constant::isSizeFixed, false>("sizeFixed", "Constant size fixed")
        .add<propBoolean, &Constant::isSizeFixed, &Constant::isSizeFixed, false>("isSizeFixed", "Constant size fixed",
                                                                                PROP_HIDDEN)
        .add<propBoolean, &Constant::isPasswordMaskEnabled, &Constant::isPasswordMaskEnabled, false>(
            "secureInput", "Password masking")
        .add<propBoolean, &Constant::isIndexingEnabled, &Constant::isIndexingEnabled, true>("isIndexingEnabled",
                                                                                           "Indices Enabled");
    return list.release();
}

// The value's type decides the link only when the base class answers "dynamic"; any other answer,
// null included, passes through. An object without a value counts as EVAL_ANY and gets "Constant".
const char* Constant::helpLinkName() const {
    const char* name = NPortDevice::helpLinkName();
    if (!name || std::strcmp(name, "dynamic") != 0) return name;
    switch (value_ ? value_->evaltype() : std::int16_t{EVAL_ANY}) {
        case EVAL_TEXT: return "Text";
        case EVAL_ENUM: return "Enum";
        case EVAL_INT32: return "Integer";
        case EVAL_REAL: return "Real";
        case EVAL_COMPLEX: return "Complex";
        case EVAL_PCOMPLEX: return "Pcomplex";
        case EVAL_COORD: return "Coord";
        case EVAL_RECORD: return "RecConstant";
        default: return "Constant";
    }
}

// The value carries the object's name; dataContainer() restores that match when a new value comes
// in.
NPortDevice* Constant::name(const char* text) {
    if (value_) value_->name(text);
    return NPortDevice::name(text);
}

// The value

Constant* Constant::dataContainer(Container* value) {
    // The old value is freed on return, after value_ points to the new one and the change has been
    // announced, so nobody told of the change finds a freed value here.
    Owned<Container> old(value_);
    value_ = value;
    if (value_ && name()) value_->name(name());
    changed(Change::value);
    return this;
}

// Passing the value already held keeps it alive. Passing null frees it and leaves none.
Constant* Constant::initialValue(Container* value) {
    if (initValue_ && initValue_ != value) initValue_->free();
    initValue_ = value;
    return this;
}

std::int32_t Constant::capacity() const {
    if (!value_ || value_->isScalar()) return 1;
    return value_->curNumElements();
}

std::int16_t Constant::numDims() const { return value_ ? value_->numDims() : 0; }

// Gives the value n dimensions and size elements, and brings the output's container into the same
// form. For a scalar, n = 1 with size = 5 sets the dimension and then 5 elements; a second call
// with size = 8 changes just the count. With n = 0 the size is ignored.
Constant* Constant::changeNumDimsToNewSize(std::int16_t n, std::int32_t size) {
    if (!value_) return this;
    auto reshape = [&](Container* c) {
        if (n != c->numDims()) {
            c->numDims(n);
            if (n > 0) c->curNumElements(size);
        } else if (n > 0 && size != c->curNumElements()) {
            c->curNumElements(size);
        }
    };
    // Worked out before reshape() runs, because afterwards the two counts would agree.
    const bool dimsChange = n != value_->numDims();
    reshape(value_);
    // A new number of dimensions discards the context's compiled form; a new size alone does not.
    if (dimsChange && isCompilerEnabled() && context()) context()->uncompile();
    // A shared signal is left as it is, since others hold it too.
    if (OutputTerm* out = outputAt(1); out && out->signal() && !out->isShared()) reshape(out->signal());
    return this;
}

// Settings

Constant* Constant::waitForEvent(bool flag) {
    waitForInput_ = flag;
    return this;
}

Constant* Constant::isAutoTrigger(bool flag) {
    autoExecute_ = flag;
    return this;
}

Constant* Constant::initializeAtPrerun(bool flag) {
    initAtPrerun_ = flag;
    return this;
}

Constant* Constant::initializeAtActivate(bool flag) {
    initAtActivate_ = flag;
    return this;
}

Constant* Constant::isSizeFixed(bool flag) {
    sizeFixed_ = flag;
    return this;
}

Constant* Constant::isPasswordMaskEnabled(bool flag) {
    passwordMask_ = flag;
    return this;
}

Constant* Constant::isIndexingEnabled(bool flag) {
    indicesEnabled_ = flag;
    return this;
}

// A negative step is stored as 0: -0.5 becomes 0, while 0.25 is kept.
Constant* Constant::detentSize(const double* size) {
    detentSize_ = *size < 0 ? 0 : *size;
    return this;
}

Constant* Constant::showSpinField(bool flag) {
    steppingEnabled_ = flag;
    return this;
}

// Control inputs

StrArray* Constant::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    for (const char* name : {defaultValueInput, "Reset", "Enable Editing", "Disable Editing"}) names->addStr(name);
    return names.release();
}

void Constant::configControlInputNamedAt(const char* name, std::int16_t n) {
    InputTerm* pin = inputAt(n);
    if (sc_strieq(name, defaultValueInput)) {
        // The lock is lifted just while type and shape are set. Without a value no type can be
        // required yet; awake() catches up once the value has been read.
        pin->lockConstraints(false);
        if (value_) {
            pin->requireType(value_->evaltype());
            pin->requireShape(defValueRequiresScalar() ? SHAPE_SCALAR : SHAPE_ANY);
        }
        pin->lockConstraints(true);
        pin->message(selectorFor("setDefaultValue"));
    } else if (sc_strieq(name, "Reset")) {
        pin->message(selectorFor("reset"));
    } else if (sc_strieq(name, "Enable Editing") || sc_strieq(name, "Disable Editing")) {
        pin->lockConstraints(false);
        // The methods behind these two pins read no data, so a signal of any type will do.
        pin->requireType(EVAL_ANY);
        pin->message(selectorFor(sc_strieq(name, "Enable Editing") ? "enableEditing" : "disableEditing"));
    } else {
        NPortDevice::configControlInputNamedAt(name, n);
    }
}

Constant* Constant::setDefaultValue() {
    InputTerm* pin = controlInputNamed(defaultValueInput);
    if (!pin) raiseNamed(this, NamedError::terminalNotFound, "default value");
    Container* arriving = pin->signal();
    if (!arriving || !value_) return this;
    // Taken before the copy so that the result can be compared with it. If a scalar becomes an
    // array of 4, the dimensions go from 0 to 1 and the count from 1 to 4, and a configuration
    // change follows the value change.
    const std::int16_t dims = value_->numDims();
    const std::int32_t count = elementsOf(value_);
    // Both limits are checked before the value is touched: more than one dimension is error 412,
    // and an array where a scalar is required is error 410.
    if (arriving->numDims() > 1) errorNumberWithStr(412, "for 'Default Value' input");
    if (defValueRequiresScalar() && arriving->numDims() > 0) errorNumberWithStr(410, "for 'Default Value' input");
    // An enumeration is set by the arriving value's text; other types take over the arriving
    // container's contents.
    if (value_->isEnum())
        value_->str(arriving->str());
    else
        value_->copyFrom(arriving);
    value_->changed(Change::value);
    if (value_->numDims() != dims || elementsOf(value_) != count) changed(Change::configuration);
    return this;
}

// Goes back to zeros and not to the initial value, which initializeValue() applies.
Constant* Constant::resetValue() {
    if (!value_) return this;
    value_->zeroDataBlock();
    value_->changed(Change::value);
    return this;
}

Constant* Constant::enableEditing() {
    editingEnabled_ = true;
    changedAt(Change::editingOn, 0);
    return this;
}

Constant* Constant::disableEditing() {
    editingEnabled_ = false;
    changedAt(Change::editingOff, 0);
    return this;
}

// The operator's edits

Constant* Constant::autoTrigger() {
    // Auto execute takes precedence over waiting. With neither set, an edit starts nothing.
    if (autoExecute_) {
        manualTrigger();
    } else if (waitForInput_) {
        // The value goes out before the thread is released, so that what runs next finds the new
        // one. The trigger is what isReady() and executeWith() look for in the sleeping mode.
        putValueOut();
        unblockAsync();
        trigger();
    }
    return this;
}

// An edit counts as a modification just where nothing else sets the value: no initialization at
// prerun or activation, and no Reset or Default Value pin.
Constant* Constant::setModifiedIfNotInitialized() {
    if (!initAtActivate_ && !initAtPrerun_ && !controlInputNamed("Reset") && !controlInputNamed(defaultValueInput))
        setModified();
    return this;
}

// Running

void Constant::initializeValue() {
    // Without a value there is nothing to initialize, and the request is ignored. A value without
    // an initial value raises error 402.
    if (!value_) return;
    if (!initValue_) errorNumberWithStrWithStr(402, "Init", value_->typeStr());
    value_->initWith(initValue_);
    value_->changed(Change::value);
}

NPortDevice* Constant::preRun() {
    NPortDevice::preRun();
    if (initAtPrerun_) initializeValue();
    return this;
}

// The base class's answer is kept and returned, so initializing the value has no influence on it.
bool Constant::contextEntry() {
    const bool answer = NPortDevice::contextEntry();
    if (initAtActivate_) initializeValue();
    return answer;
}

NPortDevice* Constant::deactivate() {
    asleep_ = false;
    return NPortDevice::deactivate();
}

// While the object is active and waits for the operator, a trigger counts once it is asleep.
// executeWith() sets asleep_; execute() and deactivate() clear it.
bool Constant::isReady() {
    if (waitForInput_ && isActive()) return asleep_ && triggered();
    return NPortDevice::isReady();
}

void Constant::putValueOut() {
    if (!value_) raiseNamed(this, NamedError::constantHasNoValue);
    OutputTerm* out = outputAt(1);
    if (!out) return;
    Container* held = out->signal();
    // The output's container is refilled when nobody shares it and its class matches. Otherwise a
    // new copy replaces it, so those who share the old container keep the earlier value. Either
    // way value_ itself stays with this object.
    if (held && !out->isShared() && held->class_() == value_->class_())
        held->copyFrom(value_);
    else
        out->replaceSignal(static_cast<Container*>(value_->copy()));
}

void Constant::execute() {
    asleep_ = false;
    putValueOut();
    changed(Change::waitEnds);
}

ControlCode Constant::executeWith(InterpThread* thread) {
    if (!waitForInput_ || triggered()) return NPortDevice::executeWith(thread);
    // asleep_ still tells whether an earlier visit announced the wait, so it is tested before it
    // is set below.
    if (!asleep_) changed(Change::waitBegins);
    this->thread(thread);
    activate();
    asleep_ = true;
    return ControlCode::Asleep;
}

int Constant::executeAsyncStart() {
    changed(Change::waitBegins);
    // A trigger already set lets the object finish at once. Otherwise the thread stays blocked
    // until autoTrigger(), which puts the value out itself before unblocking.
    if (!triggered()) return asyncBlocked;
    putValueOut();
    return asyncDone;
}

void Constant::executeAsyncStop() {
    terminate();
    changed(Change::waitEnds);
}

NPortDevice* Constant::inferTypes() {
    if (OutputTerm* out = outputAt(1); out && out->isDataPin()) {
        // A Default Value pin can change the value's shape during a run, so an object of exactly
        // this class promises nothing about its output. Derived classes with such a pin still
        // report the type and shape of their value.
        if ((controlInputNamed(defaultValueInput) && class_() == Constant::classRecord()) || !value_)
            out->inferredType(InferredType::newAnyAny());
        else
            out->inferredType(InferredType::newTypeShape(value_->evaltype(), shapeOfDims(value_->numDims())));
    }
    return NPortDevice::inferTypes();
}

// Saving and reading

void Constant::saveContainerToLevel(const char* key, Container* value, Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    // The type name follows the key because readContainer() takes it as the first word, to choose
    // the container's class before reading the contents.
    writer->atPutName(at, key)->putValue(value->typeStr())->newLine();
    value->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

void Constant::saveImplementationToLevel(Stream* writer, int level) {
    if (value_) saveContainerToLevel("value", value_, writer, level);
    if (initValue_) saveContainerToLevel("initValue", initValue_, writer, level);
    // The entry is written just while stepping is on, and reading it turns stepping on, so its
    // presence carries the flag.
    if (steppingEnabled_) writer->atPutName(static_cast<std::int16_t>(level), "detent")->putReal(detentSize_)->closeBlock();
}

Container* Constant::readContainer(Stream* reader) {
    const std::string word = reader->nextArg();
    return containerOfTypeFrom(word.c_str(), reader);
}

Container* Constant::containerOfTypeFrom(const char* word, Stream* reader) {
    Container* made = nullptr;
    // The guard catches the escape of an unknown type name. made then stays null, the error is
    // cleared, and the caller gets null with a caution instead of a failed read.
    escGuard([&] { made = Container::ofTypeStr(word); }, [](int) {});
    if (!made) {
        errClearOnlyInfo();
        cautionWithStr("unknown datatype %s", word);
        return nullptr;
    }
    Owned<Container> value(made);
    value->getFrom(reader);
    return value.release();
}

void Constant::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "value") == 0) {
        // When the type is unknown the present value stays in place. The initial value below is
        // freed first, so a failed read leaves none.
        if (Container* value = readContainer(reader)) dataContainer(value);
    } else if (std::strcmp(name, "initValue") == 0) {
        initialValue(nullptr);
        initialValue(readContainer(reader));
    } else if (std::strcmp(name, "detent") == 0) {
        detentSize_ = reader->nextReal();
        steppingEnabled_ = true;
    } else {
        NPortDevice::getComponentFrom(name, reader);
    }
}

Object* Constant::awake() {
    // The pin was bound before the value was read: it learns the value's type now, so
    // what arrives is converted to it.
    if (InputTerm* pin = controlInputNamed(defaultValueInput)) {
        pin->lockConstraints(false);
        if (value_) pin->requireType(value_->evaltype());
        if (!defValueRequiresScalar()) pin->requireShape(SHAPE_ANY);
        pin->lockConstraints(true);
    }
    return NPortDevice::awake();
}

void Constant::findUsing(FindEngine* finder) {
    // The search runs over the value's data as it would be written out, so text inside the value
    // is found without a separate rule for each type.
    if (Container* value = dataContainer())
        finder->searchWritten([value](Stream* out) { value->saveDataToLevel(out, 1); });
}

}  // namespace qel
