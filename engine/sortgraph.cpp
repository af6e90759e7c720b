/*
 * Turns a graph of connected nodes into a tree of blobs that fixes the order in which they run.
 * Lines into junctions need pusher nodes first, since a sweep that reaches a junction directly
 * raises an error. Each connected group is then swept by a state machine that moves one current
 * node at a time and keeps queues of nodes that must wait. Loops, asynchronous nodes and junctions
 * start nested sweeps, which share the states and slot flags kept on the nodes but have their own
 * queues and body. Junction blobs are expanded after the sort, and parent links are set last.
 */
#include "engine/sortgraph.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/blobkinds.h"
#include "engine/blobtrace.h"
#include "engine/conslist.h"
#include "engine/enginesession.h"
#include "engine/graphnode.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(SortGraph, nullptr);

// The byte is cast unchecked, so a value outside the enumeration matches no case and gets the text
// after the switch.
const char* sweepStateName(std::uint8_t state) {
    switch (static_cast<SweepState>(state)) {
    case SweepState::Unvisited: return "Unvisited";
    case SweepState::Firing_Dataouts: return "Firing_Dataouts";
    case SweepState::Firing_Seqout: return "Firing_Seqout";
    case SweepState::Return_With_Ack: return "Return_With_Ack";
    case SweepState::Return_Without_Ack: return "Return_Without_Ack";
    case SweepState::Deferred: return "Deferred";
    case SweepState::Undeferred: return "Undeferred";
    case SweepState::Done: return "Done";
    case SweepState::Firing_Immediate_Dataouts: return "Firing_Immediate_Dataouts";
    case SweepState::Visiting_Next_Dataout: return "Visiting_Next_Dataout";
    }
    return "unknown sweep state";
}

// Puts a pusher on each connected line into a junction, so that every arrival is deferred and
// becomes a start of its own. The outer loop stops at the original count, because the pushers are
// appended to the list it walks.
void SortGraph::addJctPushersTo(NodeList& nodes) {
    const std::size_t given = nodes.size();
    for (std::size_t k = 0; k < given; ++k) {
        GraphNode* junction = nodes[k].get();
        if (junction->devType != NodeKind::junctionDevice) continue;
        for (int j = 1; j < junction->inputCnt; ++j) {
            // Taken by value, since the joins below give the junction's slot a new peer.
            const NodeSlot line = junction->inputSlot(j);
            if (!line.peer) continue;
            auto pusher = GraphNode::make(NodeKind::jctPusherDevice, 2, 2);
            pusher->number = --engineSession().nextPusherNumber;
            pusher->flags = nodeflag::isConstrained | nodeflag::isSynthetic;
            pusher->returnSlot = 1;
            joinSlots(line.peer, line.peerSlot, pusher.get(), 1);
            // Slot indices run over the inputs, then the outputs: with two of each, index 3 is
            // output 1, the one that undeferPusher and the junction queue follow to the junction.
            joinSlots(pusher.get(), 3, junction, j);
            nodes.push_back(std::move(pusher));
        }
    }
}

// Numbers the connected groups by a flood fill over inputs and outputs alike, so the direction of
// a line does not matter. A setid of -1 means not yet reached. Groups come in the order of their
// first node and keep the list's order inside: nodes A, B, C with one line between A and C give
// {A, C} and {B}.
std::vector<SortGraph::Group> SortGraph::generateIndependentThreads(NodeList& nodes) {
    for (auto& n : nodes) {
        n->setid = -1;
        n->sweepState = static_cast<std::uint8_t>(SweepState::Unvisited);
        n->returnSlot = -1;
        for (int i = 0; i < n->inputCnt; ++i) n->inputSlot(i).slotFlags &= static_cast<std::int16_t>(~slotflag::isPinged);
    }
    std::vector<Group> groups;
    for (auto& first : nodes) {
        if (first->setid != -1) continue;
        const auto id = static_cast<std::int32_t>(groups.size());
        std::vector<GraphNode*> stack{first.get()};
        first->setid = id;
        while (!stack.empty()) {
            GraphNode* n = stack.back();
            stack.pop_back();
            for (const NodeSlot& slot : n->slots)
                if (slot.peer && slot.peer->setid == -1) {
                    // Numbered when pushed, not when popped, so a node reachable by several lines
                    // enters the stack once.
                    slot.peer->setid = id;
                    stack.push_back(slot.peer);
                }
        }
        groups.emplace_back();
    }
    for (auto& n : nodes) groups[static_cast<std::size_t>(n->setid)].push_back(n.get());
    return groups;
}

