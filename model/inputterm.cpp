/*
 * Keeps an input pin's raw value, converted value and arrival flag in step as values are delivered
 * and lines change. The interpretive route goes from verify to take, which stores the raw value,
 * checks its shape, converts it and, for a buffered pin, copies it into a component of the host.
 * The compiled route, newOwnedSignal, makes the pin the owner and does no shape or type check of
 * its own. Connecting, disconnecting and resetting clear the arrival flag, which isValid weighs
 * with the trigger mode, the source and the cyclic mark.
 */
#include "model/inputterm.h"

#include <cstring>

#include "model/inferredtype.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/raisesource.h"
#include "runtime/stream.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(InputTerm, "@@@ssCCCCCCii", QEL_METHOD("verify:", &InputTerm::verify),
                 QEL_METHOD("newOwnedSignal:", &InputTerm::newOwnedSignal),
                 QEL_METHOD("invalidate", &InputTerm::invalidate), QEL_METHOD("reset", &InputTerm::reset));

Object* InputTerm::initialize() {
    Terminal::initialize();
    mode_ = TRIGGER_SYNC;
    buffered_ = false;
    return this;
}

Object* InputTerm::free() {
    signal_.clear();
    return Terminal::free();
}

const Object* InputTerm::reporter() const {
    if (hostDevice()) return hostDevice();
    return this;
}

const char* InputTerm::typeStr() const { return Container::strForType(requiredType()); }

InputTerm* InputTerm::required(bool flag) { return triggerMode(flag ? TRIGGER_SYNC : TRIGGER_OPTIONAL); }

InputTerm* InputTerm::triggerMode(std::int16_t mode) {
    mode_ = mode;
    return this;
}

InputTerm* InputTerm::message(SelectorId sel) {
    message_ = sel;
    return this;
}

// An optional pin counts as bound even without a source; the other modes need a line.
bool InputTerm::isBound() const { return mode_ == TRIGGER_OPTIONAL || source_; }

InputTerm* InputTerm::signal(Container* value) {
    signal_.borrow(value);
    return this;
}

// The converted value is cleared with the change, so signal() answers nil until the next delivery.
// That also makes take treat the same container as new and run the checks again.
InputTerm* InputTerm::rawSignal(Container* value) {
    raw_ = value;
    signal_.clear();
    return this;
}

InputTerm* InputTerm::newOwnedSignal(Container* value) {
    signal_.own(value);
    pinged_ = true;
    // An unbuffered pin, or a nil value, is passed to the host to verify and update. A real value
    // on a buffered pin goes straight into the component instead. The raw value is left alone on
    // both paths.
    if (!buffered_ || !value) {
        if (NPortDevice* owner = hostDevice()) {
            owner->verifyInputTerminal(this);
            owner->updateInputTerminal(this);
        }
    } else {
        copyIntoComponent();
    }
    return this;
}

bool InputTerm::verify(Container* value) {
    return raisesNamed(const_cast<Object*>(reporter()), [&] { return take(value); });
}

bool InputTerm::take(Container* value) {
    bool fresh = true;
    // The same value again: only a converted copy needs refreshing. A value the pin
    // owns is not the raw one's copy, so it is replaced as a new delivery.
    if (value && value == raw_ && signal_.get() && !signal_.owned()) {
        // The same container may carry new data, so a converted copy is refreshed in place. When
        // no conversion was needed, both pointers are equal and there is nothing to refresh.
        fresh = false;
        if (signal_.get() != raw_) raw_->updateAlternate(signal_.get());
    } else {
        // The value is held unconverted first; convertToRequiredType then swaps in the alternate
        // if the pin requires a type.
        raw_ = value;
        signal_.borrow(value);
        if (value) {
            checkShape(value);
            convertToRequiredType(value);
        }
    }
    if (buffered_ && signal_.get()) copyIntoComponent();
    // Reached only when the checks and the copy did not raise, so a failed delivery does not mark
    // the pin as pinged.
    pinged_ = true;
    return fresh;
}

