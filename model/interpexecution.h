#pragma once

// What the interpretive engine of the 3.x mode asks of an object: values pinged to its
// inputs, whether it is ready, running it on a thread and handing its outputs on.

#include <cstdint>

#include "model/controlcode.h"

namespace qel {

class Container;
class InterpProcess;
class InterpThread;
class NPortDevice;

class InterpExecution {
public:
    // Delivers a value to input n; true when the object may now be asked isReady.
    virtual bool pingWithMode(std::int16_t n, Container* value, int mode) = 0;
    virtual void pingWith(std::int16_t n, Container* value) = 0;
    virtual bool isReady() = 0;
    // Runs the object on the thread; what it answers besides Done tells the thread to
    // block it, let it sleep, end a loop turn and so on.
    virtual ControlCode executeWith(InterpThread* thread) = 0;
    // The same run inside a step over: a context runs its inside at once on the engine.
    virtual ControlCode executeWithProcessDeep(InterpThread* thread, InterpProcess*, bool) {
        return executeWith(thread);
    }
    virtual NPortDevice* activate() = 0;
    virtual NPortDevice* deactivate() = 0;
    virtual NPortDevice* propagate(InterpThread* thread) = 0;
    virtual NPortDevice* verifyInputConnections() = 0;
    virtual NPortDevice* abort() = 0;
    virtual NPortDevice* nrAbort() = 0;

protected:
    ~InterpExecution() = default;
};

}  // namespace qel