// Picks the first node without a connected input as the start of the group's sweep. A group in
// which every node is fed, such as a closed ring, gives nil; its sweep ends at once with an empty
// body, and its nodes stay short of Done, which checkForUnsortedDevices looks for.
GraphNode* SortGraph::findUnconstrainedDevices(const Group& group) {
    for (GraphNode* n : group) {
        bool fed = false;
        for (int i = 0; i < n->inputCnt && !fed; ++i) fed = n->inputSlot(i).peer != nullptr;
        if (!fed) return n;
    }
    return nullptr;
}

// Returns the object of the last node in the list that the sweep did not finish, nil when no such
// node has an object. As a side effect that object becomes the error source.
NPortDevice* SortGraph::checkForUnsortedDevices(const NodeList& nodes) {
    // Nodes the compiler made for no object have nothing to point at.
    NPortDevice* last = nullptr;
    for (const auto& n : nodes)
        if (n->sweepState != static_cast<std::uint8_t>(SweepState::Done) && n->device) last = n->device;
    if (last) errorState.errorSource = last;
    return last;
}

void SortGraph::failOnUnsortedDevices(const NodeList& nodes) {
    if (NPortDevice* left = checkForUnsortedDevices(nodes)) {
        left->addErrorInfo("No place in the order of execution was found for this object.");
        left->errorNumber(938);
    }
}


namespace {

using State = SweepState;

State stateOf(const GraphNode* n) { return static_cast<State>(n->sweepState); }
void setState(GraphNode* n, State s) { n->sweepState = static_cast<std::uint8_t>(s); }

// On an output slot the ping bit says that the line has been followed; on an input slot the same
// bit says that something has arrived.
constexpr std::int16_t fired = slotflag::isPinged;
// On an output: the consumer has acknowledged, or need not be waited for.
constexpr std::int16_t returned = slotflag::returnPassed;
// On an input of a node still short of others: the line was fed inside an asynchronous sweep, so
// the node may need a join once it is ready.
constexpr std::int16_t needsResync = slotflag::readBySort;

bool flagged(const NodeSlot& s, std::int16_t f) { return (s.slotFlags & f) != 0; }
void mark(NodeSlot& s, std::int16_t f) { s.slotFlags |= f; }
void unmark(NodeSlot& s, std::int16_t f) { s.slotFlags &= static_cast<std::int16_t>(~f); }

NodeSlot& slotAt(GraphNode* n, int index) { return n->slots[static_cast<std::size_t>(index)]; }
Blob* newestBlob(const GraphNode* n) { return n ? static_cast<Blob*>(consCar(n->blobs)) : nullptr; }

// The blob made when the node was first reached.
Blob* firstBlob(const GraphNode* n) {
    // blobify puts new blobs at the front, so the oldest sits in the last cell.
    ConsCell* c = n->blobs;
    while (consCdr(c)) c = consCdr(c);
    return static_cast<Blob*>(consCar(c));
}

// The sweep's steps go to the blob trace only at the deepest trace level.
std::FILE* sweepTrace() { return errorState.debugLevel > 1 ? engineSession().traces.file(Trace::Blobs) : nullptr; }

void traceText(const char* text) {
    if (std::FILE* f = sweepTrace()) std::fputs(text, f);
}

void traceRemoving(const char* queue) {
    if (std::FILE* f = sweepTrace()) std::fprintf(f, "Removing device from %s queue\n", queue);
}

// Unconnected inputs do not count, so a node with no lines in is ready at once. A junction never
// waits, because any single arrival may start it.
bool isReady(GraphNode* n) {
    if (n->devType == NodeKind::junctionDevice) return true;
    for (int i = 0; i < n->inputCnt; ++i) {
        const NodeSlot& s = n->inputSlot(i);
        if (s.peer && !flagged(s, slotflag::isPinged)) return false;
    }
    return true;
}

// Kinds that fireImmediateDataouts enters as soon as they are ready, ahead of the producer's other
// consumers, so their blobs come early in the body.
bool isImmediate(const GraphNode* n) {
    switch (n->devType) {
    case NodeKind::controlPinDevice:
    case NodeKind::xeqPinDevice:
    case NodeKind::contextInputTerm:
    case NodeKind::contextOutputTerm:
    case NodeKind::fanOutDevice:
    case NodeKind::startDevice:
    case NodeKind::typeConstraintFanOut: return true;
    default: return false;
    }
}

bool isLooper(const GraphNode* n) { return n->has(nodeflag::isIterator) || n->has(nodeflag::isAsync); }

// Marks an arrival and remembers the producer's newest blob, from which blobify later makes the
// links. A producer without a blob, such as a thread head, leaves nil here, and blobify skips that
// input.
void ping(GraphNode* n, int slot, const GraphNode* from) {
    NodeSlot& s = slotAt(n, slot);
    mark(s, slotflag::isPinged);
    s.sourceBlob = newestBlob(from);
}

// returnSlot is the input through which the sweep entered the node; when it is negative the walk
// has nowhere to return to.
GraphNode* callerOf(GraphNode* n) { return n->returnSlot < 0 ? nullptr : n->inputSlot(n->returnSlot).peer; }

// Whether a waiting line into the node comes from another asynchronous sweep.
bool fedFromOtherAsync(GraphNode* n, const GraphNode* asyncSweeper) {
    for (int i = 0; i < n->inputCnt; ++i) {
        const NodeSlot& s = n->inputSlot(i);
        if (s.peer && flagged(s, needsResync) && s.peer->asyncSweeper != asyncSweeper) return true;
    }
    return false;
}

// Links a blob to the blob that delivered into one of its inputs, by the kinds of the
// two ends of the line.
void linkInput(Blob* b, const NodeSlot& in) {
    Blob* source = in.sourceBlob;
    switch (in.kind) {
    case SlotKind::data:
    case SlotKind::control:
    case SlotKind::xeq: b->dataInputs(source); break;
    case SlotKind::seqIn: b->seqInputs(source); break;
    default: errNamed(NamedError::unknownBlobPinType, std::to_string(static_cast<int>(in.kind)).c_str());
    }
    const SlotKind out = in.peer ? slotAt(in.peer, in.peerSlot).kind : SlotKind::data;
    switch (out) {
    case SlotKind::data:
    case SlotKind::error: source->dataOutputs(b); break;
    case SlotKind::seqOut: source->seqOutputs(b); break;
    default: errNamed(NamedError::unknownBlobPinType, std::to_string(static_cast<int>(out)).c_str());
    }
}

}  // namespace

