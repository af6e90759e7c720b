/*
 * Works out which blobs of a program tree must be held off at run time and by what guards, then
 * turns those guards into wrapper blobs. The first phase walks each body in order and depth first;
 * a blob takes over the guards of its parents before it makes its own for the blobs it feeds. The
 * second phase moves each guard list into a guarded blob around its owner and joins neighbours
 * with equal lists. Each phase uses a short-lived object, so what the second needs from the first
 * travels on the blobs and their graph nodes, and the phases must run in that order.
 */
#include "engine/assignguards.h"

#include <cinttypes>

#include "engine/blob.h"
#include "engine/blobkinds.h"
#include "engine/blobtrace.h"
#include "engine/conslist.h"
#include "engine/enginesession.h"
#include "engine/graphnode.h"
#include "engine/pcode.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"

namespace qel {

QEL_DEFINE_CLASS(AssignGuards, nullptr);

namespace {

// List cells carry untyped entries, so these two casts are unchecked: the caller must know whether
// a list holds guards or blobs.
Guard* guardAt(const ConsCell* cell) { return static_cast<Guard*>(cell->car); }
Blob* blobAt(const ConsCell* cell) { return static_cast<Blob*>(cell->car); }

// A range test, so it depends on the junction kinds staying next to each other in BlobType, with
// jctBlob first and jctBodyHeaderBlob last.
bool isJunctionType(BlobType type) { return type >= BlobType::jctBlob && type <= BlobType::jctBodyHeaderBlob; }

bool isNextOrBreak(const GraphNode* n) {
    return n && (n->devType == NodeKind::nextDevice || n->devType == NodeKind::breakDevice);
}

// Raised on the blob's object, when it has one.
[[noreturn]] void internalError(const Blob* b, NamedError which) {
    if (b->deviceStruct && b->deviceStruct->device) raiseNamed(b->deviceStruct->device, which);
    errNamed(which);
}

const char* blobName(const Blob* b) {
    const char* name = blobTypeName(b->blobType);
    return name ? name : objectClassName(b);
}

void addPinGuard(JunctionBlob* j, std::int32_t pin, Guard* g) {
    j->pinGuardList = consAssocAddUnique(consInt(pin), g, j->pinGuardList);
}

// A junction is held off per input pin: its guard list is dropped once its pins are
// guarded, so a next or break guard put there would be lost and the junction run on.
void holdOff(Blob* b, Guard* g) {
    // Both tests count: a junction blob of a kind other than jctBlob takes the guard as a whole,
    // like an ordinary blob.
    auto* j = dynamic_cast<JunctionBlob*>(b);
    if (!j || !b->is(BlobType::jctBlob)) {
        b->addGuard(g);
        return;
    }
    // Slot 0 is left out of the pins: with an inputCnt of 4 the guard goes on pins 1, 2 and 3.
    for (std::int32_t pin = 1; pin < b->deviceStruct->inputCnt; ++pin) addPinGuard(j, pin, g);
}

// The entry (pin, guards...) of an association list keyed by input pin numbers.
ConsCell* guardsUnderPin(ConsCell* alist, std::int32_t pin) { return consCdr(consAssoc(consInt(pin), alist)); }

// The output pin of `source` whose line reaches `node` through its input slot `slot`,
// directly or through the pusher on it.
std::int32_t outputPinReaching(const GraphNode* source, GraphNode* node, int slot) {
    // A node's slots number the inputs first and the outputs after them, so taking off inputCnt
    // turns a slot into an output pin: slot 5 of a source with 3 inputs is output pin 2. An
    // unconnected input gives -1. With a pusher in between, the line to the source is the one on
    // the pusher's input slot 1.
    const NodeSlot& in = node->inputSlot(slot);
    if (!in.peer) return -1;
    const NodeSlot& from = in.peer->devType == NodeKind::jctPusherDevice ? in.peer->inputSlot(1) : in;
    return from.peerSlot - source->inputCnt;
}

}  // namespace

// The one place where this class gets its guards, so all of them come from the program's guard
// cache. A pin of -1 marks a guard that belongs to the blob as a whole and not to one output.
Guard* AssignGuards::makeGuard(GuardType type, Blob* source, std::int32_t pin) {
    return pcode_->guardCache().make(type, source, pin);
}

// Finds just those guards already on the source's outGuardList, so the caller must put a new one
// there. When output pin 2 feeds two blobs, the second then gets the very guard of the first;
// merging depends on that, since sameGuards compares guard objects and not their contents.
Guard* AssignGuards::findOrMakeGuard(GuardType type, Blob* source, std::int32_t pin) {
    for (ConsCell* l = source->outGuardList; l; l = l->cdr) {
        Guard* g = guardAt(l);
        if (g->guardType == type && g->pinNumber == pin && g->blob == source) return g;
    }
    return makeGuard(type, source, pin);
}

void AssignGuards::assignPhase(Blob* root, PCode* code) {
    Owned<AssignGuards> guards(AssignGuards::new_());
    guards->assignGuardsForContext(root, code);
    if (errorState.debugLevel <= 0) return;
    if (std::FILE* f = engineSession().traces.file(Trace::Guard)) std::fputs("\nBefore creating Guarded Blobs:\n", f);
    // Needs root and code as assignGuardsForContext left them; the cache listing reads pcode_.
    guards->printGuards(root);
    guards->printGuardCache();
}

void AssignGuards::guardedBlobsPhase(Blob* root, PCode* code) {
    Owned<AssignGuards> guards(AssignGuards::new_());
    guards->pcode_ = code;
    guards->root_ = root;
    // Wrapping comes before merging because coalesceGuards looks at guarded blobs only, and these
    // do not exist until this call.
    guards->createGuardedBlobs(root);
    if (errorState.debugLevel > 1) traceBlobTree(root, "\nAfter creating Guarded Blobs:\n");
    guards->coalesceGuards(root);
    if (errorState.debugLevel <= 0) return;
    traceBlobTree(root, "\nAfter coalescing Guarded Blobs:\n");
    if (std::FILE* f = engineSession().traces.file(Trace::Guard))
        std::fputs("\nAfter creating and coalescing Guarded Blobs:\n", f);
    guards->printGuards(root);
}

void AssignGuards::assignGuardsForContext(Blob* root, PCode* code) {
    root_ = root;
    pcode_ = code;
    propagateGuards(root);
}

// A blob reads its parents' guard lists as they stand when its turn comes, so the order of the
// body matters: parents earlier in the walk hand on what they have gathered themselves. In this
// way a guard travels down a chain of blobs one step at a time.
void AssignGuards::propagateGuards(Blob* x) {
    for (ConsCell* cell = x->body; cell; cell = cell->cdr) {
        Blob* c = blobAt(cell);
        // The blobs after c, which a Next or Break in c's place has to hold off. It is set afresh
        // on each pass because the recursion below overwrites it.
        rest_ = cell->cdr;
        markAsyncBody(c);
        // Inheriting must come before creating: for a junction it ends by dropping the whole guard
        // list, and the blob's own guards are added afterwards.
        inheritParentGuards(c);
        createGuardsForBlob(c);
        propagateGuards(c);
    }
}

void AssignGuards::markAsyncBody(Blob* c) {
    const GraphNode* n = c->deviceStruct;
    if (!n || !n->has(nodeflag::isAsync)) return;
    // Marks the direct children only. The mark must be there before the walk goes into c, since
    // createNBGuardForBlob reads it to choose how far a Next or Break guard has to spread.
    for (ConsCell* l = c->body; l; l = l->cdr) blobAt(l)->containingAsync = c;
}

void AssignGuards::inheritParentGuards(Blob* c) {
    if (c->is(BlobType::goSubBlob) || isJunctionType(c->blobType))
        createJunctionPinGuards(c);
    else
        mergeParentGuardsForBlob(c);
}

// A parent can feed c with data and also precede it in sequence; it then goes on both lists and is
// merged under both rules. Consing builds the lists backwards, so they are reversed to keep the
// order of allParents.
void AssignGuards::mergeParentGuardsForBlob(Blob* c) {
    ConsCell* data = nullptr;
    ConsCell* seq = nullptr;
    for (ConsCell* l = c->allParents(); l; l = l->cdr) {
        Blob* p = blobAt(l);
        if (consMember(c, p->dataOutputList)) data = cons(p, data);
        if (consMember(c, p->seqOutputList)) seq = cons(p, seq);
    }
    mergeParentGuardsFromParents(c, consNReverse(data), false);
    mergeParentGuardsFromParents(c, consNReverse(seq), true);
}

// A blob fed with data by a loop does not wait on what holds the loop off: the loop's
// ran-once guard stands in for that. A blob that follows a loop by sequence does.
void AssignGuards::mergeParentGuardsFromParents(Blob* c, ConsCell* parents, bool loopersToo) {
    for (; parents; parents = parents->cdr) {
        Blob* p = blobAt(parents);
        if (needsRanOnceGuardParentBlob(c, p)) c->addGuard(getOrCreateRanOnceGuardParentBlob(c, p));
        if (loopersToo || !p->isLooperClass())
            for (ConsCell* g = p->guardList; g; g = g->cdr) c->addGuard(guardAt(g));
    }
}

// For a loop as parent, true when its data goes to a blob outside it. For any other parent, true
// when it sits in a loop that c is not in: p in loops B and A with c in A alone gives true,
// because the data leaves B; both in A, or c in a deeper loop than p, gives false.
bool AssignGuards::needsRanOnceGuardParentBlob(Blob* c, Blob* p) {
    if (p->isLooperClass()) return !consMember(p, c->inLoop) && consMember(c, p->dataOutputList);
    for (ConsCell* l = p->inLoop; l; l = l->cdr)
        if (!consMember(l->car, c->inLoop)) return true;
    return false;
}

Guard* AssignGuards::getOrCreateRanOnceGuardParentBlob(Blob* c, Blob* p) {
    Blob* loop = p;
    if (!p->isLooperClass()) {
        // The innermost loop that the data leaves on its way to c.
        for (ConsCell* l = c->inLoop; l; l = l->cdr) blobAt(l)->intersectMark = true;
        loop = nullptr;
        for (ConsCell* l = p->inLoop; l && !loop; l = l->cdr)
            if (!blobAt(l)->intersectMark) loop = blobAt(l);
        for (ConsCell* l = c->inLoop; l; l = l->cdr) blobAt(l)->intersectMark = false;
    }
    if (auto* iterator = dynamic_cast<IteratorBlob*>(loop)) return createRanOnceGuard(iterator);
    if (loop && loop->is(BlobType::jctBlob)) return createJunctionRanOnceGuard(loop);
    // Reached also when no loop was found, since a cast of null gives null. The call does not
    // return.
    internalError(c, NamedError::loopExitNotIteratorOrJunction);
}

// Kept on the loop, so that every blob fed from it waits on the same guard.
Guard* AssignGuards::createRanOnceGuard(IteratorBlob* loop) {
    if (!loop->ranOnceGrd) loop->ranOnceGrd = makeGuard(GuardType::ranOnceGuard, loop, -1);
    return loop->ranOnceGrd;
}

// One junction has one ran-once guard, shared by all its inputs and kept with its node.
Guard* AssignGuards::createJunctionRanOnceGuard(Blob* junction) {
    GraphNode* n = junction->deviceStruct;
    // Looking under pin 1 is enough, because the guard is stored under all pins at once: an
    // inputCnt of 3 puts it under pins 1 and 2. Since it is kept on the node,
    // setJunctionRanOnceGuard can find it from another blob of the same junction in the second
    // phase.
    ConsCell* first = guardsUnderPin(n->pinGuards, 1);
    if (first && guardAt(first)->guardType == GuardType::ranOnceGuard) return guardAt(first);
    Guard* g = makeGuard(GuardType::ranOnceGuard, junction, -1);
    for (std::int32_t pin = 1; pin < n->inputCnt; ++pin) n->pinGuards = consAssocAdd(consInt(pin), g, n->pinGuards);
    return g;
}

void AssignGuards::createGuardsForBlob(Blob* b) {
    GraphNode* n = b->deviceStruct;
    // A blob can get here twice, from the walk and from a junction it feeds. The flag makes the
    // second call do nothing, so no guard is made again.
    if (!n || b->guardsCreated) return;
    b->guardsCreated = true;
    std::int32_t errorPin = -1;
    if (n->has(nodeflag::hasErrorPin)) {
        // The error pin is the last output: pin 3 when outputCnt is 4. Without one, errorPin stays
        // -1, which no output pin equals, so nothing is left out below.
        errorPin = n->outputCnt - 1;
        createErrorGuardForBlobForPin(b, errorPin);
    }
    switch (n->devType) {
    case NodeKind::conditionalDevice:
        createNewGuardForBlobOfTypeErrorPinIndex(b, GuardType::conditionalPinGuard, errorPin);
        break;
    case NodeKind::nextDevice:
    case NodeKind::breakDevice: getOrCreateNBGuardForBlob(b); break;
    default:
        if (n->devType == NodeKind::contextDevice || n->has(nodeflag::isContext))
            createNewGuardForBlobOfTypeErrorPinIndex(b, GuardType::contextOutGuard, errorPin);
    }
    if (n->has(nodeflag::carriedToSplits)) createNopGuardForBlob(b);
}

// Each blob fed by b is held off according to the pins it hangs on. With error pin 3, a blob on
// pin 3 gets the error guard, one on pin 1 the no-error guard, and one on both pins gets both.
// Each guard is made at first need and then shared. Both carry the error pin as their number,
// which createJunctionPinGuards compares with the pin a line comes from.
void AssignGuards::createErrorGuardForBlobForPin(Blob* b, std::int32_t errorPin) {
    for (ConsCell* l = b->dataOutputList; l; l = l->cdr) {
        Blob* c = blobAt(l);
        // Fills in the junction's pin map from the wires; the lookup that follows reads it, so
        // this has to come first.
        if (c->pingDescriptor) createJunctionPinMapChildJunction(b, c);
        for (ConsCell* s = consCdr(consAssoc(b, c->conditionalPinMap)); s; s = s->cdr) {
            if (consIntOf(s->car) == errorPin) {
                if (!b->outErrorGuard) b->addErrorOutGuard(makeGuard(GuardType::errorGuard, b, errorPin));
                c->addGuard(b->outErrorGuard);
            } else {
                if (!b->outNoErrorGuard) b->addNoErrorOutGuard(makeGuard(GuardType::noErrorGuard, b, errorPin));
                c->addGuard(b->outNoErrorGuard);
            }
        }
    }
}

void AssignGuards::createNewGuardForBlobOfTypeErrorPinIndex(Blob* b, GuardType type, std::int32_t errorPin) {
    for (ConsCell* l = b->dataOutputList; l; l = l->cdr) {
        Blob* c = blobAt(l);
        if (c->pingDescriptor) createJunctionPinMapChildJunction(b, c);
        for (ConsCell* s = consCdr(consAssoc(b, c->conditionalPinMap)); s; s = s->cdr) {
            const std::int32_t pin = consIntOf(s->car);
            // Pin 0 is no data output to wait on here, and the error pin has its own pair of
            // guards. With 5 outputs and error pin 4, only pins 1 to 3 get a guard of this type.
            if (pin == errorPin || pin == 0) continue;
            Guard* g = findOrMakeGuard(type, b, pin);
            c->addGuard(g);
            // Recorded on the source as well, where findOrMakeGuard finds it for the next blob and
            // createJunctionPinGuards picks it up by pin number.
            b->addDataOutGuard(g);
        }
    }
}

void AssignGuards::createJunctionPinMapChildJunction(Blob* b, Blob* c) {
    GraphNode* n = b->deviceStruct;
    const GraphNode* target = c->deviceStruct;
    // Output 0 is never entered in the map. A line counts whether it ends at the junction itself
    // or at a pusher whose output slot 1 does, the counterpart of the step in outputPinReaching.
    for (int i = 1; i < n->outputCnt; ++i) {
        const NodeSlot& out = n->outputSlot(i);
        GraphNode* peer = out.peer;
        if (!peer) continue;
        const bool reaches = peer == target || (peer->devType == NodeKind::jctPusherDevice &&
                                                peer->outputSlot(1).peer == target);
        if (reaches) c->setConditionalPinMap(b, i);
    }
}

// A junction is guarded per input pin, never as a whole: each input waits on what holds
// off the blob that feeds it.
void AssignGuards::createJunctionPinGuards(Blob* blob) {
    auto* j = dynamic_cast<JunctionBlob*>(blob);
    if (j) {
        GraphNode* n = j->deviceStruct;
        // Each entry pairs an input pin with the blob that feeds it. A pin gathers up to three
        // kinds of guards: those on the output its line comes from, the error or no-error guard,
        // and those that hold off the feeding blob itself.
        for (ConsCell* l = j->pingDescriptor; l; l = l->cdr) {
            auto* ping = static_cast<ConsCell*>(l->car);
            const auto pin = consIntOf(consFirst(ping));
            auto* p = static_cast<Blob*>(consSecond(ping));
            const std::int32_t o = outputPinReaching(p->deviceStruct, n, static_cast<int>(pin));
            // Makes sure the feeder's output guards exist before they are read, even if the walk
            // has not yet come to it.
            createGuardsForBlob(p);
            for (ConsCell* g = p->outGuardList; g; g = g->cdr)
                if (guardAt(g)->pinNumber == o) addPinGuard(j, pin, guardAt(g));
            if (p->outErrorGuard && o != 0) {
                // With the error guard on pin 3, a line from pin 3 takes it and a line from pin 1
                // takes the no-error guard, if one was made.
                Guard* g = p->outErrorGuard->pinNumber == o ? p->outErrorGuard : p->outNoErrorGuard;
                if (g) addPinGuard(j, pin, g);
            }
            // An iterator's own guards pass on only through output 0; for its other outputs, as
            // for subroutine calls and junctions, the feeder's guard list is not handed on.
            if ((p->is(BlobType::iteratorBlob) && o != 0) || p->is(BlobType::goSubBlob) || isJunctionType(p->blobType))
                continue;
            for (ConsCell* g = p->guardList; g; g = g->cdr) addPinGuard(j, pin, guardAt(g));
        }
    }
    // Also drops guards that earlier blobs put on the junction as a whole. For conditional outputs
    // nothing is lost, since the same guards were just taken per pin from the feeders.
    blob->guardList = nullptr;
}

void AssignGuards::createNopGuardForBlob(Blob* b) {
    if (!b->is(BlobType::goSubBlob) && !isJunctionType(b->blobType)) {
        b->addGuard(makeGuard(GuardType::nopGuard, b, -1));
        return;
    }
    auto* j = dynamic_cast<JunctionBlob*>(b);
    if (!j || !j->pingDescriptor) return;
    // One guard is shared by all the pins. A junction without ping entries, or a subroutine call
    // that is no junction blob, gets none.
    Guard* g = makeGuard(GuardType::nopGuard, b, -1);
    for (ConsCell* l = j->pingDescriptor; l; l = l->cdr)
        addPinGuard(j, consIntOf(consFirst(static_cast<ConsCell*>(l->car))), g);
}

void AssignGuards::getOrCreateNBGuardForBlob(Blob* b) {
    if (!isNextOrBreak(b->deviceStruct))
        internalError(b, NamedError::guardForWrongDeviceType);
    createNBGuardForBlob(b);
}

void AssignGuards::createNBGuardForBlob(Blob* b) {
    if (b->nextBreakGuard) return;
    GraphNode* n = b->deviceStruct;
    // The order of the cases matters: a junction counts only when an iterator lies somewhere
    // around it, because otherwise there is no pass to end.
    IteratorBlob* loop = findParentLooper(b);
    if (!loop) {
        // Outside any loop a Next or Break ends its thread.
        n->devType = NodeKind::exitThreadDevice;
        b->blobType = BlobType::exitThreadBlob;
        return;
    }
    if (JunctionBlob* j = isInJunction(b)) {
        propagateNbGuardFromJctFromNbBlob(j, b);
        return;
    }
    const bool isNext = n->devType == NodeKind::nextDevice;
    Guard* g = makeGuard(isNext ? GuardType::nextGuard : GuardType::breakGuard, b, -1);
    b->nextBreakGuard = g;
    loop->nbGuardList = cons(g, loop->nbGuardList);
    // In an async body the blobs to hold off are not only those behind b in its own body, so the
    // walk starts from the loop instead.
    if (b->containingAsync) {
        propagateNbGuardFromBodyWithLooper(g, loop);
        return;
    }
    // Valid only while b is the blob propagateGuards is at, as rest_ is the tail of the body
    // behind that blob.
    for (ConsCell* l = rest_; l; l = l->cdr)
        if (!blobAt(l)->is(BlobType::dependentThreadBlob)) holdOff(blobAt(l), g);
}

IteratorBlob* AssignGuards::findParentLooper(Blob* b) {
    // Junctions also appear in inLoop and are passed over, so this may return an iterator further
    // out. Null means no iterator surrounds b.
    for (ConsCell* l = b->inLoop; l; l = l->cdr)
        if (blobAt(l)->is(BlobType::iteratorBlob)) return dynamic_cast<IteratorBlob*>(blobAt(l));
    return nullptr;
}

// Looks at the innermost entry only: for a blob in an iterator that is itself in a junction the
// answer is null, and the Next or Break belongs to the iterator.
JunctionBlob* AssignGuards::isInJunction(Blob* b) {
    Blob* first = b->inLoop ? blobAt(b->inLoop) : nullptr;
    return first && isJunctionType(first->blobType) ? dynamic_cast<JunctionBlob*>(first) : nullptr;
}

void AssignGuards::propagateNbGuardFromBodyWithLooper(Guard* g, Blob* looper) {
    // Must be cleared before each walk, since the recursion sets it and never resets it.
    started_ = false;
    propagateNbGuardFollowingStartingWith(g, looper);
}

// The flag outlives the recursion, so every blob after the source, at any depth above
// it, is guarded; parallel threads of the loop are not.
void AssignGuards::propagateNbGuardFollowingStartingWith(Guard* g, Blob* x) {
    // Take a loop body A, B, C where B holds s1, the source and s2. A and B are searched but not
    // guarded; s2 is held off inside B, and on return C is held off as a whole without going into
    // it. If the source is not below x, nothing is guarded.
    for (ConsCell* l = x->body; l; l = l->cdr) {
        Blob* c = blobAt(l);
        if (c == g->blob) {
            started_ = true;
            continue;
        }
        if (!started_) {
            propagateNbGuardFollowingStartingWith(g, c);
            continue;
        }
        if (!c->is(BlobType::dependentThreadBlob)) holdOff(c, g);
    }
}

void AssignGuards::propagateNbGuardFromJctFromNbBlob(JunctionBlob* j, Blob* b) {
    const bool isNext = b->deviceStruct->devType == NodeKind::nextDevice;
    Guard* g = makeGuard(isNext ? GuardType::nextGuard : GuardType::breakGuard, b, -1);
    // The guard goes on the junction's inner list and not on the loop's nbGuardList; the loop gets
    // the outer guards made from it instead.
    if (isNext)
        j->addToInnerNextList(g);
    else
        j->addToInnerBreakList(g);
    b->nextBreakGuard = g;
    propagateNbGuardFromBodyWithLooper(g, j);
    propagateJctNbGuardFromBody(j);
}

// A Next or Break inside a junction's body clears an inner guard; the junction folds its
// inner guards into outer ones that end the pass of the loop around it.
void AssignGuards::propagateJctNbGuardFromBody(JunctionBlob* j) {
    // One junction node can have several blobs, and each junction blob among them gets the inner
    // guards and an outer guard of its own. Without an iterator around it, that outer guard is
    // recorded but spread nowhere.
    for (ConsCell* l = j->deviceStruct->blobs; l; l = l->cdr) {
        auto* k = dynamic_cast<JunctionBlob*>(blobAt(l));
        if (!k) continue;
        IteratorBlob* loop = findParentLooper(k);
        Guard* last = nullptr;
        if (j->innerNextList) {
            k->innerNextList = j->innerNextList;
            last = makeGuard(GuardType::nextGuard, k, -1);
            k->outerNextGuard = last;
            if (loop) loop->nbGuardList = cons(last, loop->nbGuardList);
        }
        if (j->innerBreakList) {
            k->innerBreakList = j->innerBreakList;
            last = makeGuard(GuardType::breakGuard, k, -1);
            k->outerBreakGuard = last;
            if (loop) loop->nbGuardList = cons(last, loop->nbGuardList);
        }
        if (last && loop) propagateNbGuardFromBodyWithLooper(last, loop);
    }
}

// Wrapping replaces the entry in the cell and leaves the cell itself in place, so the loop can go
// on. The recursion uses c, not the wrapper, and so reaches the original body.
void AssignGuards::createGuardedBlobs(Blob* x) {
    for (ConsCell* cell = x->body; cell; cell = cell->cdr) {
        Blob* c = blobAt(cell);
        setNextBreakBlobType(c);
        createGuardedBlobForBlobInList(c, cell);
        setJunctionRanOnceGuard(c);
        createGuardedBlobs(c);
    }
}

void AssignGuards::setNextBreakBlobType(Blob* c) {
    const GraphNode* n = c->deviceStruct;
    // A Next or Break outside any loop became an exit-thread blob in the first phase and has to
    // stay one.
    if (c->is(BlobType::exitThreadBlob) || !n) return;
    if (n->devType == NodeKind::nextDevice) c->blobType = BlobType::nextBlob;
    if (n->devType == NodeKind::breakDevice) c->blobType = BlobType::breakBlob;
}

void AssignGuards::createGuardedBlobForBlobInList(Blob* c, ConsCell* cell) {
    if (!c->guardList) return;
    GuardedBlob* g = GuardedBlob::new_();
    // The list moves to the wrapper, so c is no longer guarded twice. A blob with no list stays
    // unwrapped, which is the case for a junction whose guards all went to its pins.
    g->guardList = c->guardList;
    c->guardList = nullptr;
    g->body = consList1(c);
    cell->car = g;
}

void AssignGuards::setJunctionRanOnceGuard(Blob* c) {
    auto* j = dynamic_cast<JunctionBlob*>(c);
    if (!j || !c->is(BlobType::jctSetOutputBlob)) return;
    // Reads what createJunctionRanOnceGuard stored on the node in the first phase, under the input
    // pin this blob stands for. No entry leaves the guard as it was.
    if (ConsCell* guards = guardsUnderPin(c->deviceStruct->pinGuards, j->inputPinPinged))
        j->ranOnceGrd = guardAt(guards);
}

void AssignGuards::coalesceGuards(Blob* x) {
    for (ConsCell* cell = x->body; cell; cell = cell->cdr) {
        Blob* c = blobAt(cell);
        if (c->is(BlobType::guardedBlob)) {
            coalesceSiblingGuardsForBlobParentBlob(c, x);
            // The merged siblings are gone; go on from c's cell in the body as it is now.
            for (cell = x->body; cell->car != c; cell = cell->cdr) {
            }
        }
        // Done after merging, so that blobs brought together from several wrappers are searched
        // for equal neighbours too.
        coalesceGuards(c);
    }
}

namespace {
// Same set of guards: same length, and every guard of a in b.
bool sameGuards(ConsCell* a, ConsCell* b) {
    if (consLength(a) != consLength(b)) return false;
    // Bit 0 of flags serves as a mark, which must be clear on entry and is cleared again below.
    // Order does not matter: (g1, g2) equals (g2, g1), while (g1, g2) and (g1, g3) differ as g3
    // has no mark. The equal lengths make this a test of equal sets for lists without repeats.
    for (ConsCell* l = b; l; l = l->cdr) guardAt(l)->flags |= 1;
    bool same = true;
    for (ConsCell* l = a; l; l = l->cdr) same = same && (guardAt(l)->flags & 1);
    for (ConsCell* l = b; l; l = l->cdr) guardAt(l)->flags &= static_cast<std::uint8_t>(~1);
    return same;
}
}  // namespace

void AssignGuards::coalesceSiblingGuardsForBlobParentBlob(Blob* g, Blob* x) {
    ConsCell* cell = x->body;
    while (cell && cell->car != g) cell = cell->cdr;
    bool merged = false;
    for (cell = cell ? cell->cdr : nullptr; cell; cell = cell->cdr) {
        Blob* sibling = blobAt(cell);
        // Stops at the first neighbour that differs, so that the order of the body is kept. With
        // guards g1, g1, g2, g1 on four wrappers, the first two merge and the last stays apart.
        if (!sibling->is(BlobType::guardedBlob) || !sameGuards(g->guardList, sibling->guardList)) break;
        g->body = consConc(g->body, sibling->body);
        // The cells now belong to g's body, so the sibling must let go of them before it is
        // removed. Removal itself waits until the loop is done, because the loop still walks x's
        // cells.
        sibling->body = nullptr;
        sibling->markForRemoval();
        merged = true;
    }
    if (merged) x->removeMarkedChildren();
}

// Prints a blob before its body, down the whole tree. Does nothing when the guard trace has no
// file.
void AssignGuards::printGuards(Blob* x) {
    std::FILE* f = engineSession().traces.file(Trace::Guard);
    if (!f) return;
    const GraphNode* n = x->deviceStruct;
    if (n)
        std::fprintf(f, ">>> %s %" PRId32 " %s %" PRId32 " %s <<<\n", blobName(x), x->blobNumber,
                     nodeKindName(n->devType), n->number, n->device ? n->device->name() : "");
    else
        std::fprintf(f, ">>> %s %" PRId32 " <no device> <<<\n", blobName(x), x->blobNumber);
    if (x->guardList || x->outGuardList || x->outErrorGuard || x->outNoErrorGuard)
        std::fputs("--- guard info ---\n", f);
    auto section = [f](const char* heading, ConsCell* guards) {
        if (!guards) return;
        std::fputs(heading, f);
        for (; guards; guards = guards->cdr) printGuardInfoToFile(guardAt(guards), f);
    };
    section("\n*** holdoff guards ***\n", x->guardList);
    section("\n*** data out guards ***\n", x->outGuardList);
    if (x->outErrorGuard) {
        std::fputs("\n*** error out guard ***\n", f);
        printGuardInfoToFile(x->outErrorGuard, f);
    }
    if (x->outNoErrorGuard) {
        std::fputs("\n*** no error out guard ***\n", f);
        printGuardInfoToFile(x->outNoErrorGuard, f);
    }
    for (ConsCell* l = x->body; l; l = l->cdr) printGuards(blobAt(l));
    std::fflush(f);
}

void AssignGuards::printGuardCache() {
    std::FILE* f = engineSession().traces.file(Trace::Guard);
    if (!f) return;
    std::fputs("\n\n*** guard cache ***\n", f);
    for (const Guard* g : pcode_->guardCache().guards()) printGuardInfoToFile(g, f);
    std::fflush(f);
}

void AssignGuards::printGuardInfoToFile(const Guard* guard, std::FILE* f) {
    const GraphNode* n = guard->blob ? guard->blob->deviceStruct : nullptr;
    const char* name = n && n->device ? n->device->name() : "";
    std::fprintf(f, " parent blob: %s\n", name);
    // A guard without a blob prints as number 0 with an empty name.
    std::fprintf(f, " parent blob number: %" PRId32 "\n", guard->blob ? guard->blob->blobNumber : 0);
    std::fprintf(f, " variable: %" PRId32 "\n", guard->variable);
    std::fprintf(f, " pin number: %" PRId32 "\n", guard->pinNumber);
    std::fprintf(f, " guard type: %s\n", guardTypeName(guard->guardType));
    std::fprintf(f, " cache index: %" PRId32 "\n\n", guard->cacheIndex);
}

}  // namespace qel
