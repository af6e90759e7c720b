// The object's pins: queries, default names, the pins' part in the object's life cycle,
// adding and deleting, connecting, and the graph walks over the lines.

#include <algorithm>
#include <cstring>
#include <string>

#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

// Range checks

void NPortDevice::badInput(std::int16_t n) const { errorNumberWithIntWithIntWithInt(301, n, 0, inputCount_ - 1); }
// The error carries the number asked for and the allowed range: with three outputs, asking for 3
// reports 3, 0 and 2.
void NPortDevice::badOutput(std::int16_t n) const { errorNumberWithIntWithIntWithInt(310, n, 0, outputCount_ - 1); }

void NPortDevice::checkOutput(std::int16_t n) const {
    if (n < 0 || n >= outputCount_) badOutput(n);
}

// Queries

int NPortDevice::numDataInputs() const {
    int n = 0;
    // Position 0 is the sequence pin and is left out of this count and the three that follow.
    for (std::int16_t i = 1; i < inputCount_; ++i) n += inputs_[i]->isDataPin();
    return n;
}

int NPortDevice::numDataOutputs() const {
    int n = 0;
    for (std::int16_t i = 1; i < outputCount_; ++i) n += outputs_[i]->isDataPin();
    return n;
}

int NPortDevice::numOptionalInputs() const {
    int n = 0;
    for (std::int16_t i = 1; i < inputCount_; ++i) n += inputs_[i]->isOptional();
    return n;
}

int NPortDevice::numOptionalOutputs() const {
    int n = 0;
    for (std::int16_t i = 1; i < outputCount_; ++i) n += outputs_[i]->isOptional();
    return n;
}

NPortDevice* NPortDevice::maxNumInputs(std::int16_t n) {
    // Every negative limit is stored as -1, so only one negative value needs testing for.
    maxInputs_ = n < 0 ? std::int16_t{-1} : n;
    return this;
}

NPortDevice* NPortDevice::maxNumOutputs(std::int16_t n) {
    maxOutputs_ = n < 0 ? std::int16_t{-1} : n;
    return this;
}

// Out of range gives null here instead of an error, for callers that are only probing.
InputTerm* NPortDevice::inputBufferAt(std::int16_t n) const { return n >= 0 && n < inputCount_ ? inputs_[n] : nullptr; }

Container* NPortDevice::inputSignalAt(std::int16_t n) const { return inputAt(n)->signal(); }

Container* NPortDevice::outputSignalAt(std::int16_t n) const {
    checkOutput(n);
    return outputs_[n]->signal();
}

bool NPortDevice::outputValidAt(std::int16_t n) const {
    checkOutput(n);
    // A valid pin counts only while the object is active, so after deactivate() the answer is
    // false even if the pin still holds a valid value.
    return active_ && outputs_[n]->isValid();
}

InferredType* NPortDevice::lineSourceTypeAt(std::int16_t n) const {
    const OutputTerm* output = outputAt(n);
    return output ? output->inferredType() : nullptr;
}

void NPortDevice::lineSourceRenumberedAt(std::int16_t n, NPortDevice* destination, std::int16_t oldNumber,
                                         std::int16_t newNumber) {
    if (OutputTerm* output = outputAt(n)) output->changePinNumberForTo(destination, oldNumber, newNumber);
}

InputTerm* NPortDevice::inputNamed(const char* text) const {
    // Tests the offset before indexing, since a miss is reported as -1.
    const std::int16_t n = offsetOfInputNamed(text);
    return n < 0 ? nullptr : inputs_[n];
}

OutputTerm* NPortDevice::outputNamed(const char* text) const { return outputAt(offsetOfOutputNamed(text)); }

std::int16_t NPortDevice::offsetOfInputNamed(const char* text) const {
    for (std::int16_t i = 1; i < inputCount_; ++i)
        if (sc_strieq(inputs_[i]->name(), text)) return i;
    return -1;
}

