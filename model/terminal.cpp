/*
 * Holds a pin's definition and guards its changes: name asks the name lock, and pinType,
 * requireType and requireShape ask the constraint lock before they store a value. Reading from a
 * program file takes another path, since getFrom and its helpers set the fields directly and so
 * work whatever the locks say. saveToLevel writes settings that differ from the defaults, under
 * the keys getFrom reads. Subclasses supply the pin's direction and value through isInputTerm,
 * probedValue and adoptErrorValue.
 */
#include "model/terminal.h"

#include <cstring>

#include "model/editcount.h"
#include "model/modelhooks.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

// The cast picks the setter, since pinType is also the name of the getter.
QEL_DEFINE_CLASS(Terminal, "**sssCCC@i", QEL_METHOD("isInputTerm", &Terminal::isInputTerm),
                 QEL_METHOD("pinType:", static_cast<Terminal* (Terminal::*)(std::int16_t)>(&Terminal::pinType)),
                 QEL_METHOD("requireType:", &Terminal::requireType),
                 QEL_METHOD("requireShape:", &Terminal::requireShape));

namespace {


// The types a pin may require; Enum reads as Text.
bool acceptedType(std::int16_t t) {
    switch (t) {
        case EVAL_ANY: case EVAL_TEXT: case EVAL_INT16: case EVAL_INT32: case EVAL_REAL: case EVAL_COMPLEX:
        case EVAL_PCOMPLEX: case EVAL_COORD: case EVAL_WAVEFORM: case EVAL_SPECTRUM: case EVAL_RECORD:
        case EVAL_OBJECT:
            return true;
        default:
            return false;
    }
}

}  // namespace

Terminal* Terminal::tag(const char* text) {
    // The flag tells no tag from an empty one: an empty text reads back as empty and is saved,
    // null reads back as null and is not.
    hasTag_ = text != nullptr;
    tag_.assign(text ? text : "");
    return this;
}

const char* Terminal::name() const { return hasName_ ? name_.c_str() : DepObject::name(); }

Terminal* Terminal::name(const char* text) {
    if (nameLocked_) raiseNamed(this, NamedError::terminalLocked);
    // Presence counts as well as text: going from no name to an empty one is a rename, while
    // setting the same name again raises no edit count and sends no change.
    const bool renamed = hasName_ != (text != nullptr) || name_ != (text ? text : "");
    hasName_ = text != nullptr;
    name_.assign(text ? text : "");
    // Objects that look their inputs up by name hear of it, and what a run found by
    // the old name is found again.
    if (renamed) {
        ++editCount;
        changedAt(Change::title, 0);
    }
    return this;
}

bool Terminal::isInputTerm() const { subclassResponsibility("isInputTerm"); }

Terminal* Terminal::optional(bool flag) {
    optional_ = flag;
    return this;
}

Terminal* Terminal::lockName(bool flag) {
    nameLocked_ = flag;
    return this;
}

Terminal* Terminal::lockConstraints(bool flag) {
    constraintsLocked_ = flag;
    return this;
}

Terminal* Terminal::lock() { return lockName(true)->lockConstraints(true); }
Terminal* Terminal::unlock() { return lockName(false)->lockConstraints(false); }

Terminal* Terminal::checkConstraintsUnlocked() {
    // The setters call this before they look at the new value, so a refusal leaves the pin as it
    // was.
    if (constraintsLocked_) raiseNamed(this, NamedError::terminalLocked);
    return this;
}

Terminal* Terminal::pinType(std::int16_t type) {
    checkConstraintsUnlocked();
    // Keeps pinType_ within 0 to 3, which saveToLevel relies on when it indexes its four type
    // words.
    if (type < PIN_DATA || type > PIN_EXCEPTION) raiseNamed(this, NamedError::unknownPinType, type);
    pinType_ = type;
    return this;
}

Terminal* Terminal::requireType(std::int16_t evaltype) {
    checkConstraintsUnlocked();
    // Turned before the check, because acceptedType does not list Enum and would refuse it.
    if (evaltype == EVAL_ENUM) evaltype = EVAL_TEXT;
    if (!acceptedType(evaltype)) raiseNamed(this, NamedError::unknownDataType, evaltype);
    requiredType_ = evaltype;
    return this;
}

Terminal* Terminal::requireShape(std::int16_t shape) {
    checkConstraintsUnlocked();
    if (shape < SHAPE_SCALAR || shape > SHAPE_ANY) raiseNamed(this, NamedError::unknownShape, shape);
    requiredShape_ = shape;
    return this;
}

Terminal* Terminal::hostDevice(NPortDevice* host) {
    host_ = host;
    return this;
}

Terminal* Terminal::qdcReg(std::int32_t reg) {
    qdcReg_ = reg;
    return this;
}

QDC* Terminal::probeSignal() {
    if (isCompilerEnabled()) {
        const auto registerValue = modelHooks().compiledRegisterValue;
        // Without a hook or a host there is no register to ask for; probedValue is not tried
        // instead.
        if (!registerValue || !host_) return nullptr;
        return registerValue(host_->context(), qdcReg_);
    }
    Container* value = probedValue();
    return value ? value->writableQdp() : nullptr;
}

