/*
 * Connects a program object's pins to the components of an instrument driver and runs the exchange
 * between them. Binding comes first: driver(d) registers the object with the driver and the
 * IODevCreat manager, and the pin methods then look components up in the driver's image by a pin's
 * tag, or by its name while it has no tag. preRun checks the device and the pins; execute prepares
 * the driver, writes the inputs, reads the outputs and stores the state, in that order. A saved
 * object is bound in getComponentFrom, and awake then checks its pins against the driver. The
 * caution list and two text buffers are static, so all objects share them.
 */
#include "kinds/idnport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "instio/cidformat.h"
#include "instio/driver.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "kinds/livemodetitle.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/inferredtype.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// configControlInputNamedAt hands these same names to selectorFor, so a renamed handler has to
// change in both places.
QEL_DEFINE_CLASS(IdNPort, nullptr, QEL_METHOD("addressPinPing", &IdNPort::addressPinPing),
                 QEL_METHOD("timeoutPinPing", &IdNPort::timeoutPinPing), QEL_METHOD("resetComp", &IdNPort::resetComp));

namespace comp = cid::component;

namespace {

constexpr const char* initializePin = "Initialize";
constexpr const char* resetPin = "Reset";

struct KindName {
    std::uint8_t kind;
    const char* name;
};
// Each kind's name first, then the names older programs saved.
constexpr KindName kindNames[] = {
    {cid::kDiscrete, "Enum"},    {cid::kInteger, "Int16"},          {cid::kContinuous, "Real"},
    {cid::kString, "Text"},      {cid::kIntArray, "Int16 Array"},   {cid::kRealArray, "Real Array"},
    {cid::kInteger, "Int"},      {cid::kString, "String"},          {cid::kIntArray, "Int Array"},
};

// The longest text a read gives back, with room for its NUL.
constexpr std::size_t textValueBufferSize = 32001;

// The cautions of the object being read.
std::vector<std::string> readCautions;

// Undoes offeredName: "GAIN (Real) " gives "GAIN". Text without a space comes back whole, because
// substr accepts npos as its length, and null gives an empty string.
std::string firstWord(const char* text) {
    const std::string s = text ? text : "";
    return s.substr(0, s.find(' '));
}

}  // namespace

// The first match wins, so the table's order matters: kInteger gives "Int16", never the later
// "Int".
const char* IdNPort::compTypeStr(std::uint8_t kind) {
    for (const KindName& k : kindNames)
        if (k.kind == kind) return k.name;
    return nullptr;
}

// Searches the whole table, so "Int16" and "Int" both give kInteger. The name goes straight to
// strcmp and must not be null.
std::uint8_t IdNPort::compTypeNamed(const char* name) {
    for (const KindName& k : kindNames)
        if (std::strcmp(k.name, name) == 0) return k.kind;
    return 0;
}

Object* IdNPort::free() {
    // Unbinding takes this object off the driver's states and the manager's dependents before it
    // is destroyed; otherwise both would keep a pointer to it.
    driver(nullptr);
    return super::free();
}

IdNPort* IdNPort::driver(Driver* d) {
    // Binding the same driver again changes nothing, so the object is not registered twice and the
    // initial values are not put back.
    if (d == driver_) return this;
    if (Driver* old = driver_) {
        driver_ = nullptr;
        old->removeState(this);
        IODevCreat::manager()->removeDependent(this);
    }
    if (!d) return this;
    // Asked before addState, which would make the count nonzero.
    const bool first = d->numStates() == 0;
    driver_ = d;
    // The cast gives null for an object that is not a DriverViews; such an object is registered as
    // a state without views.
    d->addState(this, dynamic_cast<DriverViews*>(this));
    IODevCreat::manager()->addDependent(this);
    // Only the first object does this, since a later one would overwrite component values that the
    // objects already bound share with it.
    if (first && isComponentDriver()) d->interpreter().pokeInitial();
    return this;
}

void IdNPort::setCurrent() {
    if (driver_) driver_->currentVector(nullptr);
}

void IdNPort::setName() {
    if (!driver_) return;
    name(driver_->ioDevice()->fullName().c_str());
    changed(Change::title);
}

