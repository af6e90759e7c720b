/*
 * Wires small object graphs by hand, passes them to BuildGraph and checks the nodes that come out,
 * or the error raised instead. Links are read through peerOf, which reduces a slot to the node
 * number and slot index it leads to. In those indexes a node's inputs come first and its outputs
 * follow, each group starting with the sequence pin. Nodes for the objects keep the list's order,
 * and the fan-out and type nodes that BuildGraph adds come after them.
 */
#include "engine/buildgraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/graphtesting.h"
#include "model/inbuffer.h"
#include "model/outbuffer.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {

namespace {

class BuildGraphTest : public GraphTest {
protected:
    // Returns the graph's own list, and successive calls add to the same graph, so after a second
    // call the list also holds the first call's nodes.
    std::vector<std::unique_ptr<GraphNode>>& build(const std::vector<NPortDevice*>& objects) {
        graph->buildGraph(objects);
        return graph->deviceList();
    }
    Owned<BuildGraph> graph{BuildGraph::new_()};
};

// Where the slot's line leads: node number and slot, or (-1, -1).
std::pair<int, int> peerOf(const NodeSlot& slot) {
    // An unconnected slot has a null peer; (-1, -1) matches no real node, so a missing line fails
    // the comparison instead of crashing.
    return slot.peer ? std::pair<int, int>{slot.peer->number, slot.peerSlot} : std::pair<int, int>{-1, -1};
}

TEST_F(BuildGraphTest, AChainJoinsSlotsBothWaysWithNoExtraNode) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    b->connectInputTo(1, a, 1);
    auto& nodes = build({a, b});
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(b->deviceNo(), 1);
    // Counts include the sequence pin: A has no data inputs and one output, which gives 1 and 2.
    EXPECT_EQ(nodes[0]->inputCnt, 1);
    EXPECT_EQ(nodes[0]->outputCnt, 2);
    EXPECT_EQ(peerOf(nodes[0]->outputSlot(1)), std::make_pair(1, 1));
    // A's slots are sequence in at 0, sequence out at 1 and output 1 at 2, so B's input points
    // back at slot 2.
    EXPECT_EQ(peerOf(nodes[1]->inputSlot(1)), std::make_pair(0, 2));
    EXPECT_EQ(nodes[1]->inputSlot(1).pin, b->inputAt(1));
    EXPECT_EQ(nodes[1]->inputSlot(0).kind, SlotKind::seqIn);
    EXPECT_EQ(nodes[1]->outputSlot(0).kind, SlotKind::seqOut);
    EXPECT_EQ(nodes[1]->outputSlot(0).pinNumber, 2);
    EXPECT_TRUE(nodes[1]->has(nodeflag::isConstrained));
    EXPECT_FALSE(nodes[0]->has(nodeflag::isConstrained));
}

// A graph built in two calls: the second call's chain is joined within it, numbered after
// the first call's nodes, which keep their own lines.
TEST_F(BuildGraphTest, ASecondCallJoinsItsOwnChainAfterTheNodesOfTheFirst) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    b->connectInputTo(1, a, 1);
    GraphKind* c = object("C", 0, 1);
    GraphKind* d = object("D", 1, 0);
    d->connectInputTo(1, c, 1);
    build({a, b});
    auto& nodes = build({c, d});
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(d->deviceNo(), 3);
    EXPECT_EQ(peerOf(nodes[0]->outputSlot(1)), std::make_pair(1, 1));
    EXPECT_EQ(peerOf(nodes[2]->outputSlot(1)), std::make_pair(3, 1));
    EXPECT_EQ(peerOf(nodes[3]->inputSlot(1)), std::make_pair(2, 2));
}

