// A context input as the objects inside see it.

#include "model/inbuffer.h"

#include "model/inferredtype.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(InBuffer, "@");

Object* InBuffer::initialize() {
    NPortDevice::initialize();
    optMask(nodeKind);
    // Output 1 carries the value inside, and the methods below use it without a null test, so it
    // must be added here.
    addOutputAt(1);
    return this;
}

// The pins are emptied before the base class frees the device. Counting starts at 0 and runs
// through numOutputs(), and numbers without a pin are skipped.
Object* InBuffer::free() {
    // An owned value goes with the buffer; a shared one stays its owner's.
    for (std::int16_t n = 0; n <= numOutputs(); ++n)
        if (OutputTerm* pin = outputAt(n)) pin->signal(nullptr);
    return NPortDevice::free();
}

InBuffer* InBuffer::contextInput(InputTerm* pin) {
    contextInput_ = pin;
    return this;
}

// The context pin's definition

const char* InBuffer::name() const { return contextInput_ ? contextInput_->name() : NPortDevice::name(); }

// Before a context pin is set the buffer keeps a name of its own. Afterwards the text goes to the
// pin alone, and the buffer is still marked as modified.
NPortDevice* InBuffer::name(const char* text) {
    if (!contextInput_) return NPortDevice::name(text);
    contextInput_->name(text);
    return setModified();
}

// Unlike name(), these forwards have no fallback: contextInput(pin) must have been called with a
// real pin first.
const char* InBuffer::typeStr() const { return contextInput_->typeStr(); }
bool InBuffer::isLocked() const { return contextInput_->isLocked(); }
bool InBuffer::constraintsLocked() const { return contextInput_->constraintsLocked(); }
bool InBuffer::nameLocked() const { return contextInput_->nameLocked(); }
bool InBuffer::isDataPin() const { return contextInput_->isDataPin(); }
bool InBuffer::isControlPin() const { return contextInput_->isControlPin(); }
bool InBuffer::isTriggerPin() const { return contextInput_->isTriggerPin(); }
bool InBuffer::isExceptionPin() const { return contextInput_->isExceptionPin(); }
std::int16_t InBuffer::pinType() const { return contextInput_->pinType(); }
std::int16_t InBuffer::requiredType() const { return contextInput_->requiredType(); }
std::int16_t InBuffer::requiredShape() const { return contextInput_->requiredShape(); }

InBuffer* InBuffer::requireType(std::int16_t evaltype) {
    contextInput_->requireType(evaltype);
    return this;
}

InBuffer* InBuffer::requireShape(std::int16_t shape) {
    contextInput_->requireShape(shape);
    return this;
}

// Values

Container* InBuffer::signal() const { return contextInput_->signal(); }
Container* InBuffer::rawSignal() const { return contextInput_->rawSignal(); }

// The inside output is emptied first, so it does not go on showing the previous value. The pin
// then stores the new raw value and clears its converted one.
InBuffer* InBuffer::rawSignal(Container* value) {
    outputAt(1)->replaceSignal(nullptr);
    contextInput_->rawSignal(value);
    return this;
}

// Validity is judged on the outside pin: the answer is its converted value once pinged, and nil
// before that, whatever output 1 holds.
Container* InBuffer::outSignalIfValid() const { return contextInput_->inSignalIfValid(); }

InBuffer* InBuffer::postSignal(Container* value) {
    outputAt(1)->signal(value);
    return this;
}

InBuffer* InBuffer::postSharedSignal(Container* value) {
    outputAt(1)->sharedSignal(value);
    return this;
}

// Clears the arrival state of the buffer's own inputs and empties output 1; the context pin is not
// touched.
InBuffer* InBuffer::unping() {
    unpingInputs();
    outputAt(1)->signal(nullptr);
    return this;
}

QDC* InBuffer::probeSignal() const { return outputAt(1)->probeSignal(); }

// The output's answer is only borrowed, so a reference is added here for the caller to release.
InferredType* InBuffer::inferredType() const {
    InferredType* type = outputAt(1)->inferredType();
    return type ? type->addRef() : nullptr;
}

// This carries the type across the boundary: what the context pin infers from its outside source,
// under its own constraints, is set on output 1 before the base class goes on.
NPortDevice* InBuffer::inferTypes() {
    outputAt(1)->inferredType(contextInput_->inferredType());
    return NPortDevice::inferTypes();
}

std::int32_t InBuffer::qdcReg() const { return outputAt(1)->qdcReg(); }

}  // namespace qel