// Makes a new blob for the node, puts it at the front of the node's list and links it to the
// producers' blobs that ping recorded. The iterator flag is tested first, so a node that is both
// iterator and asynchronous gets an iterator blob.
Blob* SortGraph::blobify(GraphNode* node, GraphNode* loopingSweeper, GraphNode* asyncSweeper) {
    node->loopingSweeper = loopingSweeper;
    node->asyncSweeper = asyncSweeper;
    BlobType type = BlobType::objectBlob;
    if (node->has(nodeflag::isIterator)) type = BlobType::iteratorBlob;
    else if (node->devType == NodeKind::junctionDevice) type = BlobType::jctBlob;
    else if (node->has(nodeflag::isAsync)) type = BlobType::asyncBlob;
    Blob* b = Blob::make(type, node);
    node->blobs = cons(b, node->blobs);
    // A junction blob stands for one arrival, and undeferPusher links it to that arrival's source
    // alone; the loop below would link every input that has one.
    if (type == BlobType::jctBlob) return b;
    for (int j = 0; j < node->inputCnt; ++j) {
        const NodeSlot& in = node->inputSlot(j);
        if (!in.sourceBlob) continue;
        linkInput(b, in);
        const GraphNode* producer = in.sourceBlob->deviceStruct;
        // peerSlot counts the producer's inputs first, so taking off the input count gives the
        // output's index: slot 5 of a producer with 3 inputs is output 2.
        if (producer && (producer->has(nodeflag::isConditional) || producer->has(nodeflag::hasErrorPin)))
            b->setConditionalPinMap(in.sourceBlob, in.peerSlot - producer->inputCnt);
    }
    if (loopingSweeper) b->setInLoopProperty();
    return b;
}

// Each group gets a SortGraph of its own, so a node waiting in one group's queues cannot delay
// another group. The threads end up in the order of the groups.
ContextBlob* SortGraph::sortDevices(NodeList& nodes) {
    const std::vector<Group> groups = generateIndependentThreads(nodes);
    auto* root = static_cast<ContextBlob*>(Blob::make(BlobType::contextBlob));
    ConsCell* threads = nullptr;  // newest first
    for (const Group& group : groups) {
        Blob* thread = Blob::make(BlobType::independentThreadBlob);
        Owned<SortGraph> sweep(SortGraph::new_());
        sweep->sortSweepStartingAt(findUnconstrainedDevices(group), nullptr, nullptr);
        thread->body = sweep->body();
        threads = cons(thread, threads);
    }
    // Joined once at the end: adding each at the end of the body walked it every time,
    // which a program of many separate groups paid once per group.
    root->body = consConc(root->body, consReverse(threads));
    traceBlobTree(root, nullptr);
    return root;
}

