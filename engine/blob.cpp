/*
 * Makes blobs, links them to one another and turns the finished tree into PCode. Each blob
 * registers itself with the engine session when it is initialized, and the adders and property
 * setters fill in its lists before generation. genPCodeInto picks the code by blob type and walks
 * bodies in order; blobs that run an object end in genObjectCodeInto. Register numbers tie the
 * steps together: they pass from a producer's output slots to its consumers' input slots and,
 * around an object's own instructions, through its pins, so a producer must be generated before
 * its consumers. Forward branches are emitted with operand 0 and patched once their target is
 * known.
 */
#include "engine/blob.h"

#include <algorithm>
#include <iterator>

#include "engine/blobkinds.h"
#include "engine/conslist.h"
#include "engine/enginesession.h"
#include "engine/graphnode.h"
#include "engine/guard.h"
#include "engine/pcode.h"
#include "engine/pinobjectcode.h"
#include "model/nportdev.h"
#include "model/terminal.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(Blob, nullptr);

namespace {

// Indexed by type; nil where the trace prints the class name.
const char* const typeNames[] = {
    nullptr,           nullptr,           nullptr,           nullptr,
    "independentThreadBlob", nullptr,     nullptr,           nullptr,
    "goSubBlob",       "subroutineBlob",  nullptr,           nullptr,
    nullptr,           nullptr,           "jctBlob",         "jctStartBlob",
    "jctSetOutputBlob", "jctBodyHeaderBlob", "forkBlob",     "dependentThreadBlob",
    "fireSeqOutBlob",  "resyncBlob",      "resyncSeqOutBlob",
};

PCodeWord op(PCodeOp o) { return static_cast<PCodeWord>(o); }
// The position the next emitted word will take. Read inside the argument list of an emit, it is
// still the position of that instruction's opcode.
std::int32_t here(PCode& code) { return *code.curSizePtr(); }

// Patches the branch whose opcode stands at `at` to reach `target`.
void patchBranch(PCode& code, std::int32_t at, std::int32_t target) { code.firstInstr()[at + 1] = target - at; }

// A member already present keeps its place and the list comes back unchanged, so callers store the
// result in either case.
ConsCell* addUnique(void* x, ConsCell* list) { return consMember(x, list) ? list : cons(x, list); }

template <class F>
void forEach(const ConsCell* list, F&& f) {
    for (; list; list = list->cdr) f(static_cast<Blob*>(list->car));
}

bool hasPeer(const NodeSlot& s) { return s.peer != nullptr; }

NPortDevice* objectOf(const Blob& b) { return b.deviceStruct ? b.deviceStruct->device : nullptr; }

}  // namespace

// The cast makes a negative value huge, so the one bound test answers nil for types below the
// table as well as above it.
const char* blobTypeName(BlobType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(typeNames) ? typeNames[i] : nullptr;
}

// Ends because Blob::free takes the blob out of allBlobs. Working from the back lets the backward
// search in free find it at once.
void Blob::freeAllBlobs() {
    auto& all = engineSession().allBlobs;
    while (!all.empty()) all.back()->free();
}

std::size_t Blob::numLiveBlobs() { return engineSession().allBlobs.size(); }

Blob* Blob::makeSeqOutBlob(Blob* of) { return make(BlobType::fireSeqOutBlob, of->deviceStruct); }

Blob* Blob::make(BlobType type, GraphNode* node) {
    Blob* b = nullptr;
    switch (type) {
    case BlobType::objectBlob: b = GenericBlob::new_(); break;
    case BlobType::iteratorBlob: b = IteratorBlob::new_(); break;
    case BlobType::contextBlob: b = ContextBlob::new_(); break;
    case BlobType::asyncBlob: b = AsyncBlob::new_(); break;
    case BlobType::guardedBlob: b = GuardedBlob::new_(); break;
    case BlobType::jctBlob:
    case BlobType::jctStartBlob:
    case BlobType::jctSetOutputBlob: b = JunctionBlob::new_(); break;
    default: b = Blob::new_(); break;
    }
    // Set after construction, so it replaces whatever type the kind gave itself. The three
    // junction types share JunctionBlob and are told apart by this field alone.
    b->blobType = type;
    b->deviceStruct = node;
    return b;
}

