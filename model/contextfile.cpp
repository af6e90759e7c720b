// A context's implementation block in a program file: its objects, the connect lines
// between them and its own pins, the local user functions and the older settings.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/nulldevice.h"
#include "model/outbuffer.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/textis.h"

namespace qel {

namespace {

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Decimal digits, saturating at limit.
const char* readDigits(const char* p, std::int64_t limit, std::int64_t& value) {
    value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(limit, value * 10 + (*p - '0'));
    return p;
}

bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    return *a == *b;
}

// A placeholder's kind keyword is whatever text the reader took, a quoted one too: it
// is written as a word only when it reads back as that one word.
bool readsAsOneWord(const char* text) {
    if (!*text || *text == '"' || *text == '#') return false;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c == 0x7F || c == '(' || c == ')' || c == ',') return false;
    }
    return true;
}

// "D12:1": a letter, the number, a colon and the pin, into a buffer that holds any.
struct EndText {
    EndText(char letter, std::int32_t number, std::int16_t pin) {
        text[0] = letter;
        char* end = std::to_chars(text + 1, text + 13, number).ptr;
        *end++ = ':';
        *std::to_chars(end, text + sizeof text - 1, pin).ptr = '\0';
    }
    char text[24];
};

// The objects' places in the list by address, in one table: a node allocated per object
// would cost the save more than all its lookups.
class Positions {
public:
    explicit Positions(const std::vector<NPortDevice*>& objects) {
        while (slots_.size() < 2 * objects.size()) slots_.resize(2 * slots_.size());
        mask_ = slots_.size() - 1;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Slot& slot = slots_[probe(objects[i])];
            // The first place of an object listed twice.
            if (!slot.object) slot = {objects[i], static_cast<int>(i)};
        }
    }
    // -1 when the object is not in the list.
    int find(const NPortDevice* object) const { return slots_[probe(object)].place; }

private:
    struct Slot {
        const NPortDevice* object = nullptr;
        int place = -1;
    };
    // The object's slot, or the empty one where it would go.
    std::size_t probe(const NPortDevice* object) const {
        std::size_t i = (reinterpret_cast<std::uintptr_t>(object) * 0x9E3779B97F4A7C15u >> 32) & mask_;
        while (slots_[i].object && slots_[i].object != object) i = (i + 1) & mask_;
        return i;
    }
    std::vector<Slot> slots_ = std::vector<Slot>(16);
    std::size_t mask_ = 15;
};

}  // namespace

Context::ConnectEnd Context::parseConnectEnd(const char* text) {
    ConnectEnd end;
    const char* p = skipBlanks(text);
    if (*p) end.letter = *p++;
    std::int64_t value = 0;
    p = readDigits(skipBlanks(p), std::numeric_limits<std::int32_t>::max(), value);
    end.number = static_cast<std::int32_t>(value);
    p = skipBlanks(p);
    if (*p == ':') ++p;
    readDigits(skipBlanks(p), std::numeric_limits<std::int16_t>::max(), value);
    end.pin = static_cast<std::int16_t>(value);
    return end;
}

// Writing