// Walks until no node is current and the queues are empty. What happens first depends on the state
// the start node is in, which lets undeferLooper sweep the same node twice, once for its data
// outputs and once for its sequence output.
SortGraph* SortGraph::sortSweepStartingAt(GraphNode* start, GraphNode* asyncSweeper, GraphNode* loopingSweeper) {
    traceText("\nNew Sweep\n");
    current_ = start;
    for (;;) {
        if (!current_ && !takeFromQueues()) break;
        if (current_) step(asyncSweeper, loopingSweeper);
    }
    // undeferLooper leaves this flag set on an iterator's blob while the rest of this sweep runs;
    // it is taken back here.
    for (GraphNode* i : undeferredIterators_)
        if (Blob* b = newestBlob(i)) b->isForeignSweeper = false;
    traceText("End of Sweep\n\n");
    return this;
}

// Chooses the next node when the walk has run dry. A queue is touched only when all those before
// it are empty, so loops start after waiting junctions, and joins come last. The result can be
// true with no current node, when the one popped was already Done; the sweep then asks again.
bool SortGraph::takeFromQueues() {
    const auto pop = [](std::deque<GraphNode*>& q) {
        GraphNode* n = q.front();
        q.pop_front();
        return n;
    };
    if (!normalDeferred_.empty()) {
        traceRemoving("normalDeferred");
        GraphNode* n = pop(normalDeferred_);
        if (stateOf(n) != State::Done) current_ = n;
        return true;
    }
    if (!seqOutDeferred_.empty()) {
        traceRemoving("seqOutDeferred");
        GraphNode* f = pop(seqOutDeferred_);
        if (stateOf(f) == State::Done) return true;
        GraphNode* source = f->inputSlot(f->returnSlot).peer;
        // fireSeqout withdrew this ping when it queued the node. Given again, it makes the node
        // complete and records the sequence source for blobify.
        ping(f, f->returnSlot, source);
        Blob* from = newestBlob(source);
        Blob* fire = Blob::make(BlobType::fireSeqOutBlob, source);
        if (from) {
            fire->seqInputs(from);
            from->seqOutputs(fire);
            fire->inLoop = from->inLoop;
        }
        body_ = cons(fire, body_);
        current_ = f;
        return true;
    }
    if (!junctionDeferred_.empty()) {
        traceRemoving("junctionDeferred");
        // Takes the oldest pusher whose junction has had all its connected inputs reached, else
        // the oldest of all, so a junction fed from its own body still gets started. With P3, P1,
        // P2 waiting, P3's junction short of an arrival and P1's complete, P1 is taken.
        auto pick = junctionDeferred_.begin();
        for (auto it = junctionDeferred_.begin(); it != junctionDeferred_.end(); ++it) {
            GraphNode* junction = (*it)->outputSlot(1).peer;
            bool all = true;
            for (int j = 1; junction && j < junction->inputCnt; ++j) {
                const NodeSlot& s = junction->inputSlot(j);
                if (s.peer && !flagged(s, slotflag::isPinged)) all = false;
            }
            if (all) {
                pick = it;
                break;
            }
        }
        current_ = *pick;
        junctionDeferred_.erase(pick);
        setState(current_, State::Undeferred);
        return true;
    }
    if (!iteratorDeferred_.empty()) {
        traceRemoving("iteratorDeferred");
        current_ = pop(iteratorDeferred_);
        setState(current_, State::Undeferred);
        undeferredIterators_.push_back(current_);
        return true;
    }
    if (!asyncDeferred_.empty()) {
        traceRemoving("asyncDeferred");
        current_ = pop(asyncDeferred_);
        setState(current_, State::Undeferred);
        return true;
    }
    if (!joinDeferred_.empty()) {
        traceRemoving("joinDeferred");
        GraphNode* n = pop(joinDeferred_);
        if (stateOf(n) == State::Done) return true;
        // Put in the body before the node is stepped, so that the resync comes ahead of the node's
        // own blob.
        body_ = cons(Blob::make(BlobType::resyncBlob, n), body_);
        current_ = n;
        return true;
    }
    return false;
}