Object* Blob::initialize() {
    Object::initialize();
    EngineSession& session = engineSession();
    // The number is also the operand of the create, wait and terminate thread instructions, so it
    // must stay unique among the blobs of one compile.
    blobNumber = ++session.nextBlobNumber;
    session.allBlobs.push_back(this);
    return this;
}

Object* Blob::free() {
    auto& all = engineSession().allBlobs;
    // A reverse iterator's base() points one element further on, so it is advanced first to make
    // erase hit the blob that was found.
    if (const auto it = std::find(all.rbegin(), all.rend(), this); it != all.rend()) all.erase(std::next(it).base());
    return Object::free();
}

Blob* Blob::dataInputs(Blob* b) { dataInputList = addUnique(b, dataInputList); return this; }
Blob* Blob::dataOutputs(Blob* b) { dataOutputList = addUnique(b, dataOutputList); return this; }
Blob* Blob::seqInputs(Blob* b) { seqInputList = addUnique(b, seqInputList); return this; }
Blob* Blob::seqOutputs(Blob* b) { seqOutputList = addUnique(b, seqOutputList); return this; }
Blob* Blob::addGuard(Guard* g) { guardList = addUnique(g, guardList); return this; }
Blob* Blob::addDataOutGuard(Guard* g) { outGuardList = addUnique(g, outGuardList); return this; }
Blob* Blob::addToBody(Blob* child) { body = cons(child, body); return this; }
Blob* Blob::addToBodyAtEnd(Blob* child) { body = consConc(body, consList1(child)); return this; }

Blob* Blob::setConditionalPinMap(Blob* producer, std::int32_t pin) {
    conditionalPinMap = consAssocAddUnique(producer, consInt(pin), conditionalPinMap);
    return this;
}

// Following the address of the link rather than the cell lets the first cell be unlinked like any
// other. After a removal the link stays put, so marked neighbours are all caught. The blobs
// themselves are not freed here; they stay registered with the session.
void Blob::removeMarkedChildren() {
    ConsCell** link = &body;
    while (*link) {
        if (static_cast<Blob*>((*link)->car)->isMarkedForRemoval()) *link = (*link)->cdr;
        else link = &(*link)->cdr;
    }
}

bool Blob::guardListContains(const Guard* g) const { return consMember(g, guardList); }

// Without the copy, joining the lists would hang the sequence inputs onto dataInputList itself.
// The tail still shares the cells of seqInputList, so callers must not alter the result. A blob
// that is both a data and a sequence input comes twice.
ConsCell* Blob::allParents() const { return consConc(consCopy(dataInputList), seqInputList); }

const char* Blob::nPortName() const {
    const NPortDevice* d = objectOf(*this);
    return d ? d->name() : nullptr;
}

const char* Blob::deviceName() const { return deviceStruct ? nodeKindName(deviceStruct->devType) : nullptr; }

void Blob::setDeviceSorted() {
    if (deviceStruct) deviceStruct->flags |= nodeflag::isSorted;
}

Blob* Blob::nearestParentThreadBlob() {
    for (Blob* b = this; b; b = b->parentBlob)
        if (b->is(BlobType::dependentThreadBlob) || b->is(BlobType::independentThreadBlob)) return b;
    return nullptr;
}

bool Blob::isChildBlobOf(const Blob* b) const {
    for (const Blob* p = this; p; p = p->parentBlob)
        if (p == b) return true;
    return false;
}