TEST_F(BuildGraphTest, AnOutputWithSeveralLinesGetsOneFanOutNodeInThePinsOrder) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    GraphKind* c = object("C", 2, 0);
    // The lines are made in an order that is neither that of the objects nor that of C's pins.
    c->connectInputTo(2, a, 1);
    c->connectInputTo(1, a, 1);
    b->connectInputTo(1, a, 1);
    auto& nodes = build({a, b, c});
    ASSERT_EQ(nodes.size(), 4u);
    const GraphNode& fan = *nodes[3];
    EXPECT_EQ(fan.devType, NodeKind::fanOutDevice);
    EXPECT_EQ(fan.device, a);
    EXPECT_EQ(fan.outputCnt, 4);
    EXPECT_TRUE(fan.has(nodeflag::isSynthetic) && fan.has(nodeflag::isConstrained));
    EXPECT_TRUE(fan.requirements.empty());
    EXPECT_EQ(peerOf(nodes[0]->outputSlot(1)), std::make_pair(3, 1));
    const OutputTerm* out = a->outputAt(1);
    for (int k = 0; k < 3; ++k) {
        const NPortDevice* dest = out->destDeviceAt(k);
        // The fan-out's two inputs and its sequence output fill slots 0 to 2, so line k leaves
        // from slot 3 + k. The expected order is read from the pin itself.
        EXPECT_EQ(peerOf(nodes[3]->slots[3 + k]), std::make_pair(dest->deviceNo(), static_cast<int>(out->destPinAt(k))))
            << k;
    }
}

TEST_F(BuildGraphTest, InputsThatDemandATypeGetATypeNodeInFront) {
    GraphKind* a = object("A", 0, 2);
    GraphKind* b = object("B", 1, 0);
    GraphKind* c = object("C", 2, 0);
    b->inputAt(1)->requireType(21);
    b->inputAt(1)->requireShape(0);
    c->inputAt(2)->requireShape(1);
    b->connectInputTo(1, a, 1);  // one line into a demanding input
    c->connectInputTo(1, a, 2);  // a fan-out whose second line demands
    c->connectInputTo(2, a, 2);
    auto& nodes = build({a, b, c});
    ASSERT_EQ(nodes.size(), 5u);
    const GraphNode& single = *nodes[3];
    EXPECT_EQ(single.devType, NodeKind::typeConstraintFanOut);
    EXPECT_EQ(single.devTypeIndex, -1);
    // Even a single line gets a node when its input demands a type: one sequence output and one
    // line make 2.
    EXPECT_EQ(single.outputCnt, 2);
    ASSERT_EQ(single.requirements.size(), 1u);
    EXPECT_EQ(single.requirements[0].type, 21);
    EXPECT_EQ(single.requirements[0].shape, 0);
    EXPECT_EQ(peerOf(nodes[0]->outputSlot(1)), std::make_pair(3, 1));
    EXPECT_EQ(peerOf(single.slots[3]), std::make_pair(1, 1));

    const GraphNode& fan = *nodes[4];
    EXPECT_EQ(fan.devType, NodeKind::typeConstraintFanOut);
    ASSERT_EQ(fan.requirements.size(), 2u);
    // Each line has its own requirement, in line order: C's input 1 demands nothing, and its input
    // 2 asks only for a shape, which leaves type 0.
    EXPECT_FALSE(fan.requirements[0].demands());
    EXPECT_EQ(fan.requirements[1].type, 0);
    EXPECT_EQ(fan.requirements[1].shape, 1);
}

TEST_F(BuildGraphTest, ASequenceOutputWithSeveralLinesAlsoFansOut) {
    GraphKind* a = object("A", 0, 0);
    GraphKind* b = object("B", 0, 0);
    GraphKind* c = object("C", 0, 0);
    // Pin 0 is the sequence pin on both sides, so these objects are joined by order alone.
    b->connectInputTo(0, a, 0);
    c->connectInputTo(0, a, 0);
    auto& nodes = build({a, b, c});
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[3]->devType, NodeKind::fanOutDevice);
    EXPECT_EQ(peerOf(nodes[0]->outputSlot(0)), std::make_pair(3, 1));
    // A sequence line is enough to constrain an object; no data input is needed.
    EXPECT_TRUE(nodes[1]->has(nodeflag::isConstrained));
}

TEST_F(BuildGraphTest, OnlyControlInputsConnectedLeaveAnObjectUnconstrained) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    // The wiring is that of the plain chain, where B is constrained; only the pin type differs.
    b->inputAt(1)->pinType(PIN_CONTROL);
    b->connectInputTo(1, a, 1);
    auto& nodes = build({a, b});
    EXPECT_EQ(nodes[1]->inputSlot(1).kind, SlotKind::control);
    EXPECT_FALSE(nodes[1]->has(nodeflag::isConstrained));
}