Container* Terminal::probedValue() { return nullptr; }

// A bare pin holds no value.
void Terminal::adoptErrorValue(Container* value) { Owned<Container> dropped(value); }

void Terminal::changePinNumberFromTo(std::int16_t, std::int16_t) {}

void Terminal::saveToLevel(Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    // Indexed by pinType_. The first entry is null because a data pin writes no type; a new pin
    // read without that key stays a data pin.
    static const char* const typeWords[] = {nullptr, "control", "trigger", "exception"};
    if (pinType_ != PIN_DATA) writer->atPutNameValue(at, "type", typeWords[pinType_]);
    if (hasName_) writer->atPutNameStr(at, "name", name_.c_str());
    if (hasTag_) writer->atPutNameStr(at, "tag", tag_.c_str());
    // Trigger and exception pins leave out their requirements even when set, and a pin that takes
    // any type and shape writes no block.
    if ((isDataPin() || isControlPin()) && (requiredType_ != EVAL_ANY || requiredShape_ != SHAPE_ANY)) {
        writer->atPutName(at, "requires")->newLine();
        if (requiredType_ != EVAL_ANY)
            writer->atPutNameValue(at + 1, "datatype", Container::strForType(requiredType_));
        if (requiredShape_ != SHAPE_ANY) writer->atPutNameStr(at + 1, "shape", Container::strForShape(requiredShape_));
        writer->closeBlockAt(at);
    }
    const bool writeConstraints = constraintsLocked_ && isInputTerm();
    if (nameLocked_ || writeConstraints) {
        writer->atPutName(at, "lock");
        if (nameLocked_) writer->putValue("name");
        if (constraintsLocked_) writer->putValue("constraints");
        writer->closeBlock();
    }
    if (optional_) writer->atPutNameValue(at, "optional", "yes");
}

void Terminal::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "type") == 0) {
        const char* word = reader->nextArg();
        if (std::strcmp(word, "control") == 0) {
            pinType_ = PIN_CONTROL;
        } else if (std::strcmp(word, "trigger") == 0) {
            pinType_ = PIN_TRIGGER;
        } else if (std::strcmp(word, "exception") == 0) {
            pinType_ = PIN_EXCEPTION;
            // A fresh number is handed over to hold the error; a bare pin drops it at once, and a
            // subclass may keep it.
            adoptErrorValue(LongInt::new_());
        } else {
            pinType_ = PIN_DATA;
        }
    } else if (std::strcmp(keyword, "name") == 0) {
        const char* text = reader->nextArg();
        hasName_ = true;
        // Set past the name setter: a locked name is no obstacle while reading, and no edit or
        // change is reported.
        name_.assign(text);
    } else if (std::strcmp(keyword, "tag") == 0) {
        tag(reader->nextArg());
    } else if (std::strcmp(keyword, "requires") == 0) {
        readRequires(reader);
    } else if (std::strncmp(keyword, "lock", 4) == 0) {
        readLock(reader);
    } else if (std::strcmp(keyword, "optional") == 0) {
        readOptional(reader);
    } else {
        DepObject::getFrom(keyword, reader);
    }
}

void Terminal::readRequires(Stream* reader) {
    while (const char* key = reader->nextKey()) {
        // The key datatype, as saveToLevel writes it, matches by its first four letters.
        if (std::strncmp(key, "data", 4) == 0) {
            std::int16_t type = Container::typeForStr(reader->nextArg());
            if (type == EVAL_ENUM) type = EVAL_TEXT;
            // A name the value classes know is not yet a type a pin can carry.
            if (!acceptedType(type)) raiseNamed(this, NamedError::unknownDataType, type);
            requiredType_ = type;
        } else if (std::strcmp(key, "shape") == 0) {
            requiredShape_ = Container::shapeForStr(reader->nextArg());
        } else if (std::strcmp(key, "numFields") == 0) {
            // Read only to move past it; the number is not kept.
            reader->nextInt32();
        } else {
            cautionWithStr("do not understand \"requires %s\"", key);
        }
        // Runs after unknown keys too, so a caution does not end the reading of the block.
        reader->findClosure();
    }
}

void Terminal::readLock(Stream* reader) {
    // Words add locks and none removes one; name and constraints may both follow, in either order.
    while (const char* word = reader->optionalArg()) {
        if (std::strcmp(word, "name") == 0)
            nameLocked_ = true;
        else if (std::strcmp(word, "constraints") == 0)
            constraintsLocked_ = true;
        else
            cautionWithStr("Unrecognized directive: \"lock %s\"", word);
    }
}

void Terminal::readOptional(Stream* reader) {
    // A word other than yes or no brings a caution and leaves the flag as it was.
    const char* word = reader->nextArg();
    if (std::strcmp(word, "yes") == 0)
        optional_ = true;
    else if (std::strcmp(word, "no") == 0)
        optional_ = false;
    else
        cautionWithStr("Unrecognized directive: \"optional %s\"", word);
}

}  // namespace qel