NPortDevice* IdNPort::name(const char* title) {
    std::string shown;
    // A title that needs no live mode form goes to the base class unchanged, and then no title
    // change is announced here.
    if (!titleForLiveMode(driver_ ? driver_->lookUpDevice() : nullptr, title, shown)) return super::name(title);
    super::name(shown.c_str());
    changed(Change::title);
    return this;
}

void IdNPort::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // The device is looked up only for a value change sent by the manager while a driver is bound.
    // Any other notice leaves it null and goes straight to the base class.
    const IODevice* device = driver_ && sender == IODevCreat::manager() && change == Change::value
                                 ? driver_->lookUpDevice()
                                 : nullptr;
    if (device) {
        driver_->copyConfigInfo();
        // Setting the title again runs it through titleForLiveMode. A copy is passed so that the
        // argument does not depend on the text being replaced.
        if (device->updateLiveModeName(name()) != name()) name(std::string(name()).c_str());
    }
    super::updateBecauseChangedAt(sender, change, index);
}

void IdNPort::prepareRun() {
    // Uses driver_ unchecked; execute has already refused to run without one.
    driver_->currentVector(nullptr);
    driver_->doResetIfNeeded();
}

void IdNPort::runEnded() { changed(Change::value); }

const char* IdNPort::strValueAtOrd(int ord) const {
    static std::vector<char> buffer;
    if (buffer.empty()) buffer.resize(textValueBufferSize);
    const std::string text = driver_->interpreter().text(ord);
    // One byte is kept for the NUL: a text of 40000 characters gives n = 32000, and the NUL goes
    // to buffer[32000], the last element.
    const std::size_t n = std::min(text.size(), textValueBufferSize - 1);
    std::memcpy(buffer.data(), text.data(), n);
    buffer[n] = 0;
    return buffer.data();
}

IODevice* IdNPort::ioDevice() const { return driver_ ? driver_->ioDevice() : nullptr; }

const char* IdNPort::helpLinkName() const {
    // Static so that the returned pointer outlives the call; the next call that has a driver
    // overwrites it.
    static std::string link;
    if (!driver_) return super::helpLinkName();
    std::string file = driver_->idFileName();
    // With no slash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole name.
    // "ids/scope.id" becomes "scope.id" here and "scope.ih" below.
    file = file.substr(file.rfind('/') + 1);
    link = file.substr(0, file.rfind('.')) + ".ih";
    return link.c_str();
}

// Pins.

int IdNPort::findComponentOf(const Terminal* pin) const {
    const char* name = pin->tag() ? pin->tag() : pin->name();
    // 0 stands for three cases alike: no driver, a pin with neither tag nor name, and a component
    // the driver lacks.
    return driver_ && name ? driver_->image().findComponent(tagComponent(name)) : 0;
}

namespace {

// Whether a data pin among the first `count` of a side stands for the component.
template <class Pin>
bool hasPinFor(const std::string& component, Pin* (NPortDevice::*at)(std::int16_t) const, const NPortDevice* d,
               std::int16_t count) {
    // Pins count from 1 and `count` is included, so a count of 0 looks at none. The member pointer
    // lets one loop serve inputs and outputs.
    for (std::int16_t n = 1; n <= count; ++n) {
        const Pin* pin = (d->*at)(n);
        if (!pin || !pin->isDataPin()) continue;
        const char* name = pin->tag() ? pin->tag() : pin->name();
        if (name && component == name) return true;
    }
    return false;
}

// The component's name must come first and be followed by a space, because firstWord cuts there
// when the text returns as a pin to add. An Enum with three value names reads "MODE (Enum, 0 to 2)
// ".
std::string offeredName(const IdNPort* o, const CidImage& img, int ord) {
    const std::uint8_t kind = img.componentType(ord);
    const char* type = o->compTypeStrOf(ord);
    std::string shown = img.componentName(ord) + " (" + (type ? type : "unknown");
    if (kind == cid::kDiscrete) shown += ", 0 to " + std::to_string(static_cast<int>(img.valueNames(ord).size()) - 1);
    return shown + ") ";
}

}  // namespace

