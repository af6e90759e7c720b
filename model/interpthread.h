#pragma once

// What the interpretive engine's thread answers to the objects it runs: an output that
// pinged an object into readiness hands it over here, a blocked object is woken here,
// and an iterator or a context starts its inner work from here. The engine's thread
// class implements it; the engine makes and frees its threads (modelHooks().interp).

#include <cstdint>

namespace qel {

class InterpProcess;
class NPortDevice;
class OutputTerm;

class InterpThread {
public:
    virtual void addPingedInput(NPortDevice* device, std::int16_t input) = 0;
    // The object, blocked until now, runs next.
    virtual void reactivate(NPortDevice* device) = 0;
    // The subthread (one of the engine's) runs on top of this thread, at its priority,
    // until it runs dry.
    virtual void addSubThread(InterpThread* sub) = 0;
    // The loop body's thread, whose last turn ran only the one object the output feeds,
    // runs on top of this thread again, re-armed in place, and the output's value is
    // delivered: what addSubThread and the delivery would leave. False, nothing changed,
    // where the last turn was otherwise.
    virtual bool rearmSubThread(InterpThread* sub, OutputTerm* feed, int mode) = 0;
    virtual std::int32_t priority() const = 0;
    virtual InterpProcess* hostProcess() const = 0;
    // Never started and nothing left on it: as good as a new one.
    virtual bool isUnused() const = 0;

protected:
    ~InterpThread() = default;
};

}  // namespace qel
