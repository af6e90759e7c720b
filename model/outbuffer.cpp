// A context output as the objects inside see it, and the keys of its output block.

#include "model/outbuffer.h"

#include <cstring>
#include <string>

#include "model/inferredtype.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/stream.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(OutBuffer, "C@@");

Object* OutBuffer::initialize() {
    NPortDevice::initialize();
    optMask(nodeKind);
    inputTerminal_ = addInputAt(1);
    return this;
}

OutBuffer* OutBuffer::contextOutput(OutputTerm* pin) {
    contextOutput_ = pin;
    return this;
}

// The context pin's definition

const char* OutBuffer::name() const { return contextOutput_ ? contextOutput_->name() : NPortDevice::name(); }

NPortDevice* OutBuffer::name(const char* text) {
    if (!contextOutput_) return NPortDevice::name(text);
    contextOutput_->name(text);
    return setModified();
}

const char* OutBuffer::typeStr() const { return inputTerminal_->typeStr(); }
bool OutBuffer::constraintsLocked() const { return contextOutput_->constraintsLocked(); }
bool OutBuffer::nameLocked() const { return contextOutput_->nameLocked(); }
bool OutBuffer::isDataPin() const { return contextOutput_->isDataPin(); }
bool OutBuffer::isControlPin() const { return contextOutput_->isControlPin(); }
bool OutBuffer::isTriggerPin() const { return contextOutput_->isTriggerPin(); }
bool OutBuffer::isExceptionPin() const { return contextOutput_->isExceptionPin(); }
std::int16_t OutBuffer::pinType() const { return contextOutput_->pinType(); }
InferredType* OutBuffer::inferredType() const { return contextOutput_->inferredType(); }
Container* OutBuffer::signal() const { return contextOutput_->signal(); }
bool OutBuffer::isValid() const { return contextOutput_->isValid(); }

Container* OutBuffer::outSignalIfValid() const {
    if (Container* inside = inputTerminal_->signal()) return inside;
    return contextOutput_->outSignalIfValid();
}

QDC* OutBuffer::probeSignal() const {
    if (inputTerminal_->signal()) return inputTerminal_->probeSignal();
    return contextOutput_->probeSignal();
}

NPortDevice* OutBuffer::disconnectInput(std::int16_t n) {
    contextOutput_->sharedSignal(nullptr);
    return NPortDevice::disconnectInput(n);
}

NPortDevice* OutBuffer::inferTypes() {
    if (InferredType* type = inputTerminal_->inferredType()) contextOutput_->inferredType(type);
    return NPortDevice::inferTypes();
}

NPortDevice* OutBuffer::verifyInputConnections() {
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        const InputTerm* pin = inputAt(n);
        if (pin->isControlPin() || pin->isBound()) continue;
        const char* outputName = contextOutput_->name();
        const NPortDevice* owner = context();
        const int number = owner ? owner->offsetOfOutputNamed(outputName) : 0;
        const std::string text = std::string("\"") + (outputName ? outputName : "") + "\" (pin number " +
                                 std::to_string(number) + ")";
        errorNumberWithStr(300, text.c_str());
    }
    return this;
}

bool OutBuffer::contextEntry() {
    const bool answer = NPortDevice::contextEntry();
    pinged_ = false;
    return answer;
}

// The output block

void OutBuffer::saveToLevelOutput(Stream* writer, int level, OutputTerm* pin) const {
    const auto at = static_cast<std::int16_t>(level);
    static const char* const typeWords[] = {"data", "control", nullptr, "exception"};
    const std::int16_t type = pinType();
    if (type >= 0 && type <= 3 && typeWords[type]) writer->atPutNameValue(at, "type", typeWords[type]);
    writer->atPutNameStr(at, "name", name());
    if (const char* tag = contextOutput_->tag()) writer->atPutNameStr(at, "tag", tag);
    if (constraintsLocked() || nameLocked()) {
        writer->atPutName(at, "lock");
        if (nameLocked()) writer->putValue("name");
        if (constraintsLocked()) writer->putValue("constraints");
        writer->closeBlock();
    }
    writer->atPutNameValue(at, "optional", pin && pin->isOptional() ? "yes" : "no");
}

void OutBuffer::getFrom(const char* keyword, Stream* reader) {
    OutputTerm* pin = contextOutput_;
    if (std::strcmp(keyword, "type") == 0) {
        const bool wasLocked = pin->constraintsLocked();
        pin->lockConstraints(false);
        const std::string word = reader->nextArg();
        if (word == "data") {
            pin->pinType(PIN_DATA);
        } else if (word == "control") {
            pin->pinType(PIN_CONTROL);
        } else if (word == "exception") {
            pin->pinType(PIN_EXCEPTION);
            pin->replaceSignal(LongInt::new_());
        } else {
            // The constraints stay unlocked: the block is refused as a whole.
            errorNumberWithStrWithStr(641, "type ", word.c_str());
        }
        pin->lockConstraints(wasLocked);
    } else if (std::strcmp(keyword, "name") == 0) {
        const bool wasLocked = pin->nameLocked();
        pin->lockName(false);
        name(reader->nextArg());
        pin->lockName(wasLocked);
    } else if (std::strcmp(keyword, "tag") == 0) {
        pin->tag(reader->nextArg());
    } else if (std::strcmp(keyword, "lock") == 0) {
        while (const char* word = reader->optionalArg()) {
            if (std::strcmp(word, "name") == 0)
                pin->lockName(true);
            else if (std::strcmp(word, "constraints") == 0)
                pin->lockConstraints(true);
            else
                cautionWithStr("Unrecognized directive: \"locked %s\"", word);
        }
    } else if (std::strcmp(keyword, "optional") == 0) {
        const char* word = reader->nextArg();
        if (std::strcmp(word, "yes") == 0)
            pin->optional(true);
        else if (std::strcmp(word, "no") == 0)
            pin->optional(false);
        else
            cautionWithStr("Unrecognized directive: \"optional %s\"", word);
    } else if (std::strcmp(keyword, "locked") == 0) {
        if (std::strcmp(reader->nextArg(), "yes") == 0) pin->lock();
    } else {
        cautionWithStr("Unrecognized keyword: \"%s\"", keyword);
    }
}

std::int32_t OutBuffer::qdcReg() const { return inputTerminal_->qdcReg(); }

}  // namespace qel
