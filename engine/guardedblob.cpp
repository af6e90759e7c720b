/*
 * Puts the children's code behind one conditional branch on a list of guards.
 */
#include "engine/blobkinds.h"

#include "engine/conslist.h"
#include "engine/guard.h"
#include "engine/pcode.h"

namespace qel {

// The children run only when every guard is true.
Blob* GuardedBlob::genPCodeInto(PCode& code) {
    const std::int32_t at = *code.curSizePtr();
    code.emit({static_cast<PCodeWord>(PCodeOp::branch_if_some_false), 0, consLength(guardList)});
    for (const ConsCell* c = guardList; c; c = c->cdr) {
        auto* g = static_cast<Guard*>(c->car);
        assignVarToGuard(g, code);
        code.emit({g->variable});
    }
    genPCodeFromChildrenInto(code);
    // The offset runs from the opcode word: an opcode at 10 with the next free word at 25 puts 15
    // in word 11.
    code.firstInstr()[at + 1] = *code.curSizePtr() - at;
    return this;
}

}  // namespace qel
