/*
 * Rewrites a connected graph so that devices whose pins act at different moments become separate
 * nodes, then groups the nodes into threads and gives each group a head that starts it.
 * transformGraph drives it: splitNode picks a split by node kind, the split appends new nodes to
 * the graph's own list and moves the lines over to them, and nodes that were replaced outright are
 * dropped before the heads are made. Lines are held at both ends as peer and peerSlot, so each
 * move must change both. The list owns the nodes, while threadHeads_ and the slots hold plain
 * pointers into it.
 */
#include "engine/split.h"

#include <algorithm>
#include <vector>

#include "engine/buildgraph.h"
#include "engine/enginesession.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/terminal.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(Split, nullptr);

namespace {

// Nodes made here count down from -1 and stay unique across compiles.
std::int32_t nextSplitNumber() { return --engineSession().nextNodeNumber; }

// The slots a derived node copies: its own slot 0, inputs, sequence out and outputs in
// that order, each an absolute slot index of the node it comes from.
struct SlotPick {
    bool seqIn = true;
    // Slot 0 is chosen by seqIn, so a range of inputs begins at 1 or later.
    int inFrom = 1;
    int inCount = 0;
    bool seqOut = true;
    int outFrom = 0;
    int outCount = 0;
};

// constrained and async only set their flags on the new node; false does not clear a flag that
// came over from the source node.
struct DeriveFlags {
    bool keepPins = false;
    bool constrained = false;
    bool async = false;
};

// Slots run inputs first, then the sequence output, then data outputs. With inputCnt 3 and
// outputCnt 2, slots 0 to 2 are inputs, 3 is the sequence output, 4 the data output, and lastSlot
// is 4.
int seqOutSlot(const GraphNode* n) { return n->inputCnt; }
int lastSlot(const GraphNode* n) { return n->inputCnt + n->outputCnt - 1; }
int firstDataOut(const GraphNode* n) { return n->inputCnt + 1; }
int dataOutCount(const GraphNode* n) { return n->outputCnt - 1; }
NodeSlot& splitSlotAt(GraphNode* n, int s) { return n->slots[static_cast<std::size_t>(s)]; }
bool connected(GraphNode* n, int s) { return splitSlotAt(n, s).peer != nullptr; }
// An error output counts only as the last slot, and outputCnt must exceed 1 so that the sequence
// output is not taken for one.
bool lastIsError(GraphNode* n) { return n->outputCnt > 1 && splitSlotAt(n, lastSlot(n)).kind == SlotKind::error; }

// Clears this end only; the far slot keeps whatever it points at.
void disconnect(GraphNode* n, int s) {
    splitSlotAt(n, s).peer = nullptr;
    splitSlotAt(n, s).peerSlot = 0;
}

// Marks the slot as moved elsewhere, so that later loops pass over it. It also forgets the peer,
// so a line must be repointed before its slot is retired, or repoint finds nothing to move.
void retire(GraphNode* n, int s) {
    disconnect(n, s);
    splitSlotAt(n, s).slotFlags |= slotflag::connectionReplaced;
}

// The line at the node's slot now ends at `to`'s slot instead.
void repoint(GraphNode* n, int s, GraphNode* to, int t) {
    // An unconnected slot leaves the target untouched. The old slot keeps its peer after the move,
    // so the caller still has to retire it.
    const NodeSlot& old = splitSlotAt(n, s);
    if (!old.peer) return;
    NodeSlot& moved = splitSlotAt(to, t);
    moved.peer = old.peer;
    moved.peerSlot = old.peerSlot;
    NodeSlot& far = splitSlotAt(old.peer, old.peerSlot);
    far.peer = to;
    far.peerSlot = static_cast<std::int16_t>(t);
}

// Slot 0 is examined too, so a connected sequence input counts; control inputs are left out
// because they are split into nodes of their own.
bool anyDataInputConnected(GraphNode* n) {
    for (int i = 0; i < n->inputCnt; ++i)
        if (splitSlotAt(n, i).kind != SlotKind::control && connected(n, i)) return true;
    return false;
}

// Builds a node from chosen slots of n, renumbered from 0 in the order sequence in, inputs,
// sequence out, outputs. The new node is not in the graph's list until the caller adds it.
std::unique_ptr<GraphNode> derive(GraphNode* n, NodeKind kind, SlotPick pick, DeriveFlags how) {
    const int last = lastSlot(n);
    // Ranges are checked before any slot is read. A timer with inputCnt 2, for instance, fails on
    // its stop part, which asks for one input from slot 2: 2 + 1 is more than 2.
    if (pick.inCount < 0 || pick.outCount < 0 || (pick.inCount > 0 && pick.inFrom + pick.inCount > n->inputCnt) ||
        (pick.outCount > 0 && pick.outFrom + pick.outCount - 1 > last))
        raiseNamed(n->device, NamedError::objectLacksPins);
    const auto inputs = static_cast<std::int16_t>(pick.inCount + (pick.seqIn ? 1 : 0));
    const auto outputs = static_cast<std::int16_t>(pick.outCount + (pick.seqOut ? 1 : 0));
    auto d = GraphNode::make(kind, inputs, outputs);
    std::vector<int> from;
    if (pick.seqIn) from.push_back(0);
    for (int k = 0; k < pick.inCount; ++k) from.push_back(pick.inFrom + k);
    if (pick.seqOut) from.push_back(seqOutSlot(n));
    for (int k = 0; k < pick.outCount; ++k) from.push_back(pick.outFrom + k);
    for (std::size_t k = 0; k < from.size(); ++k) {
        // The copy brings the peer along, but the peer still points back at n. Until the caller
        // repoints, joins or disconnects the slot, the line is known at one end only.
        NodeSlot copy = splitSlotAt(n, from[k]);
        copy.pinNumber = static_cast<std::int16_t>(k);
        if (!how.keepPins) copy.pin = nullptr;
        d->slots[k] = copy;
    }
    d->device = n->device;
    d->devTypeIndex = n->devTypeIndex;
    d->number = nextSplitNumber();
    d->flags = nodeflag::isSynthetic | (n->flags & nodeflag::carriedToSplits);
    if (how.constrained) d->flags |= nodeflag::isConstrained;
    if (how.async) d->flags |= nodeflag::isAsync;
    return d;
}

// Callers also pass a junction pointer as the condition, so a null junction clears the flag.
void setFlag(GraphNode* n, std::uint16_t flag, bool on) {
    if (on)
        n->flags |= flag;
    else
        n->flags &= static_cast<std::uint16_t>(~flag);
}

// Sets the error source to the node's device first, so that the failure is reported against that
// object.
[[noreturn]] void raiseOn(GraphNode* n, int error) {
    errorState.errorSource = n->device;
    n->device->errorNumber(error);
}

}  // namespace