std::int16_t NPortDevice::offsetOfOutputNamed(const char* text) const {
    for (std::int16_t i = 1; i < outputCount_; ++i)
        if (sc_strieq(outputs_[i]->name(), text)) return i;
    // A miss is the count and not -1 as for inputs: with outputs 0 to 3 it is 4. Compare the
    // result with the number of outputs before using it as an index.
    return outputCount_;
}

InputTerm* NPortDevice::inputTagged(const char* text) const {
    // Tags are matched by strcmp, so case matters here. Untagged pins and a null text match
    // nothing.
    for (std::int16_t i = 1; i < inputCount_; ++i)
        if (inputs_[i]->tag() && text && std::strcmp(inputs_[i]->tag(), text) == 0) return inputs_[i];
    return nullptr;
}

OutputTerm* NPortDevice::outputTagged(const char* text) const {
    for (std::int16_t i = 1; i < outputCount_; ++i)
        if (outputs_[i]->tag() && text && std::strcmp(outputs_[i]->tag(), text) == 0) return outputs_[i];
    return nullptr;
}

InputTerm* NPortDevice::controlInputNamed(const char* text) const {
    for (std::int16_t i = 0; i < inputCount_; ++i)
        if (inputs_[i]->isControlPin() && sc_strieq(inputs_[i]->name(), text)) return inputs_[i];
    return nullptr;
}

InputTerm* NPortDevice::externalTrigger() const {
    for (std::int16_t i = 0; i < inputCount_; ++i)
        if (inputs_[i]->isTriggerPin()) return inputs_[i];
    return nullptr;
}

OutputTerm* NPortDevice::exceptionHandler() const {
    for (std::int16_t i = 0; i < outputCount_; ++i)
        if (outputs_[i]->isExceptionPin()) return outputs_[i];
    return nullptr;
}

// Only one exception pin is allowed, so exceptionHandler() can stop at the first it finds.
bool NPortDevice::exceptionHandlerAllowed() const { return exceptionHandler() == nullptr; }

bool NPortDevice::moreControlInputsAllowed() const {
    // The list from controlInputNames() belongs to the caller, and Owned releases it on both
    // returns. The answer is true as soon as one offered name is not in use by an input of
    // whatever kind; an empty list gives false.
    Owned<StrArray> names(controlInputNames());
    for (int i = 0; names && i < names->size(); ++i)
        if (!inputNamed(names->strAt(i))) return true;
    return false;
}

// Default names

bool NPortDevice::hasPinNamed(const char* name) const {
    for (std::int16_t i = 0; i < inputCount_; ++i)
        if (sc_strieq(inputs_[i]->name(), name)) return true;
    for (std::int16_t i = 0; i < outputCount_; ++i)
        if (sc_strieq(outputs_[i]->name(), name)) return true;
    return false;
}