TEST_F(BuildGraphTest, AnObjectThatTakesNoPartHasNoNodeAndSharesTheNextNumber) {
    GraphKind* a = object("A", 0, 0);
    GraphKind* note = object("Note", 0, 0, 0x0E00);
    GraphKind* b = object("B", 0, 0);
    auto& nodes = build({a, note, b});
    ASSERT_EQ(nodes.size(), 2u);
    // An object without a node still gets a number, but the count does not move on: Note has 1 and
    // B takes 1 as well. A device number alone does not show that a node exists.
    EXPECT_EQ(note->deviceNo(), 1);
    EXPECT_EQ(nodes[1]->device, b);
    EXPECT_EQ(nodes[1]->number, 1);
}

// The conditional property turns a normal device into a conditionalDevice, but a context keeps its
// kind and only gains the flag. The async flag can come from the option word (0x10000) or from the
// object. 0x0F00 and 0x1000 share a kind and differ in the collector flag.
TEST_F(BuildGraphTest, TheOptionWordAndTheObjectChooseTheNodeKindAndFlags) {
    struct Case {
        std::uint32_t optMask;
        bool async, conditional;
        NodeKind kind;
        std::uint16_t flags;
    } cases[] = {
        {0x0000, false, false, NodeKind::normalDevice, 0},
        {0x0100, false, false, NodeKind::onCycleDevice, 0},
        {0x0200, false, false, NodeKind::confirmDevice, 0},
        {0x0300, false, false, NodeKind::contextDevice, nodeflag::isContext},
        {0x0300, false, true, NodeKind::contextDevice, nodeflag::isContext | nodeflag::isConditional},
        {0x0400, false, false, NodeKind::timerDevice, 0},
        {0x0500, false, false, NodeKind::startDevice, 0},
        {0x0600, false, false, NodeKind::junctionDevice, 0},
        {0x0800, false, false, NodeKind::contextOutputTerm, 0},
        {0x0900, false, false, NodeKind::nextDevice, 0},
        {0x0A00, false, false, NodeKind::breakDevice, 0},
        {0x0B00, false, false, NodeKind::exitContextDevice, 0},
        {0x0C00, false, false, NodeKind::exitThreadDevice, 0},
        {0x0D00, false, false, NodeKind::exitProcessDevice, 0},
        {0x0F00, false, false, NodeKind::zeroIsAnError, nodeflag::collector},
        {0x1000, false, false, NodeKind::zeroIsAnError, 0},
        {0x0020, false, false, NodeKind::normalDevice, nodeflag::isIterator},
        {0x10000, false, false, NodeKind::normalDevice, nodeflag::isAsync},
        {0x0000, true, false, NodeKind::normalDevice, nodeflag::isAsync},
        {0x0000, false, true, NodeKind::conditionalDevice, nodeflag::isConditional},
    };
    for (const Case& c : cases) {
        GraphKind* d = object("D", 0, 0, c.optMask);
        d->async = c.async;
        d->conditional = c.conditional;
        // A fresh graph for each row puts the node at index 0; the fixture's graph would keep
        // those of earlier rows.
        Owned<BuildGraph> g(BuildGraph::new_());
        g->buildGraph({d});
        const GraphNode& node = *g->deviceList().at(0);
        EXPECT_EQ(node.devType, c.kind) << std::hex << c.optMask;
        EXPECT_EQ(node.flags, c.flags) << std::hex << c.optMask;
    }
}

TEST_F(BuildGraphTest, PinTypesGiveSlotKindsAndErrorPinsMarkTheNode) {
    GraphKind* d = object("D", 2, 0);
    d->inputAt(1)->pinType(PIN_CONTROL);
    d->inputAt(2)->pinType(PIN_TRIGGER);
    // D has no outputs of its own, so the error pin becomes output 1.
    d->addExceptionHandler();
    GraphKind* src = object("S", 0, 1);
    d->connectInputTo(2, src, 1);
    auto& nodes = build({d, src});
    EXPECT_EQ(nodes[0]->inputSlot(1).kind, SlotKind::control);
    EXPECT_EQ(nodes[0]->inputSlot(2).kind, SlotKind::xeq);
    EXPECT_EQ(nodes[0]->outputSlot(1).kind, SlotKind::error);
    EXPECT_TRUE(nodes[0]->has(nodeflag::hasErrorPin));
}