// The returned pointer outlives later growth of the list, since only the unique_ptr moves, not the
// node.
GraphNode* Split::add(std::unique_ptr<GraphNode> node) {
    nodes_->push_back(std::move(node));
    return nodes_->back().get();
}

// The returned reference is to threadHeads_, which the next call clears and refills.
const std::vector<GraphNode*>& Split::transformGraph(BuildGraph& graph, bool fromStart) {
    nodes_ = &graph.deviceList();
    threadHeads_.clear();
    const std::size_t given = nodes_->size();
    std::vector<bool> replaced(given, false);
    // Goes by index because splitNode appends to this same vector and may reallocate it. Only the
    // nodes given at the start are split, not those made here.
    for (std::size_t i = 0; i < given; ++i) replaced[i] = splitNode((*nodes_)[i].get());
    // Nodes made meanwhile stand after the given ones, so the flags still line up.
    std::size_t i = 0;
    std::erase_if(*nodes_, [&](const std::unique_ptr<GraphNode>&) {
        const bool drop = i < given && replaced[i];
        ++i;
        return drop;
    });
    // Runs after the replaced nodes are gone; an unconstrained one still in the list would be
    // given a start of its own.
    makeThreadHeads();
    if (fromStart) keepStartGroup();
    return threadHeads_;
}

// True means that new nodes stand in for this one entirely and the caller is to drop it; false
// keeps it, perhaps with some of its pins split off.
bool Split::splitNode(GraphNode* node) {
    switch (node->devType) {
    case NodeKind::normalDevice:
    case NodeKind::contextDevice: return splitExecute(node);
    case NodeKind::confirmDevice: splitConfirm(node); return false;
    case NodeKind::timerDevice: splitTimer(node); return true;
    case NodeKind::onCycleDevice: splitOnCycle(node); return true;
    default:
        splitControlPins(node);
        if (node->has(nodeflag::collector)) splitCollector(node);
        return false;
    }
}