StrArray* IdNPort::dataInputNames() const {
    Owned<StrArray> names(super::dataInputNames());
    if (!driver_) return names.release();
    CidImage& img = driver_->image();
    // The components behind the initialize, recall and store settings are never offered as inputs.
    // dataOutputNames does not leave them out.
    const int skipped[] = {img.setting(cid::header::kInitialize), img.setting(cid::header::kRecall),
                           img.setting(cid::header::kStore)};
    std::vector<std::string> offered;
    for (int ord : img.componentChain()) {
        const std::string name = img.componentName(ord);
        if (std::find(std::begin(skipped), std::end(skipped), ord) != std::end(skipped)) continue;
        const std::uint8_t* r = img.record(ord).data();
        // An input is offered only if the component is not hidden for input and has a set list or
        // at least one control.
        const bool settable =
            !(r[comp::kFlags] & cid::kHideIn) && (cidI16(r + comp::kSetList) != 0 || cidI16(r + comp::kFirstControl) != 0);
        if (settable && !hasPinFor(name, &NPortDevice::inputAt, this, numInputs())) offered.push_back(offeredName(this, img, ord));
    }
    // Sorted by name for the editor, in place of the order of the component chain.
    std::sort(offered.begin(), offered.end());
    for (const std::string& s : offered) names->addStr(s.c_str());
    return names.release();
}

StrArray* IdNPort::dataOutputNames() const {
    Owned<StrArray> names(super::dataOutputNames());
    if (!driver_) return names.release();
    CidImage& img = driver_->image();
    std::vector<std::string> offered;
    for (int ord : img.componentChain()) {
        const std::string name = img.componentName(ord);
        const std::uint8_t* r = img.record(ord).data();
        const bool readable =
            !(r[comp::kFlags] & cid::kHideOut) && (cidI16(r + comp::kGetList) != 0 || cidI16(r + comp::kFirstControl) != 0);
        // A row output's tag holds a prefix and a row byte besides the name, so it does not match
        // here: a waveform with only row outputs stays on offer.
        if (readable && !hasPinFor(name, &NPortDevice::outputAt, this, numOutputs())) offered.push_back(offeredName(this, img, ord));
    }
    std::sort(offered.begin(), offered.end());
    for (const std::string& s : offered) names->addStr(s.c_str());
    return names.release();
}

int IdNPort::componentOf(const Terminal* pin, const char* side) const {
    // Unlike findComponentOf this never gives 0: a missing component ends in the error below, and
    // there is no return after it.
    if (const int ord = findComponentOf(pin)) return ord;
    const char* name = pin->tag() ? pin->tag() : pin->name();
    errAddInfo("The .id or .cid file has changed such that this component no longer exists.");
    errAddInfo(std::strcmp(side, "input") == 0 ? "Please delete this input terminal." : "Please delete this output terminal.");
    errorNumberWithStrWithStrWithStr(405, "Component in the .id file ", (std::string("for ") + side + " ").c_str(),
                                     name ? name : "");
}

// The maxima leave room for every component still offered.
void IdNPort::setComponentMaxima() {
    Owned<StrArray> inputs(dataInputNames());
    Owned<StrArray> outputs(dataOutputNames());
    // With 2 data inputs present and 5 components still offered the maximum becomes 7. Both
    // numbers depend on the pins present, so this has to run again after a pin is added or
    // deleted.
    maxNumInputs(static_cast<std::int16_t>(numDataInputs() + inputs->size()));
    maxNumOutputs(static_cast<std::int16_t>(numDataOutputs() + outputs->size()));
}

// `before` limits the search to the pins ahead of the one being checked. A caller checking pin n
// passes n - 1, or the pin would clash with itself.
void IdNPort::checkPinFor(const std::string& component, std::int16_t before, bool input) const {
    const bool taken = input ? hasPinFor(component, &NPortDevice::inputAt, this, before)
                             : hasPinFor(component, &NPortDevice::outputAt, this, before);
    if (taken) {
        errAddInfo(input ? "Already have an input for this component" : "Already have an output for this component");
        errorNumberWithStrWithStr(315, component.c_str(), input ? "for input" : "for output");
    }
}

int IdNPort::componentForNewPin(const std::string& component, const std::string& tag, bool input) const {
    const int ord = driver_->image().findComponent(component);
    if (ord == 0) errorNumberWithStr(405, ("Component named '" + component + "'").c_str());
    // The tag is compared, not the component, so outputs for rows 1 and 2 of one waveform can
    // stand side by side while a second output for row 1 is refused.
    checkPinFor(tag, input ? numInputs() : numOutputs(), input);
    return ord;
}