namespace {

// The k-th input candidate: A ... Z, AA ... AZ, BA ... ZZ, then AAA on, with no end.
std::string inputCandidate(long k) {
    std::string name;
    // Counts in base 26 without a zero digit, last letter first, hence the n - 1. For k = 27, n is
    // 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A in front, making AB. For k = 25, n is
    // 26, which gives Z and ends the loop.
    for (long n = k + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// The k-th output candidate: X, Y, Z, W down to A, ZA ... ZZ, YA ... AZ; then the
// three-letter input names, which no earlier candidate can equal.
std::string outputCandidate(long k) {
    if (k < 3) return std::string(1, static_cast<char>('X' + k));
    // Continues downwards after X, Y, Z: k = 3 gives W and k = 25 gives A.
    if (k < 26) return std::string(1, static_cast<char>('Z' - k));
    // '[' follows 'Z' in ASCII, and k / 26 runs from 1 to 26 here. So k = 26 gives ZA, and the
    // last, k = 701, gives '[' - 26 = A and 'A' + 25 = Z, making AZ.
    if (k < 26 * 27) return {static_cast<char>('[' - k / 26), static_cast<char>('A' + k % 26)};
    // The first k to arrive here is 702, for which inputCandidate() gives AAA.
    return inputCandidate(k);
}

}  // namespace

const char* NPortDevice::nextInputName() const {
    // One buffer serves all objects, so the returned text holds only until the next call of this
    // method; copy it to keep it longer.
    static std::string shared;
    long k = 0;
    // hasPinNamed() looks at inputs and outputs alike, so a new input never takes the name of an
    // output. An object with inputs A and B and output C is offered D.
    do shared = inputCandidate(k++);
    while (hasPinNamed(shared.c_str()));
    return shared.c_str();
}

// Keeps a buffer of its own, so a name from nextInputName() survives this call, but the next call
// of this method overwrites the result.
const char* NPortDevice::nextOutputName() const {
    static std::string shared;
    long k = 0;
    do shared = outputCandidate(k++);
    while (hasPinNamed(shared.c_str()));
    return shared.c_str();
}

// The pins with the object

std::size_t NPortDevice::allocatedSize() const {
    // Each part as the allocator rounds it; an absent part still counts its minimum.
    auto part = [](std::size_t n) { return std::max<std::size_t>((n + 15) & ~std::size_t{7}, 16); };
    // part() adds 8 bytes and rounds up to a multiple of 8, with 16 as the least: 20 bytes count
    // as 32, and 0 as 16.
    std::size_t total = DepObject::allocatedSize() + part(onFree_.heapBytes());
    for (std::int16_t i = 0; i < inputCount_; ++i) total += inputs_[i] ? part(inputs_[i]->allocatedSize()) : 16;
    for (std::int16_t i = 0; i < outputCount_; ++i) total += outputs_[i] ? part(outputs_[i]->allocatedSize()) : 16;
    // The tables are counted by their slots, spare ones included, at 4 bytes a slot whatever the
    // size of a pointer on this platform.
    total += part(4 * inputs_.size()) + part(4 * outputs_.size());
    return total + part(helpLink_ ? helpLink_->size() : 0);
}

void NPortDevice::freePins() {
    // Goes over every slot and not just the counted ones; spare slots are null. The counts go to
    // zero together with the tables, so that later loops find nothing to visit.
    for (InputTerm* pin : inputs_)
        if (pin) pin->free();
    for (OutputTerm* pin : outputs_)
        if (pin) pin->free();
    inputs_.clear();
    outputs_.clear();
    inputCount_ = outputCount_ = 0;
}

// The pins moved over with the fields; their host is this object now.
void NPortDevice::hostPinsMovedFrom(const NPortDevice* former) {
    for (std::int16_t i = 0; i < inputCount_; ++i)
        if (inputs_[i] && inputs_[i]->hostDevice() == former) inputs_[i]->hostDevice(this);
    for (std::int16_t i = 0; i < outputCount_; ++i)
        if (outputs_[i] && outputs_[i]->hostDevice() == former) outputs_[i]->hostDevice(this);
}

// The objects at the other ends of its lines must find it at its new address. Its own
// pins first, so that a line to itself never leads to the former address.
void NPortDevice::linesMovedFrom(const NPortDevice* former) {
    // First pass: this object's own pins drop the former address, which settles both ends of a
    // line from the object to itself.
    for (std::int16_t i = 0; i < inputCount_; ++i)
        if (inputs_[i]) inputs_[i]->sourceMoved(former, this);
    for (std::int16_t i = 0; i < outputCount_; ++i)
        if (outputs_[i]) outputs_[i]->destinationMoved(former, this);
    // Second pass: each source of an input is told, at the output the line leaves from, that its
    // destination has moved. A source equal to this was settled in the first pass.
    for (std::int16_t i = 0; i < inputCount_; ++i) {
        const InputTerm* pin = inputs_[i];
        NPortDevice* source = pin ? pin->sourceDevice() : nullptr;
        if (source && source != this)
            if (OutputTerm* out = source->outputAt(pin->sourcePin())) out->destinationMoved(former, this);
    }
    for (std::int16_t i = 0; i < outputCount_; ++i) {
        const OutputTerm* pin = outputs_[i];
        // The same for the destinations, whose inputs must name the new address as their source.
        for (int k = 0; pin && k < pin->numConnections(); ++k)
            if (pin->destDeviceAt(k) != this) pin->destDeviceAt(k)->inputAt(pin->destPinAt(k))->sourceMoved(former, this);
    }
}

// Adding and deleting

template <class Pin>
void NPortDevice::insertPin(std::vector<Pin*>& pins, std::int16_t& count, std::int16_t n, Pin* pin) {
    // Held from the start, so the new pin is released if the limit check raises or the table
    // cannot grow.
    Owned<Pin> held(pin);
    if (count == unlimitedPins) raiseNamed(this, NamedError::tooManyPins);
    // Grows four slots at a time and fills them with null, which freePins() relies on. A full
    // table of 4 becomes 8.
    if (static_cast<std::size_t>(count) == pins.size()) pins.resize(static_cast<std::size_t>(count) + 4, nullptr);
    // Shifts from the top down so that no pin is overwritten before it has moved: inserting at 2
    // among four pins moves 3 to 4, then 2 to 3. Each moved pin is told its new number, so that
    // its lines can follow. The caller must have checked n.
    for (std::int16_t i = static_cast<std::int16_t>(count - 1); i >= n; --i) {
        pins[i + 1] = pins[i];
        pins[i + 1]->changePinNumberFromTo(i, static_cast<std::int16_t>(i + 1));
    }
    pins[n] = held.release();
    pins[n]->hostDevice(this);
    ++count;
    setModified();
}

template <class Pin>
void NPortDevice::removePin(std::vector<Pin*>& pins, std::int16_t& count, std::int16_t n) {
    // Frees the pin, then closes the gap from below: removing 1 of four pins moves 2 to 1, then 3
    // to 2, each being renumbered. The pin's lines must be gone already, which deleteInput() and
    // deleteOutput() see to.
    pins[n]->free();
    for (std::int16_t i = static_cast<std::int16_t>(n + 1); i < count; ++i) {
        pins[i - 1] = pins[i];
        pins[i - 1]->changePinNumberFromTo(i, static_cast<std::int16_t>(i - 1));
    }
    // The last slot still points to the pin that moved down. Without the null, freePins() would
    // free that pin twice.
    pins[count - 1] = nullptr;
    --count;
    setModified();
}

NPortDevice* NPortDevice::addSequencePins() {
    addSequenceInput();
    addSequenceOutput();
    return this;
}

InputTerm* NPortDevice::addSequenceInput() {
    if (inputs_.empty()) inputs_.resize(4, nullptr);
    // Calling this again is harmless: an existing pin 0 is kept and returned, and the object is
    // not marked modified.
    if (!inputs_[0]) {
        Owned<InputTerm> pin(InputTerm::new_());
        pin->required(false)->hostDevice(this);
        inputs_[0] = pin.release();
        setModified();
    }
    // Raises a count of 0 to 1 but never lowers it, so other inputs already present stay counted.
    inputCount_ = std::max<std::int16_t>(inputCount_, 1);
    return inputs_[0];
}

OutputTerm* NPortDevice::addSequenceOutput() {
    if (outputs_.empty()) outputs_.resize(4, nullptr);
    if (!outputs_[0]) {
        outputs_[0] = OutputTerm::new_();
        setModified();
    }
    outputCount_ = std::max<std::int16_t>(outputCount_, 1);
    return outputs_[0];
}

// The number is checked here: an insertion past the last pin would leave a hole.
InputTerm* NPortDevice::addInputAt(std::int16_t n) {
    if (n < 0 || n > inputCount_) badInput(n);
    insertPin(inputs_, inputCount_, n, InputTerm::new_());
    return inputs_[n];
}

InputTerm* NPortDevice::addInput() { return addInputAt(inputCount_); }

OutputTerm* NPortDevice::addOutputAt(std::int16_t n) {
    // n may equal the count, which appends; addOutput() uses exactly that.
    if (n < 0 || n > outputCount_) badOutput(n);
    insertPin(outputs_, outputCount_, n, OutputTerm::new_());
    return outputs_[n];
}

OutputTerm* NPortDevice::addOutput() { return addOutputAt(outputCount_); }

InputTerm* NPortDevice::addDataInputAt(const char* name, std::int16_t n) {
    InputTerm* pin = addInputAt(n);
    pin->unlock();
    pin->name(name);
    pin->optional(true);
    // A pin named after a component of the object takes over the component's type and shape and is
    // then locked to them. componentNamed() finds nothing unless a kind overrides it, and the pin
    // then stays unconstrained.
    if (Container* component = componentNamed(name)) {
        pin->tag(name);
        pin->requireType(component->evaltype());
        pin->requireShape(component->shape());
        pin->compAccessSelector(accessSelectorFor(name));
        pin->lockConstraints(true);
    }
    return pin;
}

OutputTerm* NPortDevice::addDataOutputAt(const char* name, std::int16_t n) {
    OutputTerm* pin = addOutputAt(n);
    // A kind may lock the names of the outputs it makes; the name given still goes in.
    const bool locked = pin->nameLocked();
    pin->lockName(false)->name(name);
    pin->lockName(locked);
    pin->optional(true);
    pin->lockConstraints(true);
    return pin;
}

InputTerm* NPortDevice::addControlInputNamedAt(const char* name, std::int16_t n) {
    InputTerm* pin = addInputAt(n);
    pin->pinType(PIN_CONTROL);
    pin->name(name);
    pin->optional(true);
    pin->lock();
    // The default raises an error, so a kind that offers control inputs must override
    // configControlInputNamedAt(). It is called last, when the pin already has its type and name.
    configControlInputNamedAt(name, n);
    return pin;
}

InputTerm* NPortDevice::addExternalTrigger() {
    InputTerm* pin = addInput();
    pin->optional(true);
    pin->pinType(PIN_TRIGGER);
    pin->name("XEQ");
    pin->lock();
    return pin;
}

OutputTerm* NPortDevice::addExceptionHandler() {
    // Added at the end because propagateErrorPin() looks only at the last output; an output
    // appended later would hide this pin from it.
    OutputTerm* pin = addOutput();
    pin->unlock();
    pin->optional(true);
    pin->pinType(PIN_EXCEPTION);
    // The LongInt is the place where propagateErrorPin() stores the escape code; without it no
    // code would be written.
    pin->signal(LongInt::new_());
    pin->name("Error");
    pin->lock();
    return pin;
}

// A pin's lines go with it. The editor's view takes them away first; a kind that drops a
// pin in a program without views would otherwise leave lines naming the pin's number,
// which the next pin then takes.
NPortDevice* NPortDevice::deleteInput(std::int16_t n) {
    checkInput(n);
    // The lines must go while n still names this pin, since removePin() renumbers the ones above
    // it.
    if (inputs_[n]->hasConnection()) disconnectInput(n);
    removePin(inputs_, inputCount_, n);
    return this;
}

NPortDevice* NPortDevice::deleteOutput(std::int16_t n) {
    // Also makes the range check, so n is known to be good when removePin() uses it.
    disconnectOutput(n);
    removePin(outputs_, outputCount_, n);
    return this;
}

NPortDevice* NPortDevice::disconnectOutput(std::int16_t n) {
    checkOutput(n);
    // Takes the first line until none is left, because each turn removes an entry and moves the
    // rest. An index counting upwards would skip some.
    for (OutputTerm* output = outputs_[n]; output->hasSuccessors();) {
        NPortDevice* destination = output->destDeviceAt(0);
        const std::int16_t pin = output->destPinAt(0);
        const InputTerm* input = destination->inputAt(pin);
        // If the input names this output as its source, disconnectInput() clears both ends. If it
        // names another source, only this output's entry is dropped, so that the input's real line
        // is not cut.
        if (input->sourceDevice() == this && input->sourcePin() == n)
            destination->disconnectInput(pin);
        else
            output->disconnectFrom(destination, pin);
    }
    return this;
}

NPortDevice* NPortDevice::deleteControlInputs() {
    // Runs downwards because a deletion shifts the higher pins: with control pins at 2 and 3,
    // deleting 2 first would move 3 to 2 and an upward loop would step over it. The sequence input
    // at 0 is never deleted.
    for (auto n = static_cast<std::int16_t>(inputCount_ - 1); n >= 1; --n)
        if (inputs_[n]->isControlPin()) deleteInput(n);
    return this;
}

NPortDevice* NPortDevice::deleteTriggerInputs() {
    for (auto n = static_cast<std::int16_t>(inputCount_ - 1); n >= 1; --n)
        if (inputs_[n]->isTriggerPin()) deleteInput(n);
    return this;
}

NPortDevice* NPortDevice::deleteExceptionOutputs() {
    for (auto n = static_cast<std::int16_t>(outputCount_ - 1); n >= 1; --n)
        if (outputs_[n]->isExceptionPin()) deleteOutput(n);
    return this;
}

NPortDevice* NPortDevice::disconnectAndDeleteInputTagged(const char* tag) {
    for (std::int16_t n = 0; n < inputCount_; ++n)
        if (inputs_[n]->tag() && sc_strieq(inputs_[n]->tag(), tag)) {
            // Announced before the deletion, while pin n can still be inspected. By the second
            // notice n names the pin that moved into its place, or none if it was the last.
            changedAt(Change::inputDeleting, n);
            deleteInput(n);
            changedAt(Change::inputDeleted, n);
            setModified();
            uncompile();
            // Only the first pin with the tag is deleted; stopping here also keeps the loop from
            // going on over renumbered pins.
            break;
        }
    return this;
}

NPortDevice* NPortDevice::disconnectAndDeleteOutputTagged(const char* tag) {
    for (std::int16_t n = 0; n < outputCount_; ++n)
        if (outputs_[n]->tag() && sc_strieq(outputs_[n]->tag(), tag)) {
            changedAt(Change::outputDeleting, n);
            deleteOutput(n);
            changedAt(Change::outputDeleted, n);
            setModified();
            uncompile();
            break;
        }
    return this;
}

NPortDevice* NPortDevice::connectInputTo(std::int16_t n, NPortDevice* source, std::int16_t pin) {
    InputTerm* input = inputAt(n);
    if (!source) return this;
    // A line is recorded at both ends, and the two must agree: the input keeps its source and pin,
    // the output its destination and input number. disconnectInput() undoes both.
    input->connectTo(source, pin);
    source->outputAt(pin)->connectTo(this, n);
    if (n > 0) updateInputTerminal(input);
    // A new line changes the program, so the context's compiled form is dropped.
    if (context_) context_->uncompile();
    setModified();
    return this;
}

NPortDevice* NPortDevice::disconnectInput(std::int16_t n) {
    InputTerm* input = inputAt(n);
    if (NPortDevice* source = input->sourceDevice()) {
        // The output's end is undone first, since the input is still needed to tell which source
        // pin the line came from. An input without a line leaves the object unmodified.
        if (OutputTerm* output = source->outputAt(input->sourcePin())) output->disconnectFrom(this, n);
        input->disconnect();
        if (n > 0) updateInputTerminal(input);
        setModified();
    }
    return this;
}

// Pins offered to the editor

StrArray* NPortDevice::dataInputNames() const { return StrArray::new_(); }
StrArray* NPortDevice::controlInputNames() const { return StrArray::new_(); }
StrArray* NPortDevice::dataOutputNames() const { return StrArray::new_(); }

StrArray* NPortDevice::outputsToAddForName(const char* text) const {
    Owned<StrArray> names(StrArray::new_());
    names->addStr(text);
    // Release hands the list to the caller; until then Owned frees it if addStr() raises.
    return names.release();
}

void NPortDevice::configControlInputNamedAt(const char* name, std::int16_t n) {
    raiseNamed(this, NamedError::unknownControlInput, name, "\" at pin " + std::to_string(n));
}

Container* NPortDevice::componentNamed(const char*) { return nullptr; }
const char* NPortDevice::accessSelectorFor(const char*) const { return "componentNamed:"; }

// Graph walks

NPortDevice* NPortDevice::initTraverse() {
    // The walks below mark objects in visited_ and never clear it, so each object must be reset
    // here before a new walk, or the walk stops at old marks.
    visited_ = false;
    return this;
}

NPortDevice* NPortDevice::initCycleCheck() {
    for (std::int16_t i = 0; i < inputCount_; ++i) inputs_[i]->initCycleCheck();
    inFeedback_ = false;
    return this;
}

bool NPortDevice::chaseFeedback(NPortDevice* target) {
    // The mark is set before going further, so a walk round a cycle ends when it comes back here.
    // An object seen before answers false, as its outputs have been or are being followed.
    if (visited_) return false;
    visited_ = true;
    for (std::int16_t i = 0; i < outputCount_; ++i)
        if (outputs_[i]->chaseFeedback(target)) return true;
    return false;
}

bool NPortDevice::chaseFeedbackPin(NPortDevice* target, std::int16_t input) {
    if (visited_) return false;
    visited_ = true;
    for (std::int16_t i = 0; i < outputCount_; ++i)
        if (outputs_[i]->chaseFeedbackPin(target, input)) {
            // Set as the recursion unwinds, so the objects on the path that was found are marked
            // and those on dead ends are not. pingWithMode() reads the mark to hold back readiness
            // in a cycle.
            inFeedback_ = true;
            return true;
        }
    return false;
}

bool NPortDevice::isConnectedToVia(NPortDevice* target, NPortDevice* const* list, int depth) {
    // The walk ends at depth 0 as well as at a visited object. Depth is passed on unchanged here,
    // so counting it down is left to the pins.
    if (depth <= 0 || visited_) return false;
    visited_ = true;
    for (std::int16_t i = 0; i < outputCount_; ++i)
        if (outputs_[i]->isConnectedToVia(target, list, depth)) return true;
    return false;
}

NPortDevice* NPortDevice::atInputIsCyclic(std::int16_t n, bool flag) {
    inputAt(n)->isCyclic(flag);
    return this;
}

void NPortDevice::addConnectedDevicesTo(Collection* list) {
    if (visited_) return;
    visited_ = true;
    list->add(this);
    // Follows lines both ways, so the list ends up with every object reachable through inputs or
    // outputs, each one once. The recursion goes as deep as the longest chain it follows.
    for (std::int16_t i = 0; i < inputCount_; ++i)
        if (NPortDevice* source = inputs_[i]->sourceDevice()) source->addConnectedDevicesTo(list);
    for (std::int16_t i = 0; i < outputCount_; ++i)
        for (int k = 0; k < outputs_[i]->numConnections(); ++k) outputs_[i]->destDeviceAt(k)->addConnectedDevicesTo(list);
}

void NPortDevice::addSuccessorsTo(Collection* list) const {
    for (std::int16_t i = 0; i < outputCount_; ++i) outputs_[i]->addSuccessorsTo(list);
}

void NPortDevice::addFeedbackSuccessorsTo(Collection* list) const {
    for (std::int16_t i = 0; i < outputCount_; ++i) outputs_[i]->addFeedbackSuccessorsTo(list);
}

bool NPortDevice::isConstrained() const {
    // A connected sequence input settles it. Otherwise the first data input alone decides: if it
    // is unbound the answer is false, even when a later data input is bound. With no data input
    // the answer is also false.
    if (inputs_[0]->hasConnection()) return true;
    for (std::int16_t i = 1; i < inputCount_; ++i)
        if (inputs_[i]->isDataPin()) return inputs_[i]->isBound();
    return false;
}

bool NPortDevice::isUnconstrained() const {
    // An unconnected sequence input does not count against the object, but data and trigger inputs
    // must have been inferPinged() even without a line. Control inputs are ignored.
    if (inputs_[0]->hasConnection() && !inputs_[0]->inferPinged()) return false;
    for (std::int16_t i = 1; i < inputCount_; ++i) {
        const InputTerm* in = inputs_[i];
        if ((in->isDataPin() || in->isTriggerPin()) && !in->inferPinged()) return false;
    }
    return true;
}

bool NPortDevice::inputsSatisfied() const {
    for (std::int16_t i = 0; i < inputCount_; ++i) {
        const InputTerm* in = inputs_[i];
        // Data inputs without a line are passed over, so an object with no connected data inputs
        // is satisfied from the start.
        if (in->isDataPin() && in->hasConnection() && !in->wasPinged()) return false;
    }
    return true;
}

}  // namespace qel