// Moves one control input to a node of its own, with slots 0 sequence in, 1 the control line and 2
// sequence out. Only the control line can fire it, so both sequence slots are cut. An unconnected
// pin yields null and is not marked as replaced.
GraphNode* Split::splitControlPin(GraphNode* node, int slot, bool confirm) {
    if (!connected(node, slot)) return nullptr;
    GraphNode* c = add(derive(node, NodeKind::controlPinDevice, {true, slot, 1, true, 0, 0}, {true, true, false}));
    disconnect(c, 0);
    disconnect(c, seqOutSlot(c));
    if (confirm)
        c->message = msgSelectorIdForName("controlPinConfirm");
    else if (node->device)
        c->message = node->device->inputAt(static_cast<std::int16_t>(slot))->message();
    repoint(node, slot, c, 1);
    retire(node, slot);
    return c;
}

void Split::splitControlPins(GraphNode* node) {
    for (int i = 1; i < node->inputCnt; ++i)
        if (splitSlotAt(node, i).kind == SlotKind::control) splitControlPin(node, i, false);
}

// Puts a junction in front of whatever the slot feeds, so that two split parts can share one line.
// Its slots are 0 to 2 for inputs, 3 for sequence out and 4 for data out; the consumer now hangs
// on slot 4, and callers join the parts to inputs 1 and 2. The node's own slot still names the
// consumer until it is joined or retired.
GraphNode* Split::junctionFor(GraphNode* node, int slot) {
    auto j = GraphNode::make(NodeKind::junctionDevice, 3, 2);
    j->number = nextSplitNumber();
    j->flags = nodeflag::isConstrained | nodeflag::isSynthetic;
    NodeSlot copy = splitSlotAt(node, slot);
    copy.pinNumber = 4;
    copy.pin = nullptr;
    j->slots[4] = copy;
    if (copy.peer) {
        NodeSlot& far = splitSlotAt(copy.peer, copy.peerSlot);
        far.peer = j.get();
        far.peerSlot = 4;
    }
    return add(std::move(j));
}

// Splits a device with an execute input into a part that takes the data inputs and a part that
// runs on the execute pin and owns the outputs. Without an execute input, only the control pins
// are split off and the node stays.
bool Split::splitExecute(GraphNode* node) {
    int xeqCount = 0;
    int x = 0;
    for (int i = 1; i < node->inputCnt; ++i)
        if (splitSlotAt(node, i).kind == SlotKind::xeq) {
            ++xeqCount;
            x = i;
        }
    // An execute input is refused on a context device, must be the only one, and must be the last
    // input: with inputCnt 4 it has to be slot 3. All three checks come before any line is moved.
    if (xeqCount > 0 && node->devType == NodeKind::contextDevice) raiseOn(node, 342);
    if (xeqCount > 1) raiseOn(node, 340);
    if (xeqCount == 1 && x != node->inputCnt - 1) raiseOn(node, 341);

    const bool constrained = anyDataInputConnected(node);
    const bool async = node->has(nodeflag::isAsync);
    // Becomes the count of inputs other than control pins, slot 0 left out. With inputCnt 5, one
    // control pin and the execute pin at slot 4, d goes from 4 to 3, and the data part takes d - 1
    // = 2 inputs, slots 1 and 2.
    int d = node->inputCnt - 1;
    for (int i = 1; i < node->inputCnt; ++i)
        if (splitSlotAt(node, i).kind == SlotKind::control) {
            splitControlPin(node, i, false);
            --d;
        }
    if (xeqCount == 0) return false;

    GraphNode* j = lastIsError(node) ? junctionFor(node, lastSlot(node)) : nullptr;
    GraphNode* data = add(derive(node, NodeKind::xeqDataDevice,
                                 {true, 1, std::max(d - 1, 0), true, lastSlot(node), j ? 1 : 0},
                                 {true, constrained, async}));
    // The sequence input goes to the data part and the sequence output to the execute part, so
    // each part loses the one it does not own.
    disconnect(data, seqOutSlot(data));
    GraphNode* exec = add(derive(node, NodeKind::xeqPinDevice,
                                 {true, x, 1, true, firstDataOut(node), dataOutCount(node)},
                                 {true, constrained, async}));
    disconnect(exec, 0);
    setFlag(data, nodeflag::hasErrorPin, j);
    setFlag(exec, nodeflag::hasErrorPin, j);

    // Either part can fail, so both error outputs meet in the junction that now feeds the original
    // error line.
    if (j) {
        joinSlots(data, firstDataOut(data), j, 1);
        joinSlots(exec, lastSlot(exec), j, 2);
        // Only marked here, as the slot still names the old consumer. The mark ends the output
        // loop below before the error slot; repointing it would pull the consumer off the
        // junction.
        splitSlotAt(node, lastSlot(node)).slotFlags |= slotflag::connectionReplaced;
    }
    for (int s = 0; s < std::max(d, 1); ++s) repoint(node, s, data, s);
    repoint(node, x, exec, 1);
    for (int s = seqOutSlot(node), t = seqOutSlot(exec); s <= lastSlot(node); ++s, ++t) {
        if (splitSlotAt(node, s).slotFlags & slotflag::connectionReplaced) break;
        repoint(node, s, exec, t);
    }
    for (int s = 0; s <= lastSlot(node); ++s) retire(node, s);
    return true;
}

