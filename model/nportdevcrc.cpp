// The object's fingerprint, which profiling records keep to tell whether a context
// changed, and its line in the call graph.

#include <cstdio>
#include <string>

#include "model/context.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "runtime/crc32.h"
#include "values/container.h"

namespace qel {

namespace {

// Where a line's source stands: its place among the objects after the first prefix,
// or, for an input object, its place among those after the second.
std::string placeOf(const Context* owner, const NPortDevice* source, std::int16_t pin, const char* objectPrefix,
                    const char* inputPrefix) {
    // Without an owner the position stays -1 and still counts as an object, so pin 2 of such a
    // source gives "D-1:2". The input lookup below is reached only when an owner exists but does
    // not list the source.
    const int position = owner ? owner->offsetOf(source) : -1;
    const bool object = position >= 0 || !owner;
    return std::string(object ? objectPrefix : inputPrefix) +
           std::to_string(object ? position : owner->offsetOfInputBuffer(source)) + ":" + std::to_string(pin);
}

}  // namespace

// Folds its texts into one running value, so their order is part of the result: properties,
// required type and shape of the inputs, output names, then incoming lines. Input names are left
// out. The loops start at 1, so the sequence pins and a line into input 0 do not count.
std::uint32_t NPortDevice::computeCRC() {
    std::uint32_t crc = propertiesCRC(0xFFFFFFFFu);
    char text[160];
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InputTerm* pin = inputAt(i);
        std::snprintf(text, sizeof text, "Input %d: %s,%s\n", i, Container::strForType(pin->requiredType()),
                      Container::strForShape(pin->requiredShape()));
        crc = crc32UpdateStr(crc, text);
    }
    for (std::int16_t i = 1; i <= numOutputs(); ++i) {
        std::snprintf(text, sizeof text, " Output %d: %s\n", i, outputAt(i)->name() ? outputAt(i)->name() : "");
        crc = crc32UpdateStr(crc, text);
    }
    const auto* owner = dynamic_cast<const Context*>(context());
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InputTerm* pin = inputAt(i);
        if (!pin->sourceDevice()) continue;
        // A source at place 3, output 1, feeding input 2 of the object at place 5 gives "D3:1
        // D5:2". Places stand in for names and addresses, so renaming a neighbour changes nothing
        // here.
        const std::string line = placeOf(owner, pin->sourceDevice(), pin->sourcePin(), "D", "I") + " D" +
                                 std::to_string(owner ? owner->offsetOf(this) : -1) + ":" + std::to_string(i);
        crc = crc32UpdateStr(crc, line.c_str());
    }
    // A user object or function also counts what feeds its outputs from inside. That line ends at
    // input 1 of the output's buffer; outputs with nothing connected there add nothing.
    if (!isUserObject() && !isUserFunction()) return crc;
    const auto* self = dynamic_cast<const Context*>(this);
    for (std::int16_t i = 1; self && i <= numOutputs(); ++i) {
        const OutBuffer* buffer = self->outputBufferAt(i);
        if (!buffer || buffer->numInputs() < 1 || !buffer->inputAt(1)->sourceDevice()) continue;
        const InputTerm* pin = buffer->inputAt(1);
        crc = crc32UpdateStr(crc, placeOf(self, pin->sourceDevice(), pin->sourcePin(), "DO", "IO").c_str());
    }
    return crc;
}

std::string NPortDevice::callGraphInfo() const {
    return std::string(name() ? name() : "") + ": is" + (isTypeInferred() ? "" : " NOT") + " inferred";
}

}  // namespace qel