InputTerm* IdNPort::addDataInputAt(const char* text, std::int16_t n) {
    if (!driver_) return super::addDataInputAt(text, n);
    const std::string component = firstWord(text);
    // Inputs have no rows, so the component's name serves as the tag too.
    const int ord = componentForNewPin(component, component, true);
    // A trace of a type no input takes is refused before the pin is added.
    if (!isScalarKind(driver_->image().componentType(ord))) checkedTraceType(ord);
    InputTerm* pin = super::addDataInputAt(component.c_str(), n);
    addInputOrd(ord, pin);
    setComponentMaxima();
    return pin;
}

OutputTerm* IdNPort::addDataOutputAt(const char* text, std::int16_t n) {
    if (!driver_) return super::addDataOutputAt(text, n);
    // A row name holds no space; its row byte and the component's name follow the prefix.
    const int row = rowOfTag(text);
    // A row name is kept whole as the tag, since the prefix and row byte in it are what later tell
    // copyDataOut which row to read.
    const std::string tag = row != 0 ? std::string(text) : firstWord(text);
    const std::string component = tagComponent(tag.c_str());
    const int ord = componentForNewPin(component, tag, false);
    // Made before the pin is added and held by Owned until the pin takes it over as its signal.
    Owned<Container> value(newOutputContainerFor(ord));
    char shown[300];
    // Row 2 of WFM is shown as "WFM (2)". At most 250 characters of name plus the row number fit
    // well within the 300 bytes.
    std::snprintf(shown, sizeof shown, "%.250s (%d)", component.c_str(), row);
    OutputTerm* pin = super::addDataOutputAt(row != 0 ? shown : component.c_str(), n);
    pin->tag(tag.c_str());
    pin->signal(value.release());
    setComponentMaxima();
    return pin;
}

// Run by preRun, so a pin that awake only cautioned about stops the program here with an error.
void IdNPort::dataPinsFollowComponents() {
    if (!driver_) raiseNamed(this, NamedError::ioDeviceNameMissing, name());
    CidImage& img = driver_->image();
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        InputTerm* pin = inputAt(n);
        if (!pin->isDataPin()) continue;
        const int ord = componentOf(pin, "input");
        checkPinFor(img.componentName(ord), static_cast<std::int16_t>(n - 1), true);
        // Pins made by addDataInputAt already have their type. This catches inputs without a tag,
        // or still accepting any type, as one read from a file may be.
        if (!pin->tag() || pin->requiredType() == EVAL_ANY) addInputOrd(ord, pin);
    }
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutputTerm* pin = outputAt(n);
        if (!pin->isDataPin()) continue;
        const int ord = componentOf(pin, "output");
        // Outputs compare tags so that several rows of one component pass; inputs above compare
        // the component's name, which allows one pin per component.
        checkPinFor(pin->tag() ? pin->tag() : img.componentName(ord), static_cast<std::int16_t>(n - 1), false);
        if (pin->tag()) continue;
        pin->tag(img.componentName(ord).c_str());
        pin->lockConstraints(true);
    }
    setComponentMaxima();
}

NPortDevice* IdNPort::deleteInput(std::int16_t n) {
    super::deleteInput(n);
    // The deleted pin's component is on offer again, so the maxima are worked out afresh.
    setComponentMaxima();
    return this;
}

NPortDevice* IdNPort::deleteOutput(std::int16_t n) {
    super::deleteOutput(n);
    setComponentMaxima();
    return this;
}

StrArray* IdNPort::controlInputNames() const {
    Owned<StrArray> names(super::controlInputNames());
    // Initialize is offered only when the driver names an initialize component and no Reset pin
    // exists, as resetComp treats the two pins as one.
    if (driver_ && driver_->image().setting(cid::header::kInitialize) != 0 && !controlInputNamed(resetPin))
        names->addStr(initializePin);
    names->addStr(addressLabel_.c_str());
    names->addStr(timeoutLabel_.c_str());
    return names.release();
}