TEST_F(BuildGraphTest, AnUnconnectedDataInputFailsTheCompileOnItsObject) {
    GraphKind* a = object("Formula", 2, 0);
    // An open control input is accepted, so the error must name input 2 and not input 1.
    a->inputAt(1)->pinType(PIN_CONTROL);
    const Raised r = raised([&] { build({a}); });
    EXPECT_EQ(r.code, 300);
    EXPECT_EQ(r.message, "The input terminal \"B\" (pin number 2) is not connected");
    EXPECT_EQ(errorState.errorSource, a);
}

TEST_F(BuildGraphTest, ErrorPinsOnJunctionsAndIteratorsFailTheCompile) {
    for (const std::uint32_t optMask : {0x0600u, 0x0020u}) {
        GraphKind* d = object("D", 0, 0, optMask);
        d->addExceptionHandler();
        Owned<BuildGraph> g(BuildGraph::new_());
        EXPECT_EQ(raisedCode([&] { g->buildGraph({d}); }), 347) << std::hex << optMask;
        EXPECT_EQ(errorState.errorSource, d);
        // Cleared so that the next turn cannot see the source left by this one.
        errorState.errorSource = nullptr;
    }
}

// The demand is set on the context's outer input but takes effect inside, where the in-buffer
// hands the value on. With a user function, a type node stands between the buffer and B; with a
// plain Context the same demand adds no node.
TEST_F(BuildGraphTest, AUserFunctionInputThatDemandsATypeGetsATypeNodeBehindIt) {
    for (const bool userFunction : {true, false}) {
        Context* ctx = userFunction ? static_cast<Context*>(context<FakeUserFunc>(1, 0)) : context<Context>(1, 0);
        ctx->inputAt(1)->requireType(21);
        InBuffer* in = ctx->inputBufferAt(1);
        GraphKind* b = object("B", 1, 0);
        b->connectInputTo(1, in, 1);
        Owned<BuildGraph> g(BuildGraph::new_());
        g->buildGraph({in, b});
        auto& nodes = g->deviceList();
        EXPECT_EQ(nodes[0]->devType, NodeKind::contextInputTerm);
        EXPECT_EQ(nodes[0]->has(nodeflag::userFunctionInput), userFunction);
        if (!userFunction) {
            EXPECT_EQ(nodes.size(), 2u);
            continue;
        }
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes[2]->devType, NodeKind::typeConstraintFanOut);
        EXPECT_EQ(nodes[2]->requirements.at(0).type, 21);
        EXPECT_EQ(nodes[2]->requirements.at(0).shape, 5);
        EXPECT_EQ(peerOf(nodes[0]->outputSlot(1)), std::make_pair(2, 1));
        EXPECT_EQ(peerOf(nodes[2]->slots[3]), std::make_pair(1, 1));
        EXPECT_EQ(peerOf(nodes[1]->inputSlot(1)), std::make_pair(2, 3));
    }
}

TEST_F(BuildGraphTest, AnUnconnectedDataOutputOfAContextFailsOnTheContext) {
    Context* ctx = context<Context>(0, 2);
    ctx->outputAt(2)->lockConstraints(false);
    // This makes the second output one that carries no data; the first stays a data output.
    ctx->outputAt(2)->pinType(PIN_EXCEPTION);
    Owned<BuildGraph> g(BuildGraph::new_());
    // A context output that carries no data may stay unconnected.
    g->buildGraph({ctx->outputBufferAt(2)});
    const Raised r = raised([&] { g->buildGraph({ctx->outputBufferAt(1)}); });
    EXPECT_EQ(r.code, 300);
    EXPECT_EQ(r.message, "The input terminal for output buffer \"X\" is not connected");
    // The error is reported on the context, though only its buffer was passed in.
    EXPECT_EQ(errorState.errorSource, ctx);
}

TEST_F(BuildGraphTest, ALineToAnObjectOutsideTheCompileIsRefused) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    b->connectInputTo(1, a, 1);
    // B holds the other end of A's line but is left out of the list, so there is no node to join
    // to.
    EXPECT_EQ(raisedCode([&] { build({a}); }), 999);
}

}  // namespace
}  // namespace qel
