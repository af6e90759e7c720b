// A formula's call of a user function whose body is Real arithmetic (QuickBody), run
// on doubles in one step of the caller. The call's instructions would run the body
// on a thread of its own on the caller's stack, alone and at once; everything else
// they do to the function, its objects, the caller's frame, its registers and its
// slice is done here in the same order, so only the frames and threads that nothing
// sees are left out.

#include <algorithm>
#include <utility>

#include "engine/formulacall.h"
#include "engine/frame.h"
#include "engine/opcodetable.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/quickbody.h"
#include "engine/runcode.h"
#include "engine/sparescalar.h"
#include "expr/exprnode.h"
#include "model/modelsession.h"
#include "model/userfunc.h"
#include "runtime/qdc.h"

namespace qel {

namespace {

constexpr std::int32_t stepsOf(PCodeOp op) { return opcoderows::rowOf(op).counted ? 1 : 0; }

// The call's instructions after its start_async_device, in the order the caller's
// thread runs them: the body runs between create_thread and the wait on a slice of
// its own.
constexpr std::int32_t callSteps[] = {
    stepsOf(PCodeOp::build_parm_list),    stepsOf(PCodeOp::call_device),
    stepsOf(PCodeOp::clear_all_executed), stepsOf(PCodeOp::create_thread),
    stepsOf(PCodeOp::wait_for_child_threads), stepsOf(PCodeOp::call_return),
    stepsOf(PCodeOp::unbuild_parm_list)};
constexpr std::int32_t allCallSteps = [] {
    std::int32_t n = 0;
    for (const std::int32_t steps : callSteps) {
        if (steps != 1) throw "every instruction of a call counts once";
        n += steps;
    }
    return n;
}();

// As handOutput leaves a Real in a register: in place when the register alone holds
// a Real of the shared descriptor, else a Real of its own.
void putReal(QDC*& reg, double value) {
    if (reg && reg->vs == realScalarDesc && isSpareScalar(reg)) {
        *static_cast<double*>(reg->data) = value;
        return;
    }
    QDC* fresh = qdcCreateDoubleScalar(value);
    if (QDC* old = std::exchange(reg, fresh)) qdcFree(old);
}

}  // namespace

inline bool PCodeEngine::quietFor(const QuickBody& body) const {
    if (!debugMode()) return true;
    if (engineState() == EngineState::Stepping || showExecFlow() || modelSession().dataFlowEnabled) return false;
    if (breakpointsActive())
        for (const NPortDevice* d : body.stops())
            if (d && d->breakpoint()) return false;
    return true;
}

bool PCodeEngine::quickCall(GreenThread* t, const RunInstr* in, QDC** qdcs, std::int32_t& slice) {
    CallSite& site = *in->site;
    // Found, readied and entered by an earlier call, and bound as then: a binding seen
    // since the last change of any binding still stands, without reading the node.
    if (!site.run) return false;
    if (site.boundAt != ExprNode::bindingChanges()) {
        if (!formulacall::boundAsFound(site) || site.node->funcRow()) return false;
        site.boundAt = ExprNode::bindingChanges();
    }
    const QuickBody* body = site.run->quickBody();
    UserFunc* function = site.function;
    // Anything the call would wait for, refuse or see goes the instructions' way.
    if (!body || function->lockCount() != 0 || function->isExecuting() ||
        site.arguments != function->numInputs() || !canRunBodyHere(t) || !quietFor(*body))
        return false;
    // The call's lists as its site holds them: the instructions between are not touched.
    const PCodeWord* args = site.argumentRegs;
    const PCodeWord* results = site.resultRegs;
    const std::int32_t numResults = in->reg[1];
    for (std::int32_t k = 1; k <= numResults; ++k)
        if (!body->gives(k)) return false;
    // The body computes in its function's angle unit, as the frame of a call does.
    if (!body->run(qdcs, args, in->reg[0], function->trigMode())) return false;

    // start_async_device: the lock, which may refuse a recursion.
    site.held = true;
    function->lockUF(site.owner);
    StackFrame* frame = t->top;
    frame->currentObject = site.owner;
    frame->callNode = site.node;
    // call_device: the function entered; its code runs no object.
    function->callingDevice(site.owner);
    function->activateForCode(false);
    host_->callingDevice(function, site.owner);
    // clear_all_executed, then the body's highlight points and its frame's end.
    function->clearAllExecutedHighlight();
    if (debugMode())
        for (NPortDevice* d : body->executed()) d->setHasExecutedFlag(true);
    if (NPortDevice* current = body->lastCurrent()) current->executeAsyncStop();
    // call_return.
    if (debugMode() && host_->warpedCarrier(function)) host_->warpClose(function);
    if (function == stepTarget_) stepTarget_ = nullptr;
    // unbuild_parm_list.
    for (std::int32_t k = 1; k <= numResults; ++k) putReal(qdcs[results[k - 1]], body->output(k));
    // Each instruction takes one step; a slice that ran out before one is renewed, as
    // it is for a thread that keeps the processor (which canRunBodyHere made sure of).
    const std::int32_t steps = allCallSteps + body->exitSteps() * stepsOf(PCodeOp::free_large_qdcs);
    if (slice >= steps) {
        slice -= steps;
    } else if (stepsPerSlice_ >= steps) {
        // The slice ends once, after the first slice steps.
        slice = stepsPerSlice_ - (steps - std::max(slice, std::int32_t{0}));
    } else {
        for (std::int32_t k = 0; k < steps; ++k) {
            if (slice <= 0) slice = stepsPerSlice_;
            --slice;
        }
    }
    return true;
}

}  // namespace qel