// Splits a timer into a start part on input 1 and a stop part on input 2, the latter keeping the
// sequence lines and the data outputs. The start part has just its input and, if there is one, the
// error output.
void Split::splitTimer(GraphNode* node) {
    GraphNode* j = lastIsError(node) ? junctionFor(node, lastSlot(node)) : nullptr;
    splitControlPins(node);
    const bool constrained = anyDataInputConnected(node);
    GraphNode* start = add(derive(node, NodeKind::timerStartDevice, {true, 1, 1, true, lastSlot(node), j ? 1 : 0},
                                  {true, constrained, false}));
    disconnect(start, 0);
    disconnect(start, seqOutSlot(start));
    setFlag(start, nodeflag::hasErrorPin, j);
    repoint(node, 1, start, 1);
    retire(node, 1);
    if (j) joinSlots(start, lastSlot(start), j, 1);

    GraphNode* stop = add(derive(node, NodeKind::timerStopDevice,
                                 {true, 2, 1, true, firstDataOut(node), dataOutCount(node)},
                                 {true, constrained, false}));
    setFlag(stop, nodeflag::hasErrorPin, j);
    if (j) {
        joinSlots(stop, lastSlot(stop), j, 2);
        retire(node, lastSlot(node));
    }
    // t counts only the slots that move. With inputCnt 3, slot 0 goes to 0, slot 1 is already
    // retired, slot 2 goes to 1 and the sequence output at 3 goes to 2. The kind is tested as well
    // because an unconnected control pin was never marked as replaced.
    for (int s = 0, t = 0; s <= lastSlot(node); ++s) {
        const NodeSlot& slot = splitSlotAt(node, s);
        if ((slot.slotFlags & slotflag::connectionReplaced) || slot.kind == SlotKind::control) continue;
        repoint(node, s, stop, t++);
        retire(node, s);
    }
}

// Turns the device into a loop whose body is an asynchronous delay. The loop takes the sequence
// input and output; the delay takes the inputs and the first data output, and is fired from the
// loop's first data output.
void Split::splitOnCycle(GraphNode* node) {
    if (node->outputCnt < 2)
        raiseNamed(node->device, NamedError::objectLacksPins);
    GraphNode* j = lastIsError(node) ? junctionFor(node, lastSlot(node)) : nullptr;
    splitControlPins(node);
    GraphNode* loop = add(derive(node, NodeKind::syntheticUntilBreak,
                                 {true, 1, 0, true, firstDataOut(node), dataOutCount(node)},
                                 {false, connected(node, 0), false}));
    loop->flags |= nodeflag::isIterator;
    GraphNode* delay = add(derive(node, NodeKind::syntheticDelay,
                                  {true, 1, node->inputCnt - 1, true, firstDataOut(node), dataOutCount(node)},
                                  {true, node->inputCnt > 1 && connected(node, 1), true}));
    // The sequence output belongs to the loop, so the delay's copy of that line is cut.
    disconnect(delay, seqOutSlot(delay));
    setFlag(loop, nodeflag::hasErrorPin, j);
    setFlag(delay, nodeflag::hasErrorPin, j);
    joinSlots(loop, firstDataOut(loop), delay, 0);
    // The loop now feeds the delay, so it must not be started by a thread head even if its own
    // input is unconnected.
    delay->flags |= nodeflag::isConstrained;
    if (j) {
        joinSlots(loop, lastSlot(loop), j, 1);
        joinSlots(delay, lastSlot(delay), j, 2);
    }
    repoint(node, 0, loop, 0);
    repoint(node, seqOutSlot(node), loop, seqOutSlot(loop));
    if (node->inputCnt > 1) repoint(node, 1, delay, 1);
    repoint(node, firstDataOut(node), delay, firstDataOut(delay));
    for (int s = 0; s <= lastSlot(node); ++s) retire(node, s);
}

