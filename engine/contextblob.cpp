/*
 * Emits a context's code in two parts: activation for its entrants and guards, then the main
 * routine. That routine creates one thread per blob in body, waits for them and returns. Each
 * thread's code sits inline behind a branch that carries the creating flow past it.
 */
#include "engine/blobkinds.h"

#include "engine/conslist.h"
#include "engine/guard.h"
#include "engine/pcode.h"
#include "model/nportdev.h"

namespace qel {

void ContextBlob::genContextActivatePCodeInto(PCode& code, std::span<NPortDevice* const> entrants) {
    for (NPortDevice* o : entrants) code.emit({static_cast<PCodeWord>(PCodeOp::context_activation), code.refer(o)});
    for (const ConsCell* c = nbGuardList; c; c = c->cdr) {
        auto* g = static_cast<Guard*>(c->car);
        // Comes first because the next instruction reads g->variable.
        assignVarToGuard(g, code);
        code.emit({static_cast<PCodeWord>(PCodeOp::set_bool), g->variable});
    }
}

Blob* ContextBlob::genPCodeInto(PCode& code) {
    const auto op = [](PCodeOp o) { return static_cast<PCodeWord>(o); };
    code.emit({op(PCodeOp::clear_all_executed)});
    for (const ConsCell* c = body; c; c = c->cdr) {
        auto* thread = static_cast<Blob*>(c->car);
        // The thread's code starts five words after this opcode: three words here and two for the
        // branch.
        code.emit({op(PCodeOp::create_thread), 5, thread->blobNumber});
        const std::int32_t skip = *code.curSizePtr();
        code.emit({op(PCodeOp::branch), 0});
        thread->genPCodeFromChildrenInto(code);
        code.emit({op(PCodeOp::exit_thread)});
        // Fills in the offset left at 0, counted from the branch opcode: with the branch at 20 and
        // the code ending at 50, word 21 gets 30.
        code.firstInstr()[skip + 1] = *code.curSizePtr() - skip;
    }
    code.emit({op(PCodeOp::wait_for_child_threads)});
    if (!code.genDebugInstr()) code.emit({op(PCodeOp::free_large_qdcs)});
    code.emit({op(PCodeOp::call_return)});
    return this;
}

}  // namespace qel