void InputTerm::checkShape(Container* value) {
    const std::int16_t shape = requiredShape();
    // Within this range the shape constants are compared directly with the number of dimensions,
    // so they must keep matching it. The raw value is dropped before an error is raised; otherwise
    // the same container, delivered again, would pass as a repeat and skip the check.
    if (shape >= SHAPE_SCALAR && shape <= SHAPE_ARRAY_3D) {
        if (value->numDims() == shape) return;
        raw_ = nullptr;
        if (shape == SHAPE_SCALAR) reporter()->errorNumber(410);
        reporter()->errorNumberWithInt(413, shape);
    }
    // SHAPE_ARRAY accepts an array of whatever number of dimensions.
    if (shape == SHAPE_ARRAY && !value->isArray()) {
        raw_ = nullptr;
        reporter()->errorNumber(411);
    }
}

void InputTerm::convertToRequiredType(Container* value) {
    // Without a required type the pin goes on reading the raw container itself, which is the case
    // takesAgain can shortcut.
    if (requiredType() == EVAL_ANY) return;
    // An alternate belongs to the value it was made from, never to the pin.
    Container* converted = value->asType(requiredType());
    if (!converted) {
        raw_ = nullptr;
        reporter()->errorNumberWithStrWithStr(464, value->typeStr(), Container::strForType(requiredType()));
    }
    signal_.borrow(converted);
}

// The host finds the component by performing the access selector with this pin's tag, and answers
// it as a pointer in a Word. The answer is checked to be a Container before the cast, since a
// selector may answer something else.
void InputTerm::copyIntoComponent() {
    if (!accessSelector_) raiseNamed(reporter(), NamedError::invalidAccessSelector);
    NPortDevice* owner = hostDevice();
    Object* component = owner ? reinterpret_cast<Object*>(owner->performWith(accessSelector_,
                                                                             reinterpret_cast<Word>(tag())))
                              : nullptr;
    if (!component || !component->isKindOf(Container::classRecord()))
        raiseNamed(reporter(), NamedError::bufferedComponentAccess);
    auto* target = static_cast<Container*>(component);
    if (target->isEnum())
        target->performWith("copyDataFromCString:", reinterpret_cast<Word>(signal_.get()));
    else
        target->copyFrom(signal_.get());
    target->changed();
}

InputTerm* InputTerm::compAccessSelector(const char* selectorName) {
    accessSelector_ = selectorFor(selectorName);
    buffered_ = true;
    return this;
}

// Sets the flag only. Without a selector from compAccessSelector, the next value to be copied
// raises invalidAccessSelector.
InputTerm* InputTerm::isBuffered(bool flag) {
    buffered_ = flag;
    return this;
}

InputTerm* InputTerm::sourceMoved(const NPortDevice* from, NPortDevice* to) {
    if (source_ == from) source_ = to;
    return this;
}

// A connected pin must be disconnected first. The source's current output becomes the raw value,
// but the pin is not pinged, so a sync pin stays invalid until a delivery. With the converted
// value cleared, that delivery is checked in full even if it brings the same container.
InputTerm* InputTerm::connectTo(NPortDevice* source, std::int16_t outputNumber) {
    if (source_) reporter()->errorNumberWithStr(304, "connected to multiple outputs");
    // Read first: a bad output number then leaves the pin as it was.
    Container* current = source ? source->outputSignalAt(outputNumber) : nullptr;
    source_ = source;
    sourcePin_ = outputNumber;
    cyclic_ = false;
    pinged_ = false;
    raw_ = current;
    signal_.clear();
    return this;
}

InputTerm* InputTerm::disconnect() {
    signal_.clear();
    pinged_ = false;
    cyclic_ = false;
    source_ = nullptr;
    raw_ = nullptr;
    return this;
}

