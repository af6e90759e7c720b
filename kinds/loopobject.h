#pragma once

// Base of the loop kinds, which run the objects hanging off their output 1 as a body,
// pass after pass; the compiled engines read their range once, when the loop starts.
// Their settings are named components, which a data input of the same name feeds
// before the object runs; the settings are saved as properties, so the kinds write no
// implementation block. In the 3.x mode a loop hands each pass to its subthread.

#include "engine/qcontext.h"
#include "kinds/componentset.h"

namespace qel {

class LoopObject : public WithComponents<QContext> {
    QEL_CLASS(LoopObject, QContext)
public:
    bool hasImplementation() const override { return false; }
    // Output 1 carries the pass's index as a Real, or nothing for a kind that only
    // starts its body.
    NPortDevice* inferTypes() override;
    virtual bool carriesIndex() const { return true; }
    // The value a pass hands out for the loop's index.
    virtual double valueAt(double index) const { return index; }

    // The 3.x mode: the first run reads the range and starts the first pass; each later
    // run, when the pass has ended, starts the next unless a Break, an exit or the
    // range's end ends the loop.
    ControlCode executeWith(InterpThread* thread) override;

protected:
    // Output 1 carries the value, in the Real it already holds when it holds one.
    void putOnOutput(double value);

private:
    double index_ = 0;
    double thru_ = 0;
    double step_ = 0;
};

}  // namespace qel
