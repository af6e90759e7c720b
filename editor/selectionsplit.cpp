/*
 * Works out how selected objects are joined to the rest of their context, moves them into another
 * context and joins one object in their place. The joins are sorted into inside, entering and
 * leaving, and the outer source pins and inner source pins become numbered inputs and outputs. The
 * split must be taken while the joins still stand, since the later steps work from its record.
 * moveInto must come before joinOutside, or it would cut the joins just made to the new object.
 */
#include "editor/selectionsplit.h"

#include <algorithm>
#include <map>
#include <string>

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"

namespace qel {

namespace {

bool isIn(const std::vector<NPortDevice*>& list, const NPortDevice* d) {
    return std::find(list.begin(), list.end(), d) != list.end();
}

// Every join into an input of the objects.
void collectJoinsInto(NPortDevice* d, std::vector<SelectionSplit::Join>& joins) {
    // Input 0 is the sequence input and data inputs start at 1, so the loop includes numInputs
    // itself.
    for (std::int16_t i = 0; i <= d->numInputs(); ++i)
        if (InputTerm* in = d->inputAt(i); in && in->sourceDevice())
            joins.push_back({in->sourceDevice(), in->sourcePin(), d, i});
}

// The pins whose joins qualify; the one pin when there is exactly one.
bool single(const std::vector<SelectionSplit::PinKey>& candidates, SelectionSplit::PinKey& key) {
    // With no candidate, or with two or more, key is left alone and the pins concerned become data
    // pins.
    if (candidates.size() != 1) return false;
    key = candidates.front();
    return true;
}

// A pin name the context has not used yet: the wanted one, else a free default.
std::string freshName(const Context* c, const char* wanted, bool input) {
    // A missing or empty name counts as taken, and so does one that either an input or an output
    // already bears.
    const bool taken = !wanted || !*wanted || c->inputNamed(wanted) != nullptr || c->outputNamed(wanted) != nullptr;
    if (!taken) return wanted;
    return input ? c->nextInputName() : c->nextOutputName();
}

// Counts from 1, which leaves 0 for the sequence pin; -1 means the pin is not listed.
std::int16_t selectionsplitPinOf(const std::vector<SelectionSplit::PinKey>& pins, SelectionSplit::PinKey key) {
    const auto at = std::find(pins.begin(), pins.end(), key);
    return at == pins.end() ? -1 : static_cast<std::int16_t>(at - pins.begin() + 1);
}

}  // namespace

SelectionSplit SelectionSplit::of(Context* ctx, const std::vector<NPortDevice*>& objects) {
    SelectionSplit split;
    split.objects = objects;
    std::vector<NPortDevice*> outside;
    for (int i = 0; i < ctx->numDevices(); ++i)
        if (!isIn(objects, ctx->deviceAt(i))) outside.push_back(ctx->deviceAt(i));
    // Output buffers are added so that a join from a selected object to an output of the context
    // counts as leaving.
    for (std::int16_t n = 1; n <= ctx->numOutputs(); ++n)
        if (OutBuffer* b = ctx->outputBufferAt(n)) outside.push_back(b);

    std::vector<Join> joins;
    for (NPortDevice* d : objects) collectJoinsInto(d, joins);
    for (NPortDevice* d : outside) collectJoinsInto(d, joins);
    // In the order found: the first join from a pin decides its place among the pins.
    std::vector<PinKey> enteringFrom, leavingFrom;
    // True while every join seen from the pin ends at an input 0. A pin that feeds input 0 and
    // then input 2 goes from true to false and becomes a data input.
    std::map<PinKey, bool> onlySequence;
    for (const Join& j : joins) {
        const bool fromInside = isIn(objects, j.source), toInside = isIn(objects, j.destination);
        if (fromInside && toInside) {
            split.inside.push_back(j);
        } else if (toInside) {
            split.entering.push_back(j);
            const PinKey key{j.source, j.sourcePin};
            if (!onlySequence.count(key)) enteringFrom.push_back(key);
            auto [at, added] = onlySequence.try_emplace(key, true);
            at->second = at->second && j.destinationPin == 0;
        } else if (fromInside) {
            split.leaving.push_back(j);
            const PinKey key{j.source, j.sourcePin};
            if (std::find(leavingFrom.begin(), leavingFrom.end(), key) == leavingFrom.end()) leavingFrom.push_back(key);
        }
    }
    std::vector<PinKey> candidates;
    for (const PinKey& key : enteringFrom)
        if (onlySequence[key]) candidates.push_back(key);
    split.hasSequenceIn = single(candidates, split.sequenceIn);
    candidates.clear();
    // Going out, the source pin decides: only pin 0 qualifies. If two objects each have a join
    // leaving from pin 0, neither is chosen and both become data outputs.
    for (const PinKey& key : leavingFrom)
        if (key.second == 0) candidates.push_back(key);
    split.hasSequenceOut = single(candidates, split.sequenceOut);
    for (const PinKey& key : enteringFrom)
        if (!split.hasSequenceIn || key != split.sequenceIn) split.inputs.push_back(key);
    for (const PinKey& key : leavingFrom)
        if (!split.hasSequenceOut || key != split.sequenceOut) split.outputs.push_back(key);
    return split;
}

std::int16_t SelectionSplit::inputFor(PinKey source) const {
    return hasSequenceIn && source == sequenceIn ? 0 : selectionsplitPinOf(inputs, source);
}

std::int16_t SelectionSplit::outputFor(PinKey source) const {
    return hasSequenceOut && source == sequenceOut ? 0 : selectionsplitPinOf(outputs, source);
}

// Cuts the joins before the objects change context, then rebuilds them there from the recorded
// lists, since a cut input no longer tells its source.
void SelectionSplit::moveInto(Context* into) const {
    for (NPortDevice* d : objects)
        for (std::int16_t i = 0; i <= d->numInputs(); ++i)
            if (d->inputAt(i)->sourceDevice()) d->disconnectInput(i);
    // These end at objects outside the selection, which the loop above does not reach.
    for (const Join& j : leaving) j.destination->disconnectInput(j.destinationPin);
    for (NPortDevice* d : objects) into->addDevice(d);

    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        // Named and typed after the first data input it feeds.
        const InputTerm* like = nullptr;
        // The test of like keeps the first match. A source that feeds sequence inputs only finds
        // none, so its input gets a default name and no type or shape.
        for (const Join& j : entering)
            if (!like && PinKey{j.source, j.sourcePin} == inputs[n - 1] && j.destinationPin > 0)
                like = j.destination->inputAt(j.destinationPin);
        // Checked against the pins added so far: of two inputs that would both be called gain, the
        // second gets a default name.
        const std::string name = freshName(into, like ? like->name() : nullptr, true);
        InputTerm* made = into->addDataInputAt(name.c_str(), n);
        if (like) {
            made->requireType(like->requiredType());
            made->requireShape(like->requiredShape());
        }
    }
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const auto [source, pin] = outputs[n - 1];
        const std::string name = freshName(into, pin > 0 ? source->outputAt(pin)->name() : nullptr, false);
        into->addDataOutputAt(name.c_str(), n);
        // The source is already in the new context, so its pin can feed the output buffer
        // directly.
        into->outputBufferAt(n)->connectInputTo(1, source, pin);
    }
    for (const Join& j : inside) j.destination->connectInputTo(j.destinationPin, j.source, j.sourcePin);
    // The sequence input stands for the lines it replaces: they go.
    for (const Join& j : entering)
        if (const std::int16_t n = inputFor({j.source, j.sourcePin}); n > 0)
            j.destination->connectInputTo(j.destinationPin, into->inputBufferAt(n), 1);
    into->changedAt(Change::any, 0);
}

// The object must already have numInputs inputs and numOutputs outputs, and sequence pins if the
// split uses them. Several leaving joins from one source pin share one output, and outputFor finds
// a pin for each because the split listed all their sources.
void SelectionSplit::joinOutside(NPortDevice* stand) const {
    if (hasSequenceIn) stand->connectInputTo(0, sequenceIn.first, sequenceIn.second);
    for (std::int16_t n = 1; n <= numInputs(); ++n) stand->connectInputTo(n, inputs[n - 1].first, inputs[n - 1].second);
    for (const Join& j : leaving)
        j.destination->connectInputTo(j.destinationPin, stand, outputFor({j.source, j.sourcePin}));
}

// Gives an object with sequence pins and no data pins, to which the caller adds those it needs, or
// null if none could be made. Pins are deleted from the last down, so the remaining ones keep
// their numbers.
NPortDevice* newStandInOfKind(const char* keyword) {
    NPortDevice* object = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName(keyword));
    if (!object) return nullptr;
    while (object->numInputs() > 0) object->deleteInput(object->numInputs());
    while (object->numOutputs() > 0) object->deleteOutput(object->numOutputs());
    if (!object->sequenceInput()) object->addSequencePins();
    return object;
}

}  // namespace qel
