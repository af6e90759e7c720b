#pragma once

// The call object of a service's main program: a debugged remote call runs the
// requested user function through it, so that the environment's debugger steps into the
// function as into any call. It has no pins: the values come from the request, in an
// array the service holds (the inputs, then room for the outputs), and go straight into
// and out of the function's compiled parameter lists.

#include <vector>

#include "kinds/callfunc.h"

namespace qel {

class Container;
class UserFunc;

class ServCall : public Call {
    QEL_CLASS(ServCall, Call)
public:
    Object* initialize() override;

    ServCall* symFunc(UserFunc* function);
    using Call::symFunc;
    // Not owned; nIn inputs, then nOut slots for the outputs.
    ServCall* argsArray(Container** array) {
        args_ = array;
        return this;
    }

    NPortDevice* verifyInputConnections() override { return this; }
    // Ends the event loop the debugged call runs in (its run ended or was stopped).
    NPortDevice* postRun(bool endedInError) override;
    // Enters the function with the lists setupInputParms filled; 936 while it runs.
    NPortDevice* executeCallStart(void* registers) override;

    // The inputs go into the function's input list (each taken value freed, its slot
    // cleared); the output slots become empty.
    void setupInputParms(Container** array, int nIn, int nOut);
    // Each output the function gave goes into its slot as a value; one it did not give
    // leaves the slot empty.
    void getOutputParms(Container** array, int nIn, int nOut);

protected:
    // The 3.x mode's call takes the inputs out of the array.
    std::vector<Container*> callArguments() override;
    // The outputs stay the function's, for the service to take.
    void checkOutputs(const char*, int) const override {}

private:
    Container** args_ = nullptr;
};

}  // namespace qel