// Makes one move of the walk. A case either advances the node's state and keeps it current, or
// passes control to the caller, to a consumer or, with nil, to the queues.
void SortGraph::step(GraphNode* asyncSweeper, GraphNode* loopingSweeper) {
    GraphNode* n = current_;
    GraphNode* caller = callerOf(n);
    if (std::FILE* f = sweepTrace())
        std::fprintf(f, "Device %d (%s), state = %s\n", static_cast<int>(n->number),
                     n->device ? n->device->name() : "", sweepStateName(n->sweepState));
    switch (stateOf(n)) {
    case State::Unvisited:
        if (isLooper(n)) {
            setState(n, State::Deferred);
            (n->has(nodeflag::isIterator) ? iteratorDeferred_ : asyncDeferred_).push_back(n);
            // The caller's output keeps lacking its returned mark, which holds back the caller's
            // sequence output until this node has run and acknowledged.
            current_ = caller;
        } else if (n->devType == NodeKind::jctPusherDevice) {
            const NodeSlot& out = n->outputSlot(1);
            // Pinged on deferral, before the pusher is taken up, so that the junction queue can
            // see which inputs have been reached.
            ping(out.peer, out.peerSlot, n);
            setState(n, State::Deferred);
            junctionDeferred_.push_back(n);
            current_ = caller;
        } else if (n->devType == NodeKind::junctionDevice) {
            // A junction runs once per input reached, through its pushers; a sequence
            // line into it has no run to order.
            static const char* const why = "A sequence line into a Junction is not supported.";
            if (!n->device) errNumberWithStr(938, why);
            n->device->addErrorInfo(why);
            n->device->errorNumber(938);
        } else {
            setState(n, State::Firing_Immediate_Dataouts);
            // A thread head is just a place to start from and gets no blob.
            if (n->devType != NodeKind::threadHead) body_ = cons(blobify(n, loopingSweeper, asyncSweeper), body_);
        }
        return;
    case State::Firing_Immediate_Dataouts: fireImmediateDataouts(caller); return;
    case State::Firing_Dataouts:
        // All outputs are pinged before any consumer is visited, so a consumer fed by both output
        // 1 and output 2 is already ready when output 1 is followed.
        for (int j = 1; j < n->outputCnt; ++j) {
            const NodeSlot& s = n->outputSlot(j);
            if (s.peer) ping(s.peer, s.peerSlot, n);
        }
        setState(n, State::Visiting_Next_Dataout);
        return;
    case State::Visiting_Next_Dataout: visitNextDataout(asyncSweeper); return;
    case State::Firing_Seqout: fireSeqout(); return;
    case State::Return_With_Ack: returnWithAck(caller); return;
    case State::Return_Without_Ack:
        // Chooses where the node resumes once a deferred consumer acknowledges: at the sequence
        // output if that has fired, else at the data outputs.
        setState(n, flagged(n->outputSlot(0), fired) ? State::Firing_Seqout : State::Visiting_Next_Dataout);
        current_ = caller;
        return;
    case State::Undeferred:
        if (n->devType == NodeKind::jctPusherDevice) undeferPusher(n, asyncSweeper, loopingSweeper);
        else undeferLooper(n, asyncSweeper, loopingSweeper);
        return;
    case State::Deferred:
    case State::Done: break;
    }
    // Acting on a finished or waiting node again would repeat the same step forever.
    if (n->device) raiseNamed(n->device, NamedError::sortReachedFinishedNode);
    errNamed(NamedError::sortReachedFinishedNode);
}

// Enters at most one ready immediate consumer per call; the fired marks tell the next call where
// to go on. When no output is left, the marks and pings are cleared, because the next two states
// go over the same outputs again with the same bits.
void SortGraph::fireImmediateDataouts(GraphNode* caller) {
    GraphNode* n = current_;
    for (int j = 1; j < n->outputCnt; ++j) {
        NodeSlot& s = n->outputSlot(j);
        if (flagged(s, fired)) continue;
        mark(s, fired);
        GraphNode* t = s.peer;
        if (!t || !isImmediate(t)) continue;
        ping(t, s.peerSlot, n);
        if (isReady(t)) {
            t->returnSlot = s.peerSlot;
            current_ = t;
            return;
        }
        t->returnSlot = -1;
    }
    for (int j = 1; j < n->outputCnt; ++j) {
        NodeSlot& s = n->outputSlot(j);
        unmark(s, fired);
        if (s.peer) unmark(slotAt(s.peer, s.peerSlot), slotflag::isPinged);
    }
    setState(n, State::Firing_Dataouts);
    // An immediate node pauses here with its data outputs still to fire, so that its producer can
    // finish its other immediate consumers. visitNextDataout accepts this state and resumes it
    // later.
    if (caller && stateOf(caller) == State::Firing_Immediate_Dataouts) current_ = caller;
}

