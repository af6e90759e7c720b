/*
 * Runs a user function on values from an array instead of pins. symFunc binds the function and
 * argsArray sets the array; executeCallStart then moves the inputs into the compiled input list
 * and activates the function. Once the run is over, getOutputParms fills the array's output part.
 * The array pointer is dropped when the inputs are taken, so a second start needs argsArray again.
 */
#include "app/servcall.h"

#include <utility>
#include <vector>

#include "engine/parmlist.h"
#include "engine/pcode.h"
#include "model/outputterm.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdc.h"
#include "toolkit/dispdriver.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(ServCall, "*");

namespace {

PCode* codeOf(UserFunc* f) {
    auto* code = static_cast<PCode*>(f->pCode());
    if (!code) raiseNamed(f, NamedError::calledFunctionNotCompiled);
    return code;
}

}  // namespace

Object* ServCall::initialize() {
    Call::initialize();
    // The compiler takes it as it takes a Call object's: a call of its bound function.
    name("ServCall");
    return this;
}

ServCall* ServCall::symFunc(UserFunc* function) {
    bindTo(function);
    return this;
}

NPortDevice* ServCall::postRun(bool endedInError) {
    if (currentDispDriver) currentDispDriver->controlTerminate();
    return Call::postRun(endedInError);
}

NPortDevice* ServCall::executeCallStart(void*) {
    auto* f = dynamic_cast<UserFunc*>(symFunc());
    if (!f) errorNumberWithStr(517, function());
    if (f->isExecuting()) f->errorNumberWithStr(936, f->name() ? f->name() : "");
    // The values go in at the call: compiling and pre-running the run before it may
    // make the lists anew.
    if (args_) setupInputParms(std::exchange(args_, nullptr), f->numDataInputs(), f->numDataOutputs());
    activate();
    f->callingDevice(this);
    f->activateForCode(true);
    return f;
}

std::vector<Container*> ServCall::callArguments() {
    std::vector<Container*> values;
    auto* f = dynamic_cast<UserFunc*>(symFunc());
    if (!f || !args_) return values;
    // Each slot is emptied as its value is handed over, so the array no longer refers to it.
    for (int i = 0; i < f->numDataInputs(); ++i) values.push_back(std::exchange(args_[i], nullptr));
    return values;
}

void ServCall::setupInputParms(Container** array, int nIn, int nOut) {
    auto* f = static_cast<UserFunc*>(symFunc());
    ParmList* list = codeOf(f)->actualInputParmsInitialized();
    // One entry for each input pin, which need not be nIn; entry 0 belongs to list slot 1.
    std::vector<QDC*> inputs(static_cast<std::size_t>(f->numInputs()), nullptr);
    f->takeCompiledArguments(array, inputs.data());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (ParmSlot* slot = list->at(static_cast<std::int32_t>(i + 1))) slot->share(inputs[i]);
        if (inputs[i]) qdcFree(inputs[i]);
    }
    for (int k = nIn; k < nIn + nOut; ++k) array[k] = nullptr;
}

// n counts all output pins from 1, k only the data pins. With nIn 2 and a first pin that carries
// no data, pins 2 and 3 go to array[2] and array[3].
void ServCall::getOutputParms(Container** array, int nIn, int nOut) {
    auto* f = static_cast<UserFunc*>(symFunc());
    ParmList* list = codeOf(f)->actualOutputParms();
    int k = 0;
    for (std::int16_t n = 1; n <= f->numOutputs() && k < nOut; ++n) {
        if (!f->outputAt(n)->isDataPin()) continue;
        ParmSlot* slot = list ? list->at(n) : nullptr;
        QDC* qdc = slot ? slot->qdc() : nullptr;
        // The reference is added before the slot releases its own, so the value outlives the
        // slot's hold.
        if (qdc) ++qdc->refCount;
        array[nIn + k++] = qdc ? Container::makeContainerWrapperFor(qdc) : nullptr;
        if (slot) slot->release();
    }
}

}  // namespace qel