void IdNPort::configControlInputNamedAt(const char* name, std::int16_t n) {
    const char* handler = nullptr;
    // Int32 holds for the reset and address pins; the timeout branch replaces it with Real.
    std::int16_t type = EVAL_INT32;
    if (std::strcmp(name, resetPin) == 0 || std::strcmp(name, initializePin) == 0) {
        handler = "resetComp";
    } else if (name == addressLabel_) {
        handler = "addressPinPing";
    } else if (name == timeoutLabel_) {
        handler = "timeoutPinPing";
        type = EVAL_REAL;
    } else {
        return super::configControlInputNamedAt(name, n);
    }
    InputTerm* pin = inputAt(n);
    // The constraints are changed between unlock and lock, so the pin ends up locked to a scalar
    // of the chosen type.
    pin->unlock();
    pin->message(selectorFor(handler));
    pin->requireType(type);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
    if (std::strcmp(handler, "resetComp") != 0) changed(Change::value);
}

// Control pins.

void IdNPort::addressPinPing() {
    const InputTerm* pin = controlInputNamed(addressLabel_.c_str());
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "fileName");
    if (!driver_) raiseNamed(this, NamedError::ioDeviceNameMissing, name());
    // Looked up by name among the configured devices, so a driver whose device is not configured
    // gives error 801.
    auto* device = dynamic_cast<IODevice*>(IOPath::atName(driver_->deviceName().c_str()));
    if (!device) {
        errAddInfo("Use the Instrument menu choice to add an instrument");
        errorNumberWithStrWithStrWithStr(801, "Device '", driver_->deviceName().c_str(), "' not configured");
    }
    const std::int32_t address = pin->signal()->longValue();
    if (address != device->fullAddress()) driver_->setDeviceAddress(address);
    // The address decides live mode: 0 or a negative one turns it off, a positive one turns it on.
    // This happens even when the address itself did not change.
    device->isLive(address > 0);
    IODevCreat::manager()->propagateChanges();
}

void IdNPort::timeoutPinPing() {
    const InputTerm* pin = controlInputNamed(timeoutLabel_.c_str());
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "fileName");
    if (!driver_) raiseNamed(this, NamedError::ioDeviceNameMissing, name());
    const double seconds = pin->signal()->realValue();
    IODevice* device = driver_->ioDevice();
    // The device is written to only when the value differs.
    if (seconds != device->timeout()) device->timeout(seconds);
}

void IdNPort::resetComp() {
    if (!driver_) raiseNamed(this, NamedError::ioDeviceNameMissing, name());
    driver_->currentVector(nullptr);
    const InputTerm* pin = controlInputNamed(initializePin);
    if (!pin) pin = controlInputNamed(resetPin);
    const int ord = driver_->image().setting(cid::header::kInitialize);
    // Without a pin, a value on it or an initialize component there is nothing to send, and the
    // call returns without an error.
    if (!pin || !pin->signal() || ord == 0) return;
    const std::uint8_t kind = driver_->image().componentType(ord);
    if (kind != cid::kDiscrete && kind != cid::kInteger) {
        const char* shown = compTypeStr(kind);
        raiseNamed(this, NamedError::initializeComponentNotInteger, shown ? shown : "unknown");
    }
    // The value goes through shortValue, which suits the two integer kinds let through above.
    driver_->setReal(ord, pin->signal()->shortValue());
    changed(Change::value);
}

// Running.

NPortDevice* IdNPort::preRun() {
    super::preRun();
    if (!driver_ || driver_->deviceName().empty()) raiseNamed(this, NamedError::ioDeviceNameMissing, name());
    if (!dynamic_cast<IODevice*>(IOPath::atName(driver_->deviceName().c_str()))) {
        errAddInfo("Use the Instrument menu choice to add instrument.");
        errorNumberWithStrWithStrWithStr(801, "Device/Instrument '", driver_->deviceName().c_str(), "' is missing");
    }
    // Comes last because it needs the driver, and because tags and types must be settled before
    // execute copies values by them.
    dataPinsFollowComponents();
    return this;
}

NPortDevice* IdNPort::inferTypes() {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutputTerm* pin = outputAt(n);
        if (!pin->isDataPin()) continue;
        const int ord = findComponentOf(pin);
        // A component the driver lacks gives any type and any shape instead of an error; preRun is
        // where it becomes one.
        const auto [type, shape] = ord ? outputTypeOf(ord) : std::pair<std::int16_t, std::int16_t>{EVAL_ANY, SHAPE_ANY};
        setOutputInferredTypeAtTo(n, InferredType::newTypeShape(type, shape));
    }
    return super::inferTypes();
}