// Output slot 0 is the sequence output, so a parent counts as upstream when that slot is wired.
// What the parents gathered earlier is passed on, so they must be done before this blob.
void Blob::setSeqOutProperty() {
    ConsCell* parents = allParents();
    forEach(parents, [&](Blob* p) {
        if (p->seqOutsUpstream) seqOutsUpstream = consAppend(p->seqOutsUpstream, seqOutsUpstream);
        GraphNode* n = p->deviceStruct;
        if (n && n->outputSlot(0).peer) seqOutsUpstream = cons(p, seqOutsUpstream);
    });
}

// Works out inLoop from the parents' lists, which must therefore be final. loopMark is 1 for a
// loop that was met and 2 for one already collected, so a loop reached through several parents is
// entered once.
void Blob::setInLoopProperty() {
    ConsCell* parents = allParents();
    forEach(parents, [](Blob* p) {
        forEach(p->inLoop, [](Blob* l) { l->loopMark = 1; });
        if (p->isLooperClass()) p->loopMark = 1;
    });
    // Each collected loop goes before the first collected member whose inLoop holds it,
    // so enclosing loops end up behind the loops they enclose.
    std::vector<Blob*> collected;
    auto insert = [&](Blob* l) {
        l->loopMark = 2;
        auto at = std::find_if(collected.begin(), collected.end(), [&](Blob* m) { return consMember(l, m->inLoop); });
        collected.insert(at, l);
    };
    forEach(parents, [&](Blob* p) {
        forEach(p->inLoop, [&](Blob* l) {
            if (l->isCollectingSweeper && l->loopMark != 2) insert(l);
        });
        if (p->isLooperClass() && p->isCollectingSweeper && p->loopMark != 2) insert(p);
    });
    // Consing reverses the collected order, leaving the innermost loop in front. If B lies in A,
    // B's inLoop holds A, so the collected order is A, B and the list becomes (B A).
    inLoop = nullptr;
    for (Blob* l : collected) inLoop = cons(l, inLoop);
    // The marks sit on blobs shared with other calls, so every blob marked above goes back to 0.
    forEach(parents, [](Blob* p) {
        forEach(p->inLoop, [](Blob* l) { l->loopMark = 0; });
        p->loopMark = 0;
    });
    // A foreign iterator loop found in a parent's inLoop raises error 938, through the blob's
    // object when there is one so that the text is attached to it.
    forEach(parents, [&](Blob* p) {
        forEach(p->inLoop, [&](Blob* l) {
            if (!l->is(BlobType::iteratorBlob) || !l->isForeignSweeper) return;
            static const char* const why = "Intersecting looping/async devices is not supported.";
            NPortDevice* d = objectOf(*this);
            if (!d) errNumberWithStr(938, why);
            d->addErrorInfo(why);
            d->errorNumber(938);
        });
    });
}

// The blob's own object is added before the loop test, so a loop contributes its own object but
// none from its body. Objects keep the order in which they are first met.
void Blob::collectNonSweepersInto(std::vector<Object*>& into) const {
    if (GraphNode* n = deviceStruct)
        if (n->device && n->devType != NodeKind::fanOutDevice && n->devType != NodeKind::typeConstraintFanOut &&
            std::find(into.begin(), into.end(), n->device) == into.end())
            into.push_back(n->device);
    if (is(BlobType::iteratorBlob)) return;
    forEach(body, [&](Blob* c) { c->collectNonSweepersInto(into); });
}

// -1 means no register yet. The first caller to need the guard hands one out and later callers
// find it there, so the code that sets a guard and the code that tests it agree. A nil guard is
// ignored.
void Blob::assignVarToGuard(Guard* g, PCode& code) {
    if (g && g->variable == -1) g->variable = code.nextByteVar();
}

Blob* Blob::genPCodeFromChildrenInto(PCode& code) {
    forEach(body, [&](Blob* c) { c->genPCodeInto(code); });
    return this;
}