// Moves input 1 to a second node that acts as a control pin, while the original stays in the
// graph. Both parts can fire the same outputs, so each connected one among the sequence, first
// data and error outputs goes through a junction, with the original on input 1 and the new part on
// input 2.
void Split::splitConfirm(GraphNode* node) {
    if (node->inputCnt < 2) return;
    const int error = lastSlot(node);
    const int firstOut = firstDataOut(node);
    GraphNode* errorJct = lastIsError(node) && connected(node, error) ? junctionFor(node, error) : nullptr;
    GraphNode* seqJct = connected(node, seqOutSlot(node)) ? junctionFor(node, seqOutSlot(node)) : nullptr;
    GraphNode* outJct =
        node->outputCnt > 1 && connected(node, firstOut) ? junctionFor(node, firstOut) : nullptr;
    // Every data input moves to the execute part; one input is the usual case.
    auto made = derive(node, NodeKind::xeqConfirmDevice,
                       {true, 1, node->inputCnt - 1, true, firstOut, dataOutCount(node)}, {true, true, false});
    GraphNode* x = made.get();
    disconnect(x, 0);
    repoint(node, 1, x, 1);
    retire(node, 1);
    // The line arrives as a control input here, whatever kind it had on the original node.
    splitSlotAt(x, 1).kind = SlotKind::control;
    x->message = msgSelectorIdForName("controlPinConfirm");
    setFlag(x, nodeflag::hasErrorPin, node->has(nodeflag::hasErrorPin));
    setFlag(x, nodeflag::isAsync, false);
    if (outJct) {
        joinSlots(node, firstOut, outJct, 1);
        joinSlots(x, firstDataOut(x), outJct, 2);
    }
    if (seqJct) {
        joinSlots(node, seqOutSlot(node), seqJct, 1);
        joinSlots(x, seqOutSlot(x), seqJct, 2);
    }
    if (errorJct) {
        joinSlots(node, error, errorJct, 1);
        joinSlots(x, lastSlot(x), errorJct, 2);
    }
    // Worked out again because input 1 has left. If that was the only connected input, the node is
    // now unconstrained and will be started by a thread head.
    setFlag(node, nodeflag::isConstrained, anyDataInputConnected(node));
    add(std::move(made));
}

// Makes the sequence output fire after the data by hanging its line on a fan-out behind the first
// data output. An existing fan-out there is used; otherwise one is put in between. Nothing is done
// when the sequence output is unconnected or there is no data output.
void Split::splitCollector(GraphNode* node) {
    const int seqOut = seqOutSlot(node);
    if (!connected(node, seqOut) || node->outputCnt < 2) return;
    const int out = firstDataOut(node);
    GraphNode* peer = splitSlotAt(node, out).peer;
    if (peer && (peer->devType == NodeKind::fanOutDevice || peer->devType == NodeKind::typeConstraintFanOut)) {
        repoint(node, seqOut, peer, seqOutSlot(peer));
    } else {
        // A fan-out of one line that fires the sequence output after the data.
        auto made = GraphNode::make(NodeKind::fanOutDevice, 2, 2);
        GraphNode* f = made.get();
        f->device = node->device;
        f->devTypeIndex = node->devTypeIndex;
        f->number = nextSplitNumber();
        // Fed by a data line: a thread head must not start it.
        f->flags = nodeflag::isSynthetic | nodeflag::isConstrained | (node->flags & nodeflag::carriedToSplits);
        // Read before the join below, which overwrites this slot with the new fan-out.
        const std::int16_t peerSlot = splitSlotAt(node, out).peerSlot;
        repoint(node, seqOut, f, seqOutSlot(f));
        joinSlots(node, out, f, 1);
        if (peer) joinSlots(f, 3, peer, peerSlot);
        add(std::move(made));
    }
    retire(node, seqOut);
}

