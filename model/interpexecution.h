#pragma once

// What the interpretive engine of the 3.x mode asks of an object: values pinged to its
// inputs, whether it is ready, running it on a thread and handing its outputs on.

#include <cstdint>

namespace qel {

class Container;
class InterpThread;
class NPortDevice;

class InterpExecution {
public:
    // Delivers a value to input n; true when the object may now be asked isReady.
    virtual bool pingWithMode(std::int16_t n, Container* value, int mode) = 0;
    virtual void pingWith(std::int16_t n, Container* value) = 0;
    virtual bool isReady() = 0;
    virtual NPortDevice* executeWith(InterpThread* thread) = 0;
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