Blob* Blob::genPCodeInto(PCode& code) {
    switch (blobType) {
    case BlobType::independentThreadBlob:
    case BlobType::dependentThreadBlob: return genPCodeFromChildrenInto(code);
    case BlobType::goSubBlob: {
        if (!goSubPtr) errNamed(NamedError::callOfNoSubroutine);
        // The operand counts from the subroutine's start, so a subroutine not yet placed
        // is placed here, ahead of its first call; where the tree holds it, it is skipped.
        if (goSubPtr->codeStart < 0) goSubPtr->genPCodeInto(code);
        // The operand is relative to the gosub opcode: with the subroutine at 40 and the call at
        // 100 it is -60.
        code.emit({op(PCodeOp::gosub), goSubPtr->codeStart - here(code)});
        return this;
    }
    case BlobType::subroutineBlob: {
        // Already placed by an earlier call, so nothing is emitted a second time.
        if (codeStart >= 0) return this;
        const std::int32_t skip = here(code);
        // Code running into the subroutine from above must jump over it; only a gosub may enter.
        // codeStart is set before the children are generated, so a call from inside the body finds
        // the subroutine placed.
        code.emit({op(PCodeOp::branch), 0});
        codeStart = here(code);
        genPCodeFromChildrenInto(code);
        code.emit({op(PCodeOp::gosub_return)});
        patchBranch(code, skip, here(code));
        return this;
    }
    // Each thread's code stands inline behind a branch that takes the forking thread on to the
    // next create_thread, or to the wait after the last. create_thread takes three words and the
    // branch two, so the thread's code begins five words after the create_thread opcode. With
    // create_thread at 100 and seven words of thread code, the branch at 103 gets operand 10 and
    // the next create_thread stands at 113.
    case BlobType::forkBlob: {
        std::int32_t pending = -1;
        forEach(body, [&](Blob* c) {
            if (pending >= 0) patchBranch(code, pending, here(code));
            code.emit({op(PCodeOp::create_thread), 5, c->blobNumber});
            pending = here(code);
            code.emit({op(PCodeOp::branch), 0});
            c->genPCodeFromChildrenInto(code);
            code.emit({op(PCodeOp::exit_thread)});
        });
        if (pending >= 0) patchBranch(code, pending, here(code));
        code.emit({op(PCodeOp::wait_for_child_threads)});
        return this;
    }
    case BlobType::fireSeqOutBlob:
        // Firing a sequence output only matters to the debugger here; without debug instructions
        // the blob emits no code.
        if (code.genDebugInstr() && objectOf(*this))
            code.emit({op(PCodeOp::propagate_seqout), code.refer(objectOf(*this))});
        return this;
    case BlobType::resyncBlob: {
        GraphNode* n = deviceStruct;
        for (int i = 1; n && i < n->inputCnt; ++i) {
            const NodeSlot& s = n->inputSlot(i);
            if ((s.slotFlags & slotflag::readBySort) && s.peer) genWaitFor(code, s.peer);
        }
        return this;
    }
    case BlobType::resyncSeqOutBlob: {
        const std::vector<GraphNode*>& returns = deviceStruct->asyncReturns;
        // Waits for every return but the last: three returns give waits for the first two, and one
        // or none gives no wait.
        for (std::size_t k = 0; k + 1 < returns.size(); ++k) genWaitFor(code, returns[k]);
        return this;
    }
    default: genObjectCodeInto(code); return this;
    }
}

// A producer whose newest blob stands under no thread blob needs no wait.
void Blob::genWaitFor(PCode& code, GraphNode* producer) {
    auto* b = static_cast<Blob*>(consCar(producer->blobs));
    Blob* t = b ? b->nearestParentThreadBlob() : nullptr;
    if (t && !isChildBlobOf(t)) code.emit({op(PCodeOp::wait_for_thread), t->blobNumber});
}