// Numbers the connected groups and gives each a head that fires its unconstrained nodes. A group
// without an unconstrained node is never reached, keeps thread id 0 and gets no head.
void Split::makeThreadHeads() {
    std::vector<GraphNode*> loose;
    for (const auto& n : *nodes_)
        if (!n->has(nodeflag::isConstrained)) loose.push_back(n.get());
    // A whole connected group takes the number of its first unconstrained node.
    std::int32_t id = 0;
    for (GraphNode* start : loose) {
        // Counts up even when start already belongs to a group, so ids can have gaps. If A and B
        // are connected and C stands alone, A and B get 1 and C gets 3.
        ++id;
        std::vector<GraphNode*> stack{start};
        while (!stack.empty()) {
            GraphNode* n = stack.back();
            stack.pop_back();
            // A node can be pushed more than once before it is visited; a nonzero id marks it as
            // done and also ends cycles.
            if (n->iThreadId != 0) continue;
            n->iThreadId = id;
            for (auto it = n->slots.rbegin(); it != n->slots.rend(); ++it)
                if (it->peer && it->peer->iThreadId == 0) stack.push_back(it->peer);
        }
    }
    // Heads go newest group first, and each starts its nodes newest first. The loose nodes
    // are sorted into their groups in one pass: a search of every group for every node
    // cost a program of many separate groups the square of their number.
    std::int32_t most = 0;
    for (GraphNode* n : loose) most = std::max(most, n->iThreadId);
    std::vector<std::vector<GraphNode*>> byGroup(static_cast<std::size_t>(most) + 1);
    std::vector<std::int32_t> met;  // each group once, in the order its first node comes
    for (GraphNode* n : loose) {
        std::vector<GraphNode*>& group = byGroup[static_cast<std::size_t>(n->iThreadId)];
        if (group.empty()) met.push_back(n->iThreadId);
        group.push_back(n);
    }
    for (auto group = met.rbegin(); group != met.rend(); ++group) {
        std::vector<GraphNode*>& members = byGroup[static_cast<std::size_t>(*group)];
        std::reverse(members.begin(), members.end());
        // One input, a sequence output, and a data output per member. Slots 0 and 1 are the
        // sequence pair, so member k hangs on slot k + 2.
        auto head = GraphNode::make(NodeKind::threadHead, 1, static_cast<std::int16_t>(members.size() + 1));
        head->number = nextSplitNumber();
        head->iThreadId = *group;
        head->flags = nodeflag::isSynthetic;
        for (std::size_t k = 0; k < members.size(); ++k) {
            joinSlots(head.get(), static_cast<int>(k) + 2, members[k], 0);
            // The head now fires this node, so it no longer counts as free to start.
            members[k]->flags |= nodeflag::isConstrained;
        }
        threadHeads_.push_back(add(std::move(head)));
    }
}

// Keeps only the group of the first node in the list, for a compile that begins at one device.
// Everything stays when that node has no device or no thread id.
void Split::keepStartGroup() {
    if (nodes_->empty()) return;
    NPortDevice* first = nodes_->front()->device;
    if (!first) return;
    const std::int32_t kept = nodes_->front()->iThreadId;
    if (kept == 0) return;
    for (const auto& n : *nodes_) {
        if (n->iThreadId == kept || !n->device) continue;
        // Their registers are not allocated in this compile.
        for (int i = 1; i < n->inputCnt; ++i)
            if (Terminal* pin = n->inputSlot(i).pin) pin->qdcReg(0);
        for (int j = 1; j < n->outputCnt; ++j)
            if (Terminal* pin = n->outputSlot(j).pin) pin->qdcReg(0);
    }
    // The heads must be filtered before the nodes: the list owns them, and erasing there first
    // would leave this test reading freed heads.
    std::erase_if(threadHeads_, [&](GraphNode* h) { return h->iThreadId != kept; });
    std::erase_if(*nodes_, [&](const std::unique_ptr<GraphNode>& n) { return n->iThreadId != kept; });
}

}  // namespace qel
