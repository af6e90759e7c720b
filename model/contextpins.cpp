// A context's own pins and the objects that stand for them inside.

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"

namespace qel {

namespace {

// Null slots are skipped, so looking for a null buffer gives -1 rather than the first empty slot.
template <class Buffer>
int offsetIn(const std::vector<Buffer*>& buffers, const NPortDevice* buffer) {
    for (std::size_t i = 0; i < buffers.size(); ++i)
        if (buffers[i] && buffers[i] == buffer) return static_cast<int>(i);
    return -1;
}

template <class Buffer>
void freeBufferAt(std::vector<Buffer*>& buffers, std::int16_t n) {
    // Slot 0 is never freed, and a number past the end is ignored, as for a pin that has no
    // buffer.
    if (n <= 0 || n >= static_cast<std::int16_t>(buffers.size())) return;
    Buffer* buffer = buffers[n];
    // Taken out of the vector before it is freed, so the context never holds a pointer to a freed
    // buffer; the buffers behind it move down one, in step with their pins.
    buffers.erase(buffers.begin() + n);
    if (!buffer) return;
    buffer->NPortDevice::context(nullptr);
    buffer->free();
}

}  // namespace

// Keeps inputBuffers_ parallel to the pins: the buffer of pin n sits at index n, which is why slot
// 0 must exist before pin 1 is added. Adding at 2 moves the buffer at index 2 to index 3. Pin 0
// and below get no buffer and go straight to the base.
InputTerm* Context::addInputAt(std::int16_t n) {
    if (n <= 0) return NPortDevice::addInputAt(n);
    // Made first, so a refused pin number leaves no pin without its buffer.
    Owned<InBuffer> buffer(InBuffer::new_());
    InputTerm* pin = NPortDevice::addInputAt(n);
    buffer->NPortDevice::context(this);
    buffer->contextInput(pin);
    inputBuffers_.insert(inputBuffers_.begin() + n, buffer.release());
    return pin;
}

// Same order as addInputAt(): buffer made, pin added, the two linked, and only then is ownership
// handed to the vector.
OutputTerm* Context::addOutputAt(std::int16_t n) {
    if (n <= 0) return NPortDevice::addOutputAt(n);
    Owned<OutBuffer> buffer(OutBuffer::new_());
    OutputTerm* pin = NPortDevice::addOutputAt(n);
    buffer->NPortDevice::context(this);
    buffer->contextOutput(pin);
    outputBuffers_.insert(outputBuffers_.begin() + n, buffer.release());
    return pin;
}

// The pin goes before its buffer, so if the base refuses n by raising, the buffer is still there
// for the pin that stays.
NPortDevice* Context::deleteInput(std::int16_t n) {
    NPortDevice::deleteInput(n);
    freeBufferAt(inputBuffers_, n);
    return this;
}

NPortDevice* Context::deleteOutput(std::int16_t n) {
    NPortDevice::deleteOutput(n);
    freeBufferAt(outputBuffers_, n);
    return this;
}

NPortDevice* Context::disconnectInput(std::int16_t n) {
    // The buffer's value inside goes first; the base checks the lower bound.
    if (n > numInputs()) inputAt(n);
    // Output 1 of the buffer is where the pin's value appears inside the context; dropping its
    // shared signal keeps the objects inside from seeing the old value after the pin is
    // disconnected.
    if (InBuffer* buffer = n > 0 ? inputBufferAt(n) : nullptr) buffer->outputAt(1)->sharedSignal(nullptr);
    return NPortDevice::disconnectInput(n);
}

// May give null for a valid pin, when its slot is empty or the vector is shorter than the pin
// list, so callers check the result.
InBuffer* Context::inputBufferAt(std::int16_t n) const {
    inputAt(n);  // 301 outside 0..numInputs
    return n < static_cast<std::int16_t>(inputBuffers_.size()) ? inputBuffers_[n] : nullptr;
}

OutBuffer* Context::outputBufferAt(std::int16_t n) const {
    // Error 310 carries the number asked for and the allowed range, 0 to numOutputs().
    if (n < 0 || n > numOutputs()) errorNumberWithIntWithIntWithInt(310, n, 0, numOutputs());
    return n < static_cast<std::int16_t>(outputBuffers_.size()) ? outputBuffers_[n] : nullptr;
}

// Since buffers and pins share their index, the offset is also the pin number, and -1 means the
// buffer is not one of this context's.
int Context::offsetOfInputBuffer(const NPortDevice* buffer) const { return offsetIn(inputBuffers_, buffer); }
int Context::offsetOfOutputBuffer(const NPortDevice* buffer) const { return offsetIn(outputBuffers_, buffer); }

// The handler's buffer is taken to be the last one, so the base call must leave it at the end of
// outputBuffers_, which must not be empty for back(). Its input terminal is locked, unlike that of
// a buffer made by addOutputAt() alone.
OutputTerm* Context::addExceptionHandler() {
    OutputTerm* pin = NPortDevice::addExceptionHandler();
    if (OutBuffer* buffer = outputBuffers_.back()) {
        buffer->contextOutput(pin);
        buffer->inputTerminal()->lock();
    }
    return pin;
}

// The base's names plus one more, the name the next added input would get. The caller owns the
// list.
StrArray* Context::dataInputNames() const {
    Owned<StrArray> names(NPortDevice::dataInputNames());
    names->addStr(nextInputName());
    return names.release();
}

// Starts from an empty list, not from the base's as the inputs do, so the next output's name is
// the only entry.
StrArray* Context::dataOutputNames() const {
    Owned<StrArray> names(StrArray::new_());
    names->addStr(nextOutputName());
    return names.release();
}

StrArray* Context::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    // Must stay the same word that configControlInputNamedAt() tests for.
    names->addStr("Print");
    return names.release();
}

void Context::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (name && sc_strieq(name, "Print")) {
        // Binds the pin to the printObject method of the context; other names, and null, are left
        // to the base.
        inputAt(n)->message(msgInternSelector("printObject")->id);
        return;
    }
    NPortDevice::configControlInputNamedAt(name, n);
}

}  // namespace qel