void Blob::genDebugPrologInto(PCode& code) {
    if (!code.genDebugInstr()) return;
    const std::int32_t o = code.refer(objectOf(*this));
    code.emit({op(PCodeOp::debug_at_device), o, op(PCodeOp::debug_begin_device), o});
}

void Blob::genDebugEpilogInto(PCode& code) {
    if (code.genDebugInstr()) code.emit({op(PCodeOp::debug_end_device), code.refer(objectOf(*this))});
}

// Clears the objects run by the children, not the blob's own, and in the reverse of the order in
// which they were collected.
void Blob::genClearExecutionTrailInto(PCode& code) {
    if (!code.genDebugInstr()) return;
    std::vector<Object*> objects;
    forEach(body, [&](Blob* c) { c->collectNonSweepersInto(objects); });
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        code.emit({op(PCodeOp::clear_executed), code.refer(static_cast<NPortDevice*>(*it))});
}

// Reads the register from the pin, so updateInputQdcRegisters must have run first.
void Blob::genContainerSetupInto(PCode& code) {
    GraphNode* n = deviceStruct;
    for (int i = 1; i < n->inputCnt; ++i) {
        const NodeSlot& s = n->inputSlot(i);
        if (hasPeer(s) && s.pin) code.emit({op(PCodeOp::setup_input_container), code.refer(s.pin), s.pin->qdcReg()});
    }
}

// Gives each output pin a fresh register, wired or not. The number goes into the pin only;
// updateOutputQdcRegisters must follow to bring it to the slot.
void Blob::genContainerCleanupInto(PCode& code) {
    GraphNode* n = deviceStruct;
    for (int j = 1; j < n->outputCnt; ++j) {
        const NodeSlot& s = n->outputSlot(j);
        if (!s.pin) continue;
        const std::int32_t r = code.nextQDCVar();
        s.pin->qdcReg(r);
        code.emit({op(PCodeOp::cleanup_output_container), code.refer(s.pin), r});
    }
}

void Blob::genFanOutInto(PCode& code) {
    GraphNode* n = deviceStruct;
    const std::int32_t source = n->inputSlot(1).qdcRegister;
    for (int j = 1; j < n->outputCnt; ++j) {
        NodeSlot& s = n->outputSlot(j);
        if (!s.peer) continue;
        const SlotKind into = s.peer->slots[static_cast<std::size_t>(s.peerSlot)].kind;
        // These slots take a sequence or execute signal, so there is no register to pass on.
        if (into == SlotKind::seqIn || into == SlotKind::xeq) continue;
        TypeRequirement need;
        // Requirements count from 0 and outputs from 1, so output 2 reads entry 1.
        if (n->devType == NodeKind::typeConstraintFanOut && static_cast<std::size_t>(j - 1) < n->requirements.size())
            need = n->requirements[static_cast<std::size_t>(j - 1)];
        if (!need.demands()) {
            // An output that demands nothing shares the source's register and costs no
            // instruction.
            s.qdcRegister = source;
            continue;
        }
        const std::int32_t r = code.nextQDCVar();
        code.emit({op(PCodeOp::constrain_qdc), code.refer(s.peer->device), r, source, need.type, need.shape});
        s.qdcRegister = r;
    }
}

// Climbs through nested forks and ends the dependent siblings of each thread on the way, never the
// threads this blob is in. The nearest loop or subroutine stops the climb, so threads outside that
// sweep keep running.
void Blob::killAllOtherDepThreadsInThisJctOrLooperSweepInto(PCode& code) {
    for (Blob* b = this; b; b = b->parentBlob) {
        if (b->is(BlobType::iteratorBlob) || b->is(BlobType::subroutineBlob)) return;
        if (!b->is(BlobType::dependentThreadBlob) || !b->parentBlob) continue;
        forEach(b->parentBlob->body, [&](Blob* other) {
            if (other != b && other->is(BlobType::dependentThreadBlob))
                code.emit({op(PCodeOp::terminate_thread), other->blobNumber});
        });
    }
}

