#include "engine/blobkinds.h"
#include "engine/conslist.h"
#include "engine/graphnode.h"
#include "engine/guard.h"
#include "engine/pcode.h"
#include "model/nportdev.h"
#include "model/terminal.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

PCodeWord junctionblobOp(PCodeOp o) { return static_cast<PCodeWord>(o); }
std::int32_t junctionblobHere(PCode& code) { return *code.curSizePtr(); }
void junctionblobPatchBranch(PCode& code, std::int32_t at, std::int32_t target) { code.firstInstr()[at + 1] = target - at; }

void setAll(PCode& code, const ConsCell* guards) {
    for (; guards; guards = guards->cdr) {
        auto* g = static_cast<Guard*>(guards->car);
        Blob::assignVarToGuard(g, code);
        code.emit({junctionblobOp(PCodeOp::set_bool), g->variable});
    }
}

// The outer guard is true only while every inner one is.
void foldInto(PCode& code, Guard* outer, const ConsCell* inner) {
    if (!outer) return;
    Blob::assignVarToGuard(outer, code);
    code.emit({junctionblobOp(PCodeOp::and_bools), outer->variable, consLength(inner)});
    for (; inner; inner = inner->cdr) code.emit({static_cast<Guard*>(inner->car)->variable});
}

// A start inside the junction's own body is a value fed back into it: it is part of
// the arrival being run, which must not wait for itself to end.
bool feedsBack(const JunctionBlob& j) {
    for (const Blob* b = j.parentBlob; b; b = b->parentBlob)
        if (b == j.deviceStruct->subroutineBlob) return true;
    return false;
}

// A junction made by the split stands for no object: nothing to start, stop or show.
void genStartInto(JunctionBlob& j, PCode& code) {
    NPortDevice* device = feedsBack(j) ? nullptr : j.deviceStruct->device;
    const std::int32_t object = device ? code.refer(device) : 0;
    if (device) code.emit({junctionblobOp(PCodeOp::start_async_device), object});
    setAll(code, j.innerNextList);
    setAll(code, j.innerBreakList);
    j.genPCodeFromChildrenInto(code);
    foldInto(code, j.outerNextGuard, j.innerNextList);
    foldInto(code, j.outerBreakGuard, j.innerBreakList);
    if (device) code.emit({junctionblobOp(PCodeOp::stop_async_device), object});
    // A cleared inner guard ends the sibling threads of the sweep around the junction.
    for (Guard* outer : {j.outerNextGuard, j.outerBreakGuard}) {
        if (!outer) continue;
        const std::int32_t skip = junctionblobHere(code);
        code.emit({junctionblobOp(PCodeOp::branch_if_true), 0, outer->variable});
        j.killAllOtherDepThreadsInThisJctOrLooperSweepInto(code);
        junctionblobPatchBranch(code, skip, junctionblobHere(code));
    }
}

// The pinged input's container becomes the junction's output, by reference.
void genTransferInto(JunctionBlob& j, PCode& code) {
    GraphNode* n = j.deviceStruct;
    if (n->device) {
        j.genDebugPrologInto(code);
        if (code.genDebugInstr()) code.emit({junctionblobOp(PCodeOp::propagate_all), code.refer(n->device)});
    }
    const std::int32_t k = j.inputPinPinged;
    GraphNode* pusher = k >= 1 && k < n->inputCnt ? n->inputSlot(k).peer : nullptr;
    if (!pusher || pusher->devType != NodeKind::jctPusherDevice) {
        if (n->device) raiseNamed(n->device, NamedError::expectedJunctionPusher);
        errNamed(NamedError::expectedJunctionPusher);
    }
    NodeSlot& in = n->inputSlot(k);
    in.qdcRegister = pusher->inputSlot(1).qdcRegister;
    if (n->outputCnt < 2) return;
    if (n->has(nodeflag::isSynthetic)) {
        // A junction made by splitting has no output pin of its own: its consumer's slot
        // and the pin feeding the pusher share the register.
        NodeSlot& out = n->outputSlot(1);
        if (!out.peer) return;
        NodeSlot& far = out.peer->slots[static_cast<std::size_t>(out.peerSlot)];
        if (far.qdcRegister == 0) far.qdcRegister = code.nextQDCVar();
        code.emit({junctionblobOp(PCodeOp::new_qdc_ref), far.qdcRegister, in.qdcRegister});
        const NodeSlot& feed = pusher->inputSlot(1);
        if (feed.peer)
            if (Terminal* pin = feed.peer->slots[static_cast<std::size_t>(feed.peerSlot)].pin)
                pin->qdcReg(far.qdcRegister);
        return;
    }
    NodeSlot& out = n->outputSlot(1);
    if (out.qdcRegister == 0) out.qdcRegister = code.nextQDCVar();
    j.updateNPortQdcRegisters();
    code.emit({junctionblobOp(PCodeOp::new_qdc_ref), out.qdcRegister, in.qdcRegister});
    j.propagateQDCs();
}

}  // namespace

Blob* JunctionBlob::genPCodeInto(PCode& code) {
    assignVarToGuard(ranOnceGrd, code);
    // Byte register 0 is never a guard's, so it takes the flag when nothing reads it.
    const std::int32_t ranOnce = ranOnceGrd ? ranOnceGrd->variable : 0;
    if (is(BlobType::jctStartBlob)) {
        genStartInto(*this, code);
        return this;
    }
    if (!is(BlobType::jctSetOutputBlob)) return genPCodeFromChildrenInto(code);
    genTransferInto(*this, code);
    code.emit({junctionblobOp(PCodeOp::set_bool), ranOnce});
    if (deviceStruct->device) genDebugEpilogInto(code);
    return genPCodeFromChildrenInto(code);
}

}  // namespace qel