void IdNPort::copyDataIn() {
    CidImage& img = driver_->image();
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        const InputTerm* pin = inputAt(n);
        if (!pin->isDataPin()) continue;
        const int ord = componentOf(pin, "input");
        Container* value = pin->signal();
        switch (img.componentType(ord)) {
        case cid::kDiscrete:
        // An input without a value still writes: 0 for numbers, an empty text for strings.
        case cid::kInteger: driver_->setReal(ord, value ? value->shortValue() : 0); break;
        case cid::kContinuous: driver_->setReal(ord, value ? value->realValue() : 0); break;
        case cid::kString: driver_->setText(ord, value && value->str() ? value->str() : ""); break;
        case cid::kIntArray:
        case cid::kRealArray: copyArrayIn(ord, value); break;
        default: raiseNamed(this, NamedError::componentTypeUnknown, img.componentType(ord));
        }
    }
}

void IdNPort::copyDataOut() {
    CidImage& img = driver_->image();
    ActionInterpreter& in = driver_->interpreter();
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutputTerm* pin = outputAt(n);
        if (!pin->isDataPin()) continue;
        const int ord = componentOf(pin, "output");
        // The component is fetched before the interpreter's value is read, or the pin would show
        // what the driver held earlier. Two row outputs of one waveform fetch it twice.
        driver_->get(ord);
        Container* value = nullptr;
        switch (img.componentType(ord)) {
        case cid::kDiscrete:
        case cid::kInteger: value = LongInt::new_()->longValue(static_cast<std::int32_t>(in.number(ord))); break;
        case cid::kContinuous: value = Real::new_()->realValue(in.number(ord)); break;
        case cid::kString: value = CString::new_()->strValue(strValueAtOrd(ord)); break;
        case cid::kIntArray:
        // rowOfTag gives 0 for an output that is not a single row.
        case cid::kRealArray: value = arrayOut(ord, rowOfTag(pin->tag())); break;
        default: raiseNamed(this, NamedError::componentTypeUnknown, img.componentType(ord));
        }
        pin->replaceSignal(value->name(img.componentName(ord).c_str()));
    }
}

void IdNPort::execute() {
    if (!driver_) raiseNamed(this, NamedError::ioDeviceNameMissing, name());
    ActionInterpreter& in = driver_->interpreter();
    IODevice* device = driver_->ioDevice();
    // Read once, so that activate, deactivate and the clean-up after a failure act on the same
    // answer even if live mode changes during the run.
    const bool live = device->isLive();
    in.panelMode = false;
    escGuard(
        [&] {
            if (live) device->activate();
            prepareRun();
            // Inputs go first, so the outputs read back the instrument as this run has set it.
            copyDataIn();
            copyDataOut();
            driver_->storeState();
            if (live) device->deactivate();
            in.panelMode = true;
            runEnded();
        },
        [&](int code) {
            // Both ways out must turn panelMode on again, because the interpreter belongs to the
            // shared driver.
            in.panelMode = true;
            // The clean-up runs under a guard that keeps the first error, which is then set again
            // and passed on to the caller.
            escCleanUpKeepingError([&] {
                if (live) {
                    device->resetIO();
                    device->unlockIO();
                }
                runEnded();
            });
            escSetCode(code);
            propagateError();
        });
}

// Saved form.

void IdNPort::saveImplementationToLevel(Stream* writer, int level) {
    super::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    // The name read from the saved program is kept as a fallback, so saving while the device is
    // not configured does not lose it.
    std::string file = idFileRead_;
    if (IODevice* device = driver_ ? dynamic_cast<IODevice*>(IOPath::atName(driver_->deviceName().c_str())) : nullptr)
        file = device->idFileName();
    // Written before "driver": on reading, useDriverNamed needs the file name already in
    // idFileRead_ when it creates a driver.
    writer->atPutName(at, "filename")->putStr(file.c_str())->closeBlock();
    writer->atPutName(at, "driver")->putStr(driver_ ? driver_->deviceName().c_str() : "")->closeBlock();
}

void IdNPort::recordGetCaution(const std::string& line) { readCautions.push_back(line); }

