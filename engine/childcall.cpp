// Calls of user functions from outside compiled code: each runs to its end on a child
// engine, on the C++ stack of its caller. The child hangs below the deepest engine of
// the chain while it runs, so a stop request reaches it; afterwards it waits idle for
// the next call.

#include <utility>

#include "engine/executeengine.h"
#include "engine/parmlist.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/tascor.h"
#include "model/interpsession.h"
#include "model/modelsession.h"
#include "model/profiler.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/qdc.h"

namespace qel {

ExecuteEngine* ExecuteEngine::takeChild(bool compiled) {
    ExecuteEngine* child = std::exchange(idleChild_, nullptr);
    if (child && compiled != child->isKindOf(PCodeEngine::classRecord())) {
        child->free();
        child = nullptr;
    }
    PCodeEngineHost* host = hostForChildren();
    if (!child) {
        if (compiled) {
            auto* engine = PCodeEngine::new_();
            engine->host(host);
            child = engine;
        } else {
            child = Tascor::new_()->host(host ? host : PCodeEngineHost::standard());
        }
    }
    child->clearRequests();
    child->deactivateBreakpoints();
    child->disablePause();
    child->showExecFlow(modelSession().execFlowEnabled);
    childEngine(child);
    return child;
}

void ExecuteEngine::putChildBack(ExecuteEngine* child) {
    if (child_ == child) child_ = nullptr;
    child->parent_ = nullptr;
    if (idleChild_) idleChild_->free();
    idleChild_ = child;
}

void ExecuteEngine::runChildCall(UserFunc* function, bool compiled, QDC* const* inputs, QDC** outputs) {
    ExecuteEngine* parent = this;
    while (parent->child_) parent = parent->child_;
    ExecuteEngine* child = parent->takeChild(compiled);
    auto* code = static_cast<PCode*>(function->pCode());
    ParmList* ins = code ? code->actualInputParms() : nullptr;
    ParmList* outs = code ? code->actualOutputParmsInitialized() : nullptr;
    // The lists give their containers back whatever way the call ends.
    struct Settle {
        ExecuteEngine* parent;
        ExecuteEngine* child;
        ParmList* ins;
        ~Settle() {
            if (ins) ins->initializedForInput();
            if (child->isKindOf(Tascor::classRecord())) static_cast<Tascor*>(child)->forgetTasks();
            else child->flush();
            parent->putChildBack(child);
        }
    } settle{parent, child, ins};
    if (compiled) {
        if (!code || !ins || !outs) raiseNamed(function, NamedError::calledFunctionNotCompiled);
        for (std::int16_t n = 1; n <= function->numInputs(); ++n)
            if (ParmSlot* slot = ins->at(n)) slot->share(inputs[n - 1]);
        child->initChildEngineStartupThreadContextInputsOutputs(code, function, ins, outs);
        // The 3.x function counts itself when it is entered.
        if (profilerEnabled()) function->incrementExecutionCounter();
    } else {
        function->startTasksOn(static_cast<Tascor*>(child), interpSession().priorityLevel, function);
    }
    (void)child->continueTasks(parent->session());
    if (child->stopPending()) errNumber(951);
    if (!compiled) return;
    for (std::int16_t n = 1; n <= function->numOutputs(); ++n) {
        ParmSlot* slot = outs->at(n);
        QDC* qdc = slot ? slot->qdc() : nullptr;
        if (qdc) ++qdc->refCount;
        outputs[n - 1] = qdc;
        if (slot) slot->release();
    }
}

}  // namespace qel