// Copies from slots to pins, before the object's code reads them.
void Blob::updateInputQdcRegisters() {
    GraphNode* n = deviceStruct;
    for (int i = 1; i < n->inputCnt; ++i) {
        const NodeSlot& s = n->inputSlot(i);
        if (hasPeer(s) && s.pin) s.pin->qdcReg(s.qdcRegister);
    }
}

// Copies the other way, from pins to slots, after the object's code has left its result registers
// in the pins.
void Blob::updateOutputQdcRegisters() {
    GraphNode* n = deviceStruct;
    for (int j = 1; j < n->outputCnt; ++j) {
        NodeSlot& s = n->outputSlot(j);
        if (s.pin) s.qdcRegister = s.pin->qdcReg();
    }
}

void Blob::updateNPortQdcRegisters() {
    updateInputQdcRegisters();
    GraphNode* n = deviceStruct;
    for (int j = 1; j < n->outputCnt; ++j) {
        const NodeSlot& s = n->outputSlot(j);
        if (s.pin) s.pin->qdcReg(s.qdcRegister);
    }
}

// Hands each wired output's register to the slot it feeds, where the consumer's generation picks
// it up.
void Blob::propagateQDCs() {
    GraphNode* n = deviceStruct;
    for (int j = 1; j < n->outputCnt; ++j) {
        const NodeSlot& s = n->outputSlot(j);
        if (s.peer) s.peer->slots[static_cast<std::size_t>(s.peerSlot)].qdcRegister = s.qdcRegister;
    }
}

// Both register lists have no count and end with -1. With inputs in registers 4 and 7 and one
// output in 9, the words are build_parm_list, object, 4, 7, -1, call_device, object,
// unbuild_parm_list, object, 9, -1. Control inputs are left out. guardVars must hold numOutputPins
// entries, since the count is emitted just before them.
void Blob::genCallInto(PCode& code, const std::vector<std::int32_t>& guardVars, std::int32_t numOutputPins) {
    GraphNode* n = deviceStruct;
    const std::int32_t o = code.refer(n->device);
    code.emit({op(PCodeOp::start_async_device), o, op(PCodeOp::build_parm_list), o});
    for (int i = 1; i < n->inputCnt; ++i)
        if (n->inputSlot(i).kind != SlotKind::control) code.emit({n->inputSlot(i).qdcRegister});
    code.emit({-1, op(PCodeOp::call_device), o, op(PCodeOp::unbuild_parm_list), o});
    for (int j = 1; j < n->outputCnt; ++j) {
        const std::int32_t r = code.nextQDCVar();
        n->outputSlot(j).qdcRegister = r;
        code.emit({r});
    }
    code.emit({-1, op(PCodeOp::stop_async_propagate_set_guards), o, numOutputPins});
    code.emit(guardVars);
    updateNPortQdcRegisters();
}