void Context::saveObjectsToLevel(const std::vector<NPortDevice*>& objects, Stream* writer, int level,
                                 bool selection) const {
    const auto at = static_cast<std::int16_t>(level);
    const int count = static_cast<int>(objects.size());
    for (int i = 0; i < count; ++i) {
        NPortDevice* d = objects[static_cast<std::size_t>(i)];
        const auto* placeholder =
            d->isKindOf(NullDevice::classRecord()) ? static_cast<const NullDevice*>(d) : nullptr;
        const char* kind = placeholder ? placeholder->kind() : IPFiler::deviceTypeAt(d->devTypeIndex());
        if (selection)
            writer->atPutName(at, "component")->putLong(i);
        else
            writer->atPutName(at, "device")->putLong(d->IDNumber());
        if (readsAsOneWord(kind))
            writer->putValue(kind);
        else
            writer->putStr(kind);
        writer->newLine();
        d->saveToLevel(writer, level + 1);
        writer->closeBlockAt(at);
    }
    // A line is written from its destination; its source is an object here or one of
    // the context's input pins. Positions are looked up by address: a search per line
    // would make large programs quadratic to save.
    const Positions positions(objects);
    auto connect = [&](const InputTerm* pin, const EndText& to) {
        NPortDevice* source = pin->sourceDevice();
        if (!source) return;
        const int found = positions.find(source);
        // A selection keeps only the lines among its objects.
        if (selection && found < 0) return;
        const EndText from = found >= 0 ? EndText('D', found, pin->sourcePin())
                                        : EndText('I', offsetOfInputBuffer(source), pin->sourcePin());
        writer->atPutName(static_cast<std::int16_t>(level + 1), "connect")
            ->putValue(from.text)
            ->putValue(to.text)
            ->closeBlock();
    };
    writer->atPutName(at, "configuration")->newLine();
    for (int i = 0; i < count; ++i) {
        NPortDevice* d = objects[static_cast<std::size_t>(i)];
        for (std::int16_t j = 0; j <= d->numInputs(); ++j) connect(d->inputAt(j), EndText('D', i, j));
    }
    for (std::int16_t n = 1; !selection && n <= numOutputs(); ++n)
        connect(outputBufferAt(n)->inputAt(1), EndText('O', n, 1));
    writer->closeBlockAt(at);
}

void Context::saveImplementationToLevel(Stream* writer, int level) {
    std::vector<NPortDevice*> objects;
    objects.reserve(static_cast<std::size_t>(numDevices()));
    for (int i = 0; i < numDevices(); ++i) objects.push_back(deviceAt(i));
    saveObjectsToLevel(objects, writer, level, false);
    if (showOnExec_) {
        const auto at = static_cast<std::int16_t>(level);
        // The pop-up panel is the editor's and writes itself there; the block says
        // the context shows one.
        writer->atPutName(at, "ShowOnExecPanel")->newLine();
        writer->closeBlockAt(at);
    }
}

void Context::saveOutputToLevel(std::int16_t n, Stream* writer, int level) {
    const OutBuffer* buffer = outputBufferAt(n);
    if (!buffer) return;
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "output")->putLong(n)->newLine();
    buffer->saveToLevelOutput(writer, level + 1, outputAt(n));
    writer->closeBlockAt(at);
}

// Reading

OutputTerm* Context::getOutputFrom(Stream* reader) {
    OutputTerm* pin = addOutput();
    OutBuffer* buffer = outputBufferAt(numOutputs());
    buffer->contextOutput(pin);
    while (const char* keyword = reader->nextKey()) {
        const std::string key = keyword;
        buffer->getFrom(key.c_str(), reader);
        reader->findClosure();
    }
    return pin;
}