void IdNPort::getImplementationFrom(Stream* reader) {
    // The list is shared by all objects, so lines left from an earlier read would otherwise be
    // reported for this one.
    readCautions.clear();
    idFileRead_.clear();
    super::getImplementationFrom(reader);
    if (readCautions.empty()) return;
    const std::string used = driver_ ? driver_->idFileName() : "";
    // The lines may come from a driver file other than the one the program was made with.
    if (!idFileRead_.empty() && idFileRead_ != used) {
        errAddCautionInfo(("(Program was created using ID file '" + idFileRead_ + "')").c_str());
        errAddCautionInfo("");
    }
    // The exchange empties the shared list before the lines are reported.
    for (const std::string& line : std::exchange(readCautions, {})) errAddCautionInfo(line.c_str());
    char title[300];
    std::snprintf(title, sizeof title, "Errors encountered while parsing ID file '%.250s'", used.c_str());
    caution(title);
}

void IdNPort::useDriverNamed(const char* deviceName, bool rename) {
    const std::string device = deviceName ? deviceName : "";
    Driver* d = Driver::driverNamed(device);
    // Reached only when no driver of that name exists yet. The saved file name is passed for a
    // program being read, not for an interface, which calls with rename false.
    if (!d) d = Driver::create(device, rename && !idFileRead_.empty() ? idFileRead_.c_str() : nullptr);
    driver(d);
    if (rename) name(std::string(name()).c_str());
}

void IdNPort::getComponentFrom(const char* key, Stream* reader) {
    if (std::strcmp(key, "createFromMenu") == 0) {
        idFileRead_.clear();
        // Stays set until takeCreatedFromMenu reads and clears it.
        createdFromMenu_ = true;
    } else if (std::strcmp(key, "filename") == 0) {
        const char* file = reader->nextArg();
        idFileRead_ = file ? file : "";
    } else if (std::strcmp(key, "driver") == 0) {
        useDriverNamed(reader->nextArg(), true);
    } else {
        super::getComponentFrom(key, reader);
    }
}

void IdNPort::getInterfaceComponentFrom(const char* key, Stream* reader) {
    if (std::strcmp(key, "driver") == 0) useDriverNamed(reader->nextArg(), false);
    else super::getInterfaceComponentFrom(key, reader);
}

// Pins whose components the driver no longer has stay, with a caution; an old program's
// Int32 inputs become Int16 ones.
void IdNPort::checkPinsAgainstDriver() {
    // Only reports; the pin stays in place. Without a driver no component is found, so every data
    // pin is reported.
    const auto missing = [&](const char* tag, const char* side, int n) {
        if (!idFileRead_.empty() && driver_)
            errAddCautionInfo((driver_->deviceName() + ":  wanted ID filename " + idFileRead_).c_str());
        char line[200];
        std::snprintf(line, sizeof line, "Component '%.80s' not found for %s '%d', please delete this %s before running",
                      tag ? tag : "", side, n, side);
        caution(line);
    };
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        InputTerm* pin = inputAt(n);
        if (!pin->isDataPin()) continue;
        if (pin->requiredType() == EVAL_INT32) {
            // The constraints are unlocked for the change and locked again after it.
            pin->lockConstraints(false);
            pin->requireType(EVAL_INT16);
            pin->lockConstraints(true);
            changed(Change::title);
        }
        const int ord = findComponentOf(pin);
        if (ord == 0) missing(pin->tag() ? pin->tag() : pin->name(), "input", n);
        // Older programs fed a magnitude or phase trace a spectrum.
        const int type = ord && !isScalarKind(driver_->image().componentType(ord)) ? traceTypeOf(ord) : 0;
        if (pin->requiredType() == EVAL_SPECTRUM && (type == cid::kMagSpectrum || type == cid::kPhaseSpectrum)) {
            pin->lockConstraints(false);
            pin->requireType(EVAL_REAL);
            pin->requireShape(SHAPE_ARRAY_1D);
            pin->lockConstraints(true);
        }
    }
    for (std::int16_t n = numOutputs(); n >= 1; --n) {
        const OutputTerm* pin = outputAt(n);
        if (pin->isDataPin() && findComponentOf(pin) == 0) missing(pin->tag() ? pin->tag() : pin->name(), "output", n);
    }
}

Object* IdNPort::awake() {
    super::awake();
    // Runs after the base class has woken the object; the maxima follow because they count the
    // pins as they then stand.
    checkPinsAgainstDriver();
    if (driver_) setComponentMaxima();
    return this;
}

}  // namespace qel
