#pragma once

// On Cycle: a loop that runs its body once per "Cycle" seconds, the first pass at once;
// its output carries the due time of the pass on the date-time scale. A pass that
// overruns drops the periods it missed rather than running them late; a period of 0
// or less runs the passes back to back. Only a Break, an exit or Stop ends it. It
// waits on the event loop's clock without holding the engine.

#include "kinds/loopobject.h"

namespace qel {

class OnCycle : public LoopObject {
    QEL_CLASS(OnCycle, LoopObject)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool isAsync() const override { return true; }

    void cycleTime(double* seconds) const;
    OnCycle* cycleTime(const double* seconds);
    // The due time of the present pass.
    double alarm() const { return alarm_; }

    // The 3.x mode: the first pass at once, then each pass when its time has come (the
    // object sleeps in between).
    ControlCode executeWith(InterpThread* thread) override;
    bool isReady() override;
    NPortDevice* deactivate() override;

    // The compiled engines: each pass of the loop waits here for its due time.
    void execIteratorInit() override;
    int executeAsyncStart() override;
    int executeAsyncPoll() override;

private:
    double period() const;

    Real* cycle_ = nullptr;
    double alarm_ = 0;
    bool waiting_ = false;
};

}  // namespace qel