// Follows the next output not yet fired. An output counts as returned at once when it has no
// consumer, when the consumer is already under way, or when it still lacks inputs; in the last
// case the producer that completes them will visit it. A ready consumer becomes current, and its
// output is marked when returnWithAck comes back.
void SortGraph::visitNextDataout(GraphNode* asyncSweeper) {
    GraphNode* n = current_;
    for (int j = 1; j < n->outputCnt; ++j) {
        NodeSlot& s = n->outputSlot(j);
        if (flagged(s, fired)) continue;
        mark(s, fired);
        GraphNode* g = s.peer;
        const bool open = g && (stateOf(g) == State::Unvisited || stateOf(g) == State::Firing_Dataouts);
        if (!open) {
            mark(s, returned);
            continue;
        }
        if (isReady(g)) {
            // A ready consumer that also has a waiting line from another asynchronous sweep is not
            // entered here but left to the join queue.
            if (!asyncSweeper || !fedFromOtherAsync(g, asyncSweeper)) {
                g->returnSlot = s.peerSlot;
                current_ = g;
                return;
            }
            traceText("Adding device to joinDeferred queue\n");
            joinDeferred_.push_back(g);
        } else if (asyncSweeper) {
            mark(slotAt(g, s.peerSlot), needsResync);
        }
        mark(s, returned);
    }
    // The sweep of a junction's or looper's data side ends here. undeferLooper sweeps the sequence
    // output separately, so the node must not go on to Firing_Seqout by itself.
    if (n->devType == NodeKind::junctionDevice || isLooper(n)) {
        current_ = nullptr;
        return;
    }
    bool all = true;
    for (int j = 1; j < n->outputCnt; ++j) all = all && flagged(n->outputSlot(j), returned);
    if (!all) {
        setState(n, State::Return_Without_Ack);
        return;
    }
    setState(n, State::Firing_Seqout);
    // Two or more different loops or asynchronous nodes have finished below this node, as when it
    // feeds two asynchronous ones, so a resync goes in before the sequence output. A single one
    // needs none.
    if (n->asyncReturns.size() >= 2) body_ = cons(Blob::make(BlobType::resyncSeqOutBlob, n), body_);
}

// Usually entered twice for a connected line: first to queue the consumer, then, after the
// consumer's acknowledgement has set the returned mark, to finish the node.
void SortGraph::fireSeqout() {
    GraphNode* n = current_;
    NodeSlot& out = n->outputSlot(0);
    if (!flagged(out, fired)) {
        mark(out, fired);
        GraphNode* f = out.peer;
        bool deferred = false;
        if (f) {
            ping(f, out.peerSlot, n);
            if (isReady(f)) {
                // The ping served as a test. It is withdrawn so that no data line can find the
                // consumer ready and enter it ahead of the sequence line.
                unmark(slotAt(f, out.peerSlot), slotflag::isPinged);
                f->returnSlot = out.peerSlot;
                seqOutDeferred_.push_back(f);
                deferred = true;
            }
        }
        if (!deferred) mark(out, returned);
    }
    setState(n, flagged(out, returned) ? State::Return_With_Ack : State::Return_Without_Ack);
}

// Finishes the node and marks the caller's output as returned, which lets the caller get to its
// own sequence output. A looper also reports itself in the caller's asyncReturns; another node
// passes on the last entry it gathered itself.
void SortGraph::returnWithAck(GraphNode* caller) {
    GraphNode* n = current_;
    setState(n, State::Done);
    // A caller already done is a Junction whose body fed back into it: its further
    // start finished it while this node still waited for its own pusher.
    if (!caller || stateOf(caller) == State::Unvisited || stateOf(caller) == State::Done) {
        current_ = nullptr;
        return;
    }
    mark(slotAt(caller, n->inputSlot(n->returnSlot).peerSlot), returned);
    const auto addOnce = [caller](GraphNode* x) {
        if (std::find(caller->asyncReturns.begin(), caller->asyncReturns.end(), x) == caller->asyncReturns.end())
            caller->asyncReturns.push_back(x);
    };
    if (isLooper(n)) addOnce(n);
    else if (!n->asyncReturns.empty()) addOnce(n->asyncReturns.back());
    current_ = caller;
}

