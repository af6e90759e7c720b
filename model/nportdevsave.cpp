// One object's block in a program file: writing it, and reading the keys the
// program-file reader hands the object.

#include <algorithm>
#include <cstring>
#include <string>

#include "model/context.h"
#include "model/inputterm.h"
#include "model/keptviews.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/textis.h"

namespace qel {

namespace {

// Takes back the pin just appended unless the reading of it was completed: a pin whose
// block raised, or a control input the kind refused, is not kept.
class PinUndo {
public:
    PinUndo(NPortDevice* device, bool input) : device_(device), input_(input) {}
    // The pin to take back is whichever is last: pins are numbered from 1, so numInputs() and
    // numOutputs() are the numbers of the newest ones. No other pin may be appended while an undo
    // is still pending, or that one would go instead.
    ~PinUndo() {
        if (done_) return;
        if (input_)
            device_->deleteInput(device_->numInputs());
        else
            device_->deleteOutput(device_->numOutputs());
    }
    PinUndo(const PinUndo&) = delete;
    PinUndo& operator=(const PinUndo&) = delete;
    void done() { done_ = true; }

private:
    NPortDevice* device_;
    bool input_;
    bool done_ = false;
};

// The oldest revision whose descriptions are raw indented lines.
constexpr std::int32_t lastRawDescriptionRevision = 12000;

}  // namespace

// Writing

void NPortDevice::saveToLevel(Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    savePropertiesToLevel(writer, level);
    // Slot 0 is included in both counts, so more than 1 means at least one numbered pin. An object
    // without any gets no "interface" block.
    if (inputCount_ > 1 || outputCount_ > 1) {
        writer->atPutName(at, "interface")->newLine();
        saveInterfaceToLevel(writer, level + 1);
        writer->closeBlockAt(at);
    }
    if (hasImplementation()) {
        // getFrom sends both words to getImplementationFrom, so the choice changes the text of the
        // file but not how it is read.
        writer->atPutName(at, isUserFunction() || isUserObject() ? "deviceList" : "implementation")->newLine();
        saveImplementationToLevel(writer, level + 1);
        writer->closeBlockAt(at);
    }
    const Context* context = asContext(this);
    saveKeptViewBlocks(this, context ? context->contextCarrier() : nullptr, writer, level);
}

void NPortDevice::saveInterfaceToLevel(Stream* writer, int level) {
    for (std::int16_t n = 1; n <= numInputs(); ++n) saveInputToLevel(n, writer, level);
    for (std::int16_t n = 1; n <= numOutputs(); ++n) saveOutputToLevel(n, writer, level);
}

void NPortDevice::saveInputToLevel(std::int16_t n, Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "input")->putLong(n)->newLine();
    inputAt(n)->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

void NPortDevice::saveOutputToLevel(std::int16_t n, Stream* writer, int level) {
    // Checked before the header is written, so that a bad number does not leave an opened block
    // behind.
    checkOutput(n);
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "output")->putLong(n)->newLine();
    outputAt(n)->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

// Reading

void NPortDevice::getFrom(const char* keyword, Stream* reader) {
    // Whatever key is not matched below goes on to DepObject. Most keys are compared in full, but
    // "impl" is matched as a prefix, so "implementation" and any other key that starts that way
    // are taken alike.
    const std::string key = keyword;
    if (key == "properties") {
        getPropertiesFrom(reader);
    } else if (key == "interface") {
        getInterfaceFrom(reader);
    } else if (key == "deviceList" || textStartsWith(keyword, "impl")) {
        getImplementationFrom(reader);
    } else if (key == "name") {
        name(reader->nextArg());
    } else if (key == "helpLink") {
        helpLink(reader->nextArg());
    } else if (key == "description2") {
        const std::int32_t count = reader->nextInt32();
        Owned<StrArray> lines(StrArray::new_());
        for (std::int32_t i = 0; i < count; ++i) {
            const char* line = reader->nextString(1);
            if (!line) break;
            lines->addStr(line);
        }
        description(lines.release());
    } else if (key == "description") {
        std::int32_t count = reader->nextInt32();
        // The limit itself is included: a file of revision 12000 has raw lines, while one of 12001
        // has its lines read by nextString.
        const bool raw = modelSession().loadRevision <= lastRawDescriptionRevision;
        std::int32_t indent = 0;
        if (raw) {
            indent = reader->nextInt32();
            // A negative indent cast to size_t would become a huge number, and the min below would
            // then cut each line down to nothing.
            if (indent < 0) raiseNamed(this, NamedError::negativeNotePadIndent);
        }
        const unsigned char next = reader->peekAhead();
        // After the numbers the reader may still stand on the end of their line; without this step
        // readLine could return that empty remainder as the first line of the description.
        if (next == '\r' || next == '\n') reader->nextLine();
        Owned<StrArray> lines(StrArray::new_());
        for (; count > 0; --count) {
            // In a raw block the leading characters are cut by number, whatever they are: with an
            // indent of 4, a line of four blanks and abc gives abc, while the line ab gives min(2,
            // 4) = 2 and so an empty text.
            const char* line = raw ? reader->readLine() : reader->nextString(1);
            if (!line) break;
            // A line shorter than the indentation is an empty line.
            lines->addStr(raw ? line + std::min<std::size_t>(std::strlen(line), static_cast<std::size_t>(indent))
                              : line);
        }
        description(lines.release());
    } else if (key == "subType") {
        reader->nextArg();
    } else if (key == "automationRefs") {
        getTypeLibInfoFromName(reader, "automationRef");
    } else if (key == "activexControls") {
        getTypeLibInfoFromName(reader, "activexControl");
    } else {
        DepObject::getFrom(keyword, reader);
    }
}

void NPortDevice::getTypeLibInfoFromName(Stream*, const char* name) {
    cautionWithStr("ignoring unknown keyword '%s'", name);
}

void NPortDevice::getInterfaceFrom(Stream* reader) {
    while (const char* keyword = reader->nextKey()) {
        const std::string key = keyword;
        if (key == "input") {
            const auto number = static_cast<std::int16_t>(reader->nextInt32());
            if (number >= 1) {
                // Pins are appended in the order read: the number written only says
                // whether the block counts.
                const std::int16_t n = static_cast<std::int16_t>(numInputs() + 1);
                // Needed because getInputFrom adds the pin first and fills it afterwards: if the
                // reading raises, the half-read pin is already on the device. On a device with no
                // pins, input blocks numbered 5 and 2 become pins 1 and 2.
                PinUndo undo(this, true);
                InputTerm* pin = getInputFrom(reader);
                if (pin->isControlPin()) configControlInputNamedAt(pin->name(), n);
                // Only from here on is the pin kept. The call has to follow
                // configControlInputNamedAt, which can refuse the pin by raising, and it precedes
                // changedAt, so dependents are told of a pin that stays.
                undo.done();
                changedAt(Change::inputAdded, n);
            }
        } else if (key == "output") {
            const auto number = static_cast<std::int16_t>(reader->nextInt32());
            if (number >= 1) {
                PinUndo undo(this, false);
                getOutputFrom(reader);
                undo.done();
                changedAt(Change::outputAdded, numOutputs());
            }
        } else if (key == "data") {
            const std::string word = reader->nextArg();
            if (word != "in" && word != "out") errorNumberWithStrWithStr(641, "data ", word.c_str());
            reader->nextInt32();
        } else if (key == "sequence") {
            reader->nextArg();
        } else if (key == "buffers") {
            const std::string word = reader->nextArg();
            if (word != "in") errorNumberWithStrWithStr(640, "'in'", word.c_str());
            while (const char* inner = reader->nextKey()) {
                if (std::strcmp(inner, "buffer") != 0) errorNumberWithStrWithStr(640, "'buffer'", inner);
                // The tag is looked up among the pins read so far, so the "input" block has to
                // come before the "buffers" block that names it.
                InputTerm* pin = inputTagged(reader->nextArg());
                if (!pin) raiseNamed(this, NamedError::bufferTagUnknown);
                pin->isBuffered(true);
                reader->findClosure();
            }
        } else {
            getInterfaceComponentFrom(key.c_str(), reader);
        }
        reader->findClosure();
    }
}

InputTerm* NPortDevice::getInputFrom(Stream* reader) {
    InputTerm* pin = addInput();
    pin->getFrom(reader);
    return pin;
}

OutputTerm* NPortDevice::getOutputFrom(Stream* reader) {
    OutputTerm* pin = addOutput();
    pin->getFrom(reader);
    return pin;
}

void NPortDevice::getInterfaceComponentFrom(const char* key, Stream* reader) {
    cautionWithIntWithStr("line %d: ignoring unknown keyword '%s'", reader->keyLineNumber(), key);
}

void NPortDevice::getImplementationFrom(Stream* reader) {
    while (const char* keyword = reader->nextKey()) {
        const std::string key = keyword;
        // Properties are tried first, so a key that names one is taken as such even if it starts
        // with attr, proc or comp. This works because getPropertyFrom reads nothing when it
        // returns false.
        if (getPropertyFrom(key.c_str(), reader)) {
            // read as a property
        } else if (textStartsWith(key.c_str(), "attr")) {
            const char* word = reader->nextArg();
            getAttributeFrom(std::string(word ? word : "").c_str(), reader);
        } else if (textStartsWith(key.c_str(), "proc")) {
            getProcedureFrom(key.c_str(), reader);
        } else if (textStartsWith(key.c_str(), "comp")) {
            const char* name = reader->nextArg();
            getComponentFrom(std::string(name ? name : "").c_str(), reader);
        } else {
            getComponentFrom(key.c_str(), reader);
        }
        reader->findClosure();
    }
}

void NPortDevice::getComponentFrom(const char* name, Stream* reader) {
    // For a name that came after a comp key this is the first look in the property list; for a
    // bare key the caller has already tried it.
    if (getPropertyFrom(name, reader)) return;
    cautionWithIntWithStr("line %d: ignoring unknown comp '%s'", reader->keyLineNumber(), name);
}

void NPortDevice::getAttributeFrom(const char* word, Stream* reader) {
    if (std::strcmp(word, "breakpoint") == 0)
        breakpoint(true);
    else
        cautionWithIntWithStr("line %d: ignoring unknown attribute '%s'", reader->keyLineNumber(), word);
}

void NPortDevice::getProcedureFrom(const char* key, Stream* reader) {
    cautionWithIntWithStr("line %d: ignoring unknown procedure '%s'", reader->keyLineNumber(), key);
}

Object* NPortDevice::awake() {
    DepObject::awake();
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        InputTerm* pin = inputAt(n);
        // Reading the "buffers" block only sets the flag; the selector that goes with it is
        // derived from the tag here.
        if (pin->isBuffered()) pin->compAccessSelector(accessSelectorFor(pin->tag()));
    }
    return this;
}

}  // namespace qel
