#include "engine/blobkinds.h"
#include "engine/conslist.h"
#include "engine/graphnode.h"
#include "engine/guard.h"
#include "engine/pcode.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"

namespace qel {

namespace {

PCodeWord iteratorblobOp(PCodeOp o) { return static_cast<PCodeWord>(o); }
std::int32_t iteratorblobHere(PCode& code) { return *code.curSizePtr(); }
void iteratorblobPatchBranch(PCode& code, std::int32_t at, std::int32_t target) { code.firstInstr()[at + 1] = target - at; }

// The loop kind goes by the object's exact class, not by what it inherits: the range
// kinds count an index from start through thru by step, the others run until a Break
// (or an instruction of their body) leaves them.
bool isRangeLoop(const GraphNode* n) {
    if (!n->device || n->devType == NodeKind::syntheticUntilBreak) return false;
    return IPFiler::rangeLoopOf(n->device->class_()) != RangeLoop::none;
}

}  // namespace

Blob* IteratorBlob::genPCodeInto(PCode& code) {
    GraphNode* n = deviceStruct;
    const bool range = isRangeLoop(n);
    const std::int32_t object = code.refer(n->device);

    const std::int32_t index = code.nextRealVar();
    const std::int32_t value = code.nextQDCVar();
    if (n->outputCnt > 1) n->outputSlot(1).qdcRegister = value;
    updateNPortQdcRegisters();
    genContainerSetupInto(code);
    assignVarToGuard(ranOnceGrd, code);
    genDebugPrologInto(code);
    // Only a range loop hands its body a value; Until Break's output carries none.
    if (range) code.emit({iteratorblobOp(PCodeOp::create_real_scalar), value});
    // Byte register 0 is never a guard's, so it takes the flag when nothing reads it.
    const std::int32_t ranOnce = ranOnceGrd ? ranOnceGrd->variable : 0;
    std::int32_t thru = 0;
    std::int32_t step = 0;
    if (range) {
        thru = code.nextRealVar();
        step = code.nextRealVar();
        code.emit({iteratorblobOp(PCodeOp::for_range_init), object, index, thru, step, ranOnce});
    } else {
        code.emit({iteratorblobOp(PCodeOp::until_break_init), object, ranOnce});
    }

    const std::int32_t top = iteratorblobHere(code);
    // Every pass starts with its next and break guards true.
    std::vector<std::int32_t> breaks;
    for (const ConsCell* c = nbGuardList; c; c = c->cdr) {
        auto* g = static_cast<Guard*>(c->car);
        assignVarToGuard(g, code);
        code.emit({iteratorblobOp(PCodeOp::set_bool), g->variable});
        if (g->guardType == GuardType::breakGuard) breaks.push_back(g->variable);
    }
    std::int32_t finished = -1;
    if (range) {
        finished = iteratorblobHere(code);
        code.emit({iteratorblobOp(PCodeOp::for_test), object, index, thru, step, value, 0});
    }
    genDebugEpilogInto(code);
    genClearExecutionTrailInto(code);
    propagateQDCs();
    if (code.genDebugInstr()) code.emit({iteratorblobOp(PCodeOp::propagate_all), object});

    genPCodeFromChildrenInto(code);

    std::int32_t broken = -1;
    if (!breaks.empty()) {
        broken = iteratorblobHere(code);
        code.emit({iteratorblobOp(PCodeOp::branch_if_some_false), 0, static_cast<PCodeWord>(breaks.size())});
        code.emit(breaks);
    }
    if (range) code.emit({iteratorblobOp(PCodeOp::for_range_step), object, index, step});
    genDebugPrologInto(code);
    code.emit({iteratorblobOp(PCodeOp::branch), top - iteratorblobHere(code)});
    // for_test's branch operand stands last in its instruction.
    if (finished >= 0) code.firstInstr()[finished + 6] = iteratorblobHere(code) - finished;
    genDebugEpilogInto(code);
    // A cleared break guard leaves after the epilog.
    if (broken >= 0) iteratorblobPatchBranch(code, broken, iteratorblobHere(code));
    return this;
}

}  // namespace qel