// Sweeps the node twice: the data side becomes the body of its own blob, and the sequence side
// follows that blob in the thread. What follows an iterator is outside its loop, so the second
// sweep gets the outer loopingSweeper, while an asynchronous node stays the asyncSweeper of both.
void SortGraph::undeferLooper(GraphNode* node, GraphNode* asyncSweeper, GraphNode* loopingSweeper) {
    const bool iterator = node->has(nodeflag::isIterator);
    Blob* thread = Blob::make(BlobType::dependentThreadBlob);
    threadBlobs_ = cons(thread, threadBlobs_);
    Blob* own = blobify(node, loopingSweeper, asyncSweeper);
    thread->addToBodyAtEnd(own);
    GraphNode* innerAsync = iterator ? asyncSweeper : node;
    GraphNode* innerLooping = iterator ? node : loopingSweeper;
    // Set past Unvisited, whose step would only defer the node again.
    setState(node, State::Firing_Immediate_Dataouts);
    {
        Owned<SortGraph> loop(SortGraph::new_());
        if (iterator) {
            own->isForeignSweeper = false;
            own->isCollectingSweeper = true;
        }
        loop->sortSweepStartingAt(node, innerAsync, innerLooping);
        own->body = loop->body();
        if (iterator) own->isCollectingSweeper = false;
    }
    setState(node, State::Firing_Seqout);
    {
        Owned<SortGraph> after(SortGraph::new_());
        after->sortSweepStartingAt(node, innerAsync, loopingSweeper);
        thread->body = consConc(thread->body, after->body());
    }
    if (iterator) own->isForeignSweeper = true;
    current_ = nullptr;
}

// Turns one arrival at a junction into a junction blob whose ping descriptor pairs the junction's
// input slot with the blob that fed the pusher.
void SortGraph::undeferPusher(GraphNode* pusher, GraphNode* asyncSweeper, GraphNode* loopingSweeper) {
    const NodeSlot& out = pusher->outputSlot(1);
    GraphNode* junction = out.peer;
    auto* own = static_cast<JunctionBlob*>(blobify(junction, loopingSweeper, asyncSweeper));
    body_ = cons(own, body_);
    Blob* source = newestBlob(pusher->inputSlot(1).peer);
    own->pingDescriptor = cons(consList2(consInt(out.peerSlot), source), own->pingDescriptor);
    if (source) {
        own->dataInputs(source);
        source->dataOutputs(own);
    }
    own->setInLoopProperty();
    own->setSeqOutProperty();
    // A junction whose sequence output fired was swept before; feeding it again while
    // that first sweep still collects its body cannot be ordered. A ping that comes back
    // through the junction's own body (a feedback loop) is a further start of it.
    if (flagged(junction->outputSlot(0), fired)) {
        if (firstBlob(junction)->isCollectingSweeper) {
            if (junction->device) junction->device->errorNumber(940);
            errNumber(940);
        }
    } else {
        own->isCollectingSweeper = true;
        // The nested sweep starts the junction in this state because its Unvisited step raises an
        // error.
        setState(junction, State::Firing_Immediate_Dataouts);
        Owned<SortGraph> inner(SortGraph::new_());
        inner->sortSweepStartingAt(junction, asyncSweeper, loopingSweeper);
        own->body = inner->body();
        own->isCollectingSweeper = false;
        setState(junction, State::Done);
    }
    NodeSlot& data = pusher->outputSlot(1);
    // The pusher does not walk its own outputs, so their marks are set by hand. It passes through
    // normalDeferred, the first queue served, to acknowledge its caller.
    mark(data, fired);
    mark(data, returned);
    setState(pusher, State::Return_With_Ack);
    normalDeferred_.push_back(pusher);
    current_ = nullptr;
}