void Context::getImplementationFrom(Stream* reader) {
    if (compiled_) uncompile();
    while (const char* keyword = reader->nextKey()) {
        const std::string key = keyword;
        if (getPropertyFrom(key.c_str(), reader)) {
            // read as a property
        } else if (key == "device" || key == "component") {
            const std::int32_t id = reader->nextInt32();
            if (id >= nextIDNumber_ && id < std::numeric_limits<std::int32_t>::max()) nextIDNumber_ = id + 1;
            const std::string kind = reader->nextArg();
            Owned<NPortDevice> d(ProgramFile::getDevice(kind.c_str(), false, reader));
            d->IDNumber(id);
            if (errorState.debugLevel > 3)
                std::fprintf(stderr, "Loaded device (%ld) '%s'\n", static_cast<long>(id), d->name());
            deviceList_->add(d.get());
            noteIfContext(d.get());
            d.release()->context(this);
            compiled_ = false;
        } else if (key == "UserFunctions" || key == "registry") {
            getUserFunctionsFrom(reader);
        } else if (key == "popupTitle") {
            if (std::strcmp(reader->nextArg(), "off") == 0) showPopupTitle_ = false;
        } else if (key == "popupBorder") {
            if (std::strcmp(reader->nextArg(), "off") == 0) showPopupBorder_ = false;
        } else if (key == "canTimeSlice") {
            reader->nextArg();
        } else if (key == "retainGlobals") {
            modelSession().deleteGlobalsAtPrerun = !sameIgnoringCase(reader->nextArg(), "yes");
        } else if (textStartsWith(key.c_str(), "attr")) {
            const std::string word = reader->nextArg();
            getAttributeFrom(word.c_str(), reader);
        } else if (textStartsWith(key.c_str(), "config")) {
            getConfigurationFrom(reader);
        } else if (key == "ShowOnExecPanel") {
            // The pop-up panel is the editor's; until it is made, its block is skipped.
            showOnExec_ = true;
            // Panels of files before save format 2.0 could always be moved.
            if (modelSession().loadRevision < 20000) popupMoveable(true);
        } else {
            cautionWithIntWithStr("line %d: ignoring unknown keyword '%s'", reader->keyLineNumber(), key.c_str());
        }
        reader->findClosure();
    }
}

void Context::getConfigurationFrom(Stream* reader) {
    while (const char* keyword = reader->nextKey()) {
        if (textStartsWith(keyword, "conn")) {
            const ConnectEnd from = parseConnectEnd(reader->nextArg());
            const ConnectEnd to = parseConnectEnd(reader->nextArg());
            auto buffer = [](const auto& list, std::int32_t k) -> NPortDevice* {
                if (k < 0 || static_cast<std::size_t>(k) >= list.size() || !list[static_cast<std::size_t>(k)])
                    errNumberWithStr(401, "connect line end out of range");
                return list[static_cast<std::size_t>(k)];
            };
            NPortDevice* source = from.letter == 'D' ? deviceAt(from.number) : buffer(inputBuffers_, from.number);
            NPortDevice* destination = to.letter == 'D' ? deviceAt(to.number) : buffer(outputBuffers_, to.number);
            // The input is checked first (pin number, a second source), so a bad line
            // leaves no half-made end on the source's output.
            destination->connectInputTo(to.pin, source, from.pin);
        } else {
            cautionWithIntWithStr("line %d: ignoring unknown keyword '%s'", reader->keyLineNumber(), keyword);
        }
        reader->findClosure();
    }
}

void Context::getUserFunctionsFrom(Stream* reader) {
    auto* root = dynamic_cast<RootContext*>(rootContext());
    while (const char* keyword = reader->nextKey()) {
        const std::string key = keyword;
        if (key == "context") {
            std::int32_t id = root ? root->nextFuncIDNumber() : 0;
            if (const char* arg = reader->optionalArg()) id = static_cast<std::int32_t>(std::strtol(arg, nullptr, 10));
            if (root && id >= root->nextFuncIDNumber() && id < std::numeric_limits<std::int32_t>::max())
                root->nextFuncIDNumber(id + 1);
            Owned<NPortDevice> function(ProgramFile::getDevice("UserFunction", false, reader));
            function->IDNumber(id);
            if (errorState.debugLevel > 3)
                std::fprintf(stderr, "Loaded UserFunction (%ld) '%s'\n", static_cast<long>(id), function->name());
            addLocalUF(function.release());
        } else if (key == "nextID") {
            const std::int32_t next = reader->nextInt32();
            if (root) root->nextFuncIDNumber(next);
        }
        reader->findClosure();
    }
}

void Context::addLocalUF(NPortDevice* function) {
    if (auto* parent = dynamic_cast<Context*>(context())) {
        parent->addLocalUF(function);
        return;
    }
    Owned<NPortDevice> orphan(function);
    cautionWithStr("ignoring user function '%s' outside a main program", function->name());
}

}  // namespace qel