void Blob::genObjectCodeInto(PCode& code) {
    GraphNode* n = deviceStruct;
    // A blob without a node emits nothing here, and its body is not walked.
    if (!n) return;
    const NodeKind k = n->devType;
    if (k == NodeKind::controlPinDevice || k == NodeKind::xeqConfirmDevice) {
        updateInputQdcRegisters();
        genContainerSetupInto(code);
        code.emit({op(PCodeOp::exec_control_pin), code.refer(n->device), static_cast<PCodeWord>(n->message)});
        // A control pin passes no data on, so it is finished. xeqConfirmDevice goes on and hands
        // its input to its outputs like a fan-out.
        if (k == NodeKind::controlPinDevice) return;
    }
    const bool quiet = k == NodeKind::contextInputTerm || k == NodeKind::contextOutputTerm ||
                       k == NodeKind::fanOutDevice || k == NodeKind::typeConstraintFanOut ||
                       k == NodeKind::xeqConfirmDevice;
    if (!quiet && k != NodeKind::threadHead) genDebugPrologInto(code);
    const bool errorPin = n->has(nodeflag::hasErrorPin);
    std::int32_t handler = -1;
    if (errorPin) {
        // genErrorPinCompletionInto reads these registers directly, so they must be handed out
        // before it runs.
        assignVarToGuard(outErrorGuard, code);
        assignVarToGuard(outNoErrorGuard, code);
        handler = here(code);
        // The operand has the form of a branch offset, so patchBranch can later point it at the
        // handler.
        code.emit({op(PCodeOp::set_error_handler), 0});
    }
    const std::int32_t o = n->device ? code.refer(n->device) : 0;
    switch (k) {
    case NodeKind::xeqPinDevice:
    case NodeKind::confirmXeqDevice:
    case NodeKind::timerStopDevice:
        code.emit({op(PCodeOp::exec_execute_pin), o});
        genContainerCleanupInto(code);
        updateOutputQdcRegisters();
        break;
    case NodeKind::xeqDataDevice:
    case NodeKind::timerStartDevice:
        updateInputQdcRegisters();
        genContainerSetupInto(code);
        code.emit({op(PCodeOp::exec_data_pins), o});
        break;
    case NodeKind::fanOutDevice:
    case NodeKind::typeConstraintFanOut:
    case NodeKind::xeqConfirmDevice: genFanOutInto(code); break;
    case NodeKind::nextDevice:
    case NodeKind::breakDevice:
        killAllOtherDepThreadsInThisJctOrLooperSweepInto(code);
        // The register is read as it stands, so the guard must have been given one before this
        // blob is generated.
        if (nextBreakGuard) code.emit({op(PCodeOp::clear_bool), nextBreakGuard->variable});
        break;
    case NodeKind::exitContextDevice: {
        Blob* t = this;
        while (t && !t->is(BlobType::independentThreadBlob)) t = t->parentBlob;
        if (!t) errNamed(NamedError::exitOutsideThreads);
        if (t->parentBlob)
            forEach(t->parentBlob->body, [&](Blob* other) {
                if (other != t && other->is(BlobType::independentThreadBlob))
                    code.emit({op(PCodeOp::terminate_thread), other->blobNumber});
            });
        // The thread's own termination comes last, after its siblings have been ended by the code
        // it is still running.
        code.emit({op(PCodeOp::terminate_thread), t->blobNumber});
        break;
    }
    case NodeKind::exitThreadDevice: {
        Blob* t = this;
        while (t && !t->is(BlobType::independentThreadBlob)) t = t->parentBlob;
        if (!t) errNamed(NamedError::exitOutsideThreads);
        code.emit({op(PCodeOp::terminate_thread), t->blobNumber});
        break;
    }
    case NodeKind::exitProcessDevice: code.emit({op(PCodeOp::exec_device), o, op(PCodeOp::halt)}); break;
    default: genGeneralObjectCodeInto(code); break;
    }
    // The order matters: the completion puts the error output's register in its slot,
    // propagateQDCs passes all output registers on, and only then may the children, which can be
    // consumers, be generated.
    if (errorPin) genErrorPinCompletionInto(code, handler);
    if (!quiet) genDebugEpilogInto(code);
    propagateQDCs();
    genPCodeFromChildrenInto(code);
}