// Gives the start blobs that replace one junction blob, one for each ping in rising order of
// input. Each start sets the output from its input, then calls the shared subroutine, whose body
// is placed in the first start alone: pings 2 and 1 give start 1 with transfer, subroutine and
// call, then start 2 with transfer and call.
ConsCell* SortGraph::expandJunctionBlob(Blob* blob) {
    if (!blob->is(BlobType::jctBlob) || !blob->deviceStruct) errNamed(NamedError::notAJunctionBlob);
    auto* junction = static_cast<JunctionBlob*>(blob);
    GraphNode* node = junction->deviceStruct;
    Blob* placed = nullptr;
    // A start fed back from the junction's own body is expanded before the blob that
    // holds that body: it calls the subroutine that the body will fill.
    const auto bodied = [node] {
        for (ConsCell* c = node->blobs; c; c = c->cdr)
            if (static_cast<Blob*>(c->car)->body) return true;
        return false;
    };
    if (!node->subroutineBlob && bodied()) node->subroutineBlob = Blob::make(BlobType::subroutineBlob);
    // A blob with a body is itself in its node's list, so the subroutine exists by now. The second
    // test lets the subroutine be filled and placed once.
    if (junction->body && !node->subroutineBlob->body) {
        placed = node->subroutineBlob;
        placed->body = junction->body;
    }
    std::vector<ConsCell*> pings;
    for (ConsCell* c = junction->pingDescriptor; c; c = c->cdr) pings.push_back(static_cast<ConsCell*>(c->car));
    std::stable_sort(pings.begin(), pings.end(),
                     [](ConsCell* a, ConsCell* b) { return consIntOf(consFirst(a)) < consIntOf(consFirst(b)); });
    ConsCell* starts = nullptr;
    for (ConsCell* ping : pings) {
        const std::int32_t pin = consIntOf(consFirst(ping));
        auto* start = static_cast<JunctionBlob*>(Blob::make(BlobType::jctStartBlob, node));
        auto* transfer = static_cast<JunctionBlob*>(Blob::make(BlobType::jctSetOutputBlob, node));
        transfer->inputPinPinged = pin;
        // An entry starts with its input's number; the rest of it is the guard list.
        for (ConsCell* entry = junction->pinGuardList; entry; entry = entry->cdr) {
            auto* e = static_cast<ConsCell*>(entry->car);
            if (consIntOf(consFirst(e)) == pin) start->guardList = consRest(e);
        }
        start->innerNextList = junction->innerNextList;
        start->innerBreakList = junction->innerBreakList;
        start->outerNextGuard = junction->outerNextGuard;
        start->outerBreakGuard = junction->outerBreakGuard;
        start->addToBodyAtEnd(transfer);
        // When none of the junction's blobs has a body there is nothing to call, and a start holds
        // its transfer alone.
        if (node->subroutineBlob) {
            if (placed) start->addToBodyAtEnd(placed);
            placed = nullptr;
            Blob* call = Blob::make(BlobType::goSubBlob);
            call->goSubPtr = node->subroutineBlob;
            start->addToBodyAtEnd(call);
        }
        starts = cons(start, starts);
    }
    return consNReverse(starts);
}

namespace {

// A call refers to its subroutine through goSubPtr, not through a body, so the recursion ends even
// where a junction's body calls itself.
void setParents(Blob* b) {
    for (ConsCell* c = b->body; c; c = c->cdr) {
        auto* child = static_cast<Blob*>(c->car);
        child->parentBlob = b;
        setParents(child);
    }
}

}  // namespace

// Describes the tree to consSplice by callbacks: what to replace, with which list, and how to read
// and store a blob's body. The root must be a context blob; nil or another kind raises.
ContextBlob* SortGraph::expandJunctions(Blob* root) {
    if (!root || !root->is(BlobType::contextBlob)) errNamed(NamedError::notAContextBlob);
    ConsSplicer splicer;
    splicer.test = [](void* b) { return static_cast<Blob*>(b)->is(BlobType::jctBlob); };
    splicer.replace = [](void* b) { return expandJunctionBlob(static_cast<Blob*>(b)); };
    splicer.body = [](void* b) { return static_cast<Blob*>(b)->body; };
    splicer.setBody = [](void* b, ConsCell* body) { static_cast<Blob*>(b)->body = body; };
    root->body = consSplice(root->body, splicer);
    if (errorState.debugLevel > 1) traceBlobTree(root, "\nAfter expanding Junctions:\n");
    return static_cast<ContextBlob*>(root);
}

// Belongs after expandJunctions, which creates blobs and moves bodies: parent links set earlier
// would not match the final tree.
Blob* SortGraph::finalTreeModifications(Blob* root) {
    root->parentBlob = nullptr;
    setParents(root);
    return root;
}

// Both lists are newest first, hence the reversals. One dependent thread has its contents appended
// without a fork, and its wrapper is dropped; two or more go into a fork at the end, in the order
// they were taken up.
ConsCell* SortGraph::body() {
    if (!threadBlobs_) return consReverse(body_);
    if (!threadBlobs_->cdr) return consConc(consReverse(body_), static_cast<Blob*>(threadBlobs_->car)->body);
    Blob* fork = Blob::make(BlobType::forkBlob);
    fork->body = consReverse(threadBlobs_);
    return consReverse(cons(fork, body_));
}

}  // namespace qel
