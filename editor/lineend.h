#pragma once

// What a line asks of each of its two ends: an object's frame on the work area or a pin
// view of the context window. Pins are numbered as in the program model: 0 is the
// sequence pin, 1 up the data and control pins.

#include <cstdint>

#include "toolkit/drawingtypes.h"

namespace qel {

class Connection;
class ContextView;
class NPortDevice;

class LineEnd {
public:
    virtual ~LineEnd() = default;

    // The program-model object behind the end and the work area that shows it.
    virtual NPortDevice* endModel() = 0;
    virtual ContextView* endContext() = 0;

    // Where a line leaves the output or reaches the input of that number, in work-area
    // coordinates.
    virtual PackedPoint locationOfOutput(std::int16_t pin) = 0;
    virtual PackedPoint locationOfInput(std::int16_t pin) = 0;

    // The lists of lines at each pin: an input holds one line, an output many.
    virtual void atOutputAttach(std::int16_t pin, Connection* line) = 0;
    virtual void atInputAttach(std::int16_t pin, Connection* line) = 0;
    virtual void atOutputRemove(std::int16_t pin, Connection* line) = 0;
    virtual void atInputRemove(std::int16_t pin, Connection* line) = 0;

    // The colour the end paints that pin in, and the nub of a highlighted line there.
    virtual ColorIndex colorIndexForOutput(std::int16_t pin) = 0;
    virtual ColorIndex colorIndexForInput(std::int16_t pin) = 0;
    virtual void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) = 0;
};

}  // namespace qel