// Emits two paths. The normal one clears the error guard, sets the no-error guard and branches
// over the rest; the handler does the opposite and then makes the error value. Each path clears
// the handler itself, as only one of them runs.
void Blob::genErrorPinCompletionInto(PCode& code, std::int32_t handlerAt) {
    GraphNode* n = deviceStruct;
    if (outErrorGuard) code.emit({op(PCodeOp::clear_bool), outErrorGuard->variable});
    if (outNoErrorGuard) code.emit({op(PCodeOp::set_bool), outNoErrorGuard->variable});
    code.emit({op(PCodeOp::clear_error_handler)});
    const std::int32_t skip = here(code);
    code.emit({op(PCodeOp::branch), 0});
    patchBranch(code, handlerAt, here(code));
    if (outErrorGuard) code.emit({op(PCodeOp::set_bool), outErrorGuard->variable});
    if (outNoErrorGuard) code.emit({op(PCodeOp::clear_bool), outNoErrorGuard->variable});
    code.emit({op(PCodeOp::clear_error_handler)});
    const std::int32_t r = code.nextQDCVar();
    code.emit({op(PCodeOp::create_int_scalar), r});
    // The error pin is the last output.
    n->outputSlot(n->outputCnt - 1).qdcRegister = r;
    updateNPortQdcRegisters();
    code.emit({op(PCodeOp::propagate_error_pin), code.refer(n->device), r});
    patchBranch(code, skip, here(code));
}

void Blob::genGeneralObjectCodeInto(PCode& code) {
    GraphNode* n = deviceStruct;
    NPortDevice* d = n->device;
    const bool conditional = n->has(nodeflag::isConditional);
    // Leaves out the sequence output in slot 0 and the error pin: outputCnt 4 with an error pin
    // gives 2.
    const std::int32_t outs = n->outputCnt - 1 - (n->has(nodeflag::hasErrorPin) ? 1 : 0);
    const bool call = n->has(nodeflag::isContext);
    // A call lists a guard register per output whether or not its outputs are guarded.
    std::vector<std::int32_t> guardVars;
    if (conditional || call) guardVars.assign(static_cast<std::size_t>(std::max(outs, 0)), 0);
    if (conditional) {
        for (ConsCell* c = outGuardList; c; c = c->cdr) {
            auto* g = static_cast<Guard*>(c->car);
            assignVarToGuard(g, code);
            // pinNumber counts from 1, so a guard on pin 2 fills entry 1. Outputs without a guard
            // keep 0, and a pin outside the counted outputs is passed over.
            if (g->pinNumber >= 1 && g->pinNumber <= outs) guardVars[static_cast<std::size_t>(g->pinNumber - 1)] = g->variable;
        }
    }
    const auto withCount = [&](PCodeOp o) {
        code.emit({op(o), code.refer(d), outs});
        code.emit(guardVars);
    };
    if (call) {
        // The call emits its input registers straight from the slots and updates the pins itself,
        // so it returns before the pin steps below.
        genCallInto(code, guardVars, outs);
        if (code.genDebugInstr()) withCount(PCodeOp::propagate_some);
        return;
    }
    updateInputQdcRegisters();
    const bool ownCode = d && d->canGenOwnPCode();
    if (ownCode) {
        // With guards the object's own code sets them, so no propagate_and_set_guards follows it
        // below. Without guards, genPinObjectInto is tried first and the object's general
        // generator is the fallback.
        if (conditional) d->genPCodeIntoWithGuards(code, guardVars);
        else if (!genPinObjectInto(code, d)) d->genPCodeInto(code);
    } else {
        genContainerSetupInto(code);
        const std::int32_t o = code.refer(d);
        // An object that must wait its turn is started, polled and stopped in separate
        // instructions, even when its blob is not an asyncBlob.
        if (is(BlobType::asyncBlob) || d->waitsItsTurn())
            code.emit({op(PCodeOp::start_async_device), o, op(PCodeOp::poll_async_device), o,
                       op(PCodeOp::stop_async_device), o});
        else code.emit({op(PCodeOp::exec_device), o});
        genContainerCleanupInto(code);
    }
    updateOutputQdcRegisters();
    if (conditional) {
        if (!ownCode) withCount(PCodeOp::propagate_and_set_guards);
        if (code.genDebugInstr()) withCount(PCodeOp::propagate_some);
    } else if (code.genDebugInstr()) {
        code.emit({op(PCodeOp::propagate_all), code.refer(d)});
    }
}

}  // namespace qel