// For a change at the source's end: the caller must name the line exactly as this pin holds it, or
// nothing changes and an error is raised.
void InputTerm::changePinNumberForTo(NPortDevice* source, std::int16_t oldNumber, std::int16_t newNumber) {
    if (source != source_ || oldNumber != sourcePin_) raiseNamed(reporter(), NamedError::inconsistentPinConnections);
    sourcePin_ = newNumber;
}

// For a change of this pin's own number: the source keeps a record of the line, so it is told the
// old and new numbers.
void InputTerm::changePinNumberFromTo(std::int16_t oldNumber, std::int16_t newNumber) {
    if (!source_) return;
    source_->lineSourceRenumberedAt(sourcePin_, hostDevice(), oldNumber, newNumber);
}

InputTerm* InputTerm::revalidateInputForThreeOh() {
    pinged_ = true;
    return this;
}

bool InputTerm::oldDataValid() const { return source_ && source_->outputValidAt(sourcePin_); }

// An acyclic pin keeps its values and loses only the arrival flag, so the same container can come
// again as a repeat.
InputTerm* InputTerm::reset() {
    invalidate();
    if (!cyclic_) return this;
    raw_ = nullptr;
    signal_.clear();
    return nullptr;
}

InputTerm* InputTerm::initCycleCheck() {
    cyclic_ = false;
    cycleCheck_ = false;
    return this;
}

InputTerm* InputTerm::cycleCheck(bool) {
    cycleCheck_ = true;
    return this;
}

// Either answer counts as checked, so isCyclic(false) also sets the mark that initCycleCheck
// clears. A cyclic pin with a source is valid without a ping.
InputTerm* InputTerm::isCyclic(bool flag) {
    cyclic_ = flag;
    cycleCheck_ = true;
    return this;
}

InputTerm* InputTerm::inferPinged(bool flag) {
    inferPinged_ = flag;
    return this;
}

// The pin's own constraints win, and the source fills in what they leave open: a pin that requires
// a type but accepts any shape answers its own type with the source's shape. A nil type passes
// through unconstrained. Without a source or constraints the answer is nil.
InferredType* InputTerm::inferredType() const {
    InferredType* sourceType = source_ ? source_->lineSourceTypeAt(sourcePin_) : nullptr;
    if (requiredType() == EVAL_ANY && requiredShape() == SHAPE_ANY) return sourceType ? sourceType->addRef() : nullptr;
    std::int16_t type = EVAL_ANY;
    std::int16_t shape = SHAPE_ANY;
    if (sourceType) sourceType->queryUnionShape(type, shape);
    if (type == InferredType::nilType) return sourceType->addRef();
    return InferredType::newTypeShape(requiredType() != EVAL_ANY ? requiredType() : type,
                                      requiredShape() != SHAPE_ANY ? requiredShape() : shape);
}

// Sync mode is not written, because initialize already sets it for a pin being read back.
void InputTerm::saveToLevel(Stream* writer, int level) {
    Terminal::saveToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    if (buffered_) writer->atPutNameValue(at, "buffer", "YES");
    if (mode_ == TRIGGER_ASYNC) writer->atPutNameValue(at, "mode", "async");
    if (mode_ == TRIGGER_OPTIONAL) writer->atPutNameValue(at, "mode", "optional");
}

void InputTerm::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "buffer") == 0) {
        // The argument is read only to move past it; the keyword alone turns buffering on, as it
        // is saved only for buffered pins.
        reader->nextArg();
        buffered_ = true;
    } else if (std::strcmp(keyword, "mode") == 0) {
        // Set before the word is compared, so an unknown word leaves the pin in sync mode after
        // the caution.
        mode_ = TRIGGER_SYNC;
        const char* word = reader->nextArg();
        if (std::strcmp(word, "async") == 0)
            mode_ = TRIGGER_ASYNC;
        else if (std::strcmp(word, "optional") == 0)
            mode_ = TRIGGER_OPTIONAL;
        else if (std::strcmp(word, "sync") != 0)
            cautionWithStr("Unrecognized trigger mode '%s' - using SYNC", word);
    } else {
        Terminal::getFrom(keyword, reader);
    }
}

}  // namespace qel
