#pragma once

// A context cut at the border of a selection of its objects, for a new context that is
// to hold them (a user object or a user function). Every join that crosses the border
// becomes a pin of the new context: joins from one outer pin share one input, joins from
// one inner pin share one output. A single outer pin that feeds only sequence inputs
// inside becomes the new object's sequence input instead, and a single inner sequence
// output its sequence output; with two or more such pins each stays a data pin. Only the
// model is planned and rewired here; the frames and lines are the work area's.

#include <cstdint>
#include <utility>
#include <vector>

namespace qel {

class Context;
class NPortDevice;

struct SelectionSplit {
    struct Join {
        NPortDevice* source;
        std::int16_t sourcePin;
        NPortDevice* destination;
        std::int16_t destinationPin;
    };
    using PinKey = std::pair<NPortDevice*, std::int16_t>;

    // The plan for the objects of ctx given, in ctx's order.
    static SelectionSplit of(Context* ctx, const std::vector<NPortDevice*>& objects);

    // The new context's pin for a source outside (input) or inside (output); 0 the
    // sequence pin.
    std::int16_t inputFor(PinKey source) const;
    std::int16_t outputFor(PinKey source) const;
    int numInputs() const { return static_cast<int>(inputs.size()); }
    int numOutputs() const { return static_cast<int>(outputs.size()); }

    // Takes every join at the objects apart, moves the objects into the context, gives
    // it its pins and joins the objects to each other and to its pin objects.
    void moveInto(Context* into) const;
    // Joins the object that stands for the new context (the context itself, or an
    // object that calls it) to the objects outside.
    void joinOutside(NPortDevice* stand) const;

    std::vector<NPortDevice*> objects;
    std::vector<Join> inside, entering, leaving;
    // By pin number - 1: the outer sources of the data inputs, the inner sources of the
    // data outputs.
    std::vector<PinKey> inputs, outputs;
    bool hasSequenceIn = false, hasSequenceOut = false;
    PinKey sequenceIn{}, sequenceOut{};
};

// A new object of the kind (its keyword) with no pins but its sequence pins: the object
// that takes a selection's place. The caller owns it.
NPortDevice* newStandInOfKind(const char* keyword);

}  // namespace qel
