/*
 * Checks three steps of ordering a split device graph, each called directly: putting pusher nodes
 * on the lines into a junction, dividing nodes into independent threads, and pointing an error at
 * an object left unsorted. Each test wires a few objects, has the fixture build and split their
 * graph, and works on the node list that comes back. That list belongs to the fixture's graph, so
 * what the sorting code changes shows through the same reference.
 */
#include "engine/sortgraph.h"

#include <gtest/gtest.h>

#include "engine/buildgraph.h"
#include "engine/split.h"
#include "engine/tests/graphtesting.h"
#include "engine/tests/kindoptions.h"
#include "runtime/owned.h"

namespace qel {

namespace {

class SortGraphTest : public GraphTest {
protected:
    // The returned list is the graph member's own, so it stays usable after the local splitter is
    // gone.
    SortGraph::NodeList& split(const std::vector<NPortDevice*>& objects) {
        graph->buildGraph(objects);
        Owned<Split> splitter(Split::new_());
        splitter->transformGraph(*graph, false);
        return graph->deviceList();
    }
    GraphNode* nodeOf(const NPortDevice* d) {
        for (auto& n : graph->deviceList())
            if (n->device == d) return n.get();
        return nullptr;
    }
    Owned<BuildGraph> graph{BuildGraph::new_()};
};

}  // namespace

TEST_F(SortGraphTest, EveryLineIntoAJunctionGetsAPusherThatReturnsToItsSource) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 0, 1);
    GraphKind* j = object("J", 2, 1, optJunction);
    GraphKind* e = object("E", 1, 0);
    j->connectInputTo(1, a, 1);
    j->connectInputTo(2, b, 1);
    e->connectInputTo(1, j, 1);
    SortGraph::NodeList& nodes = split({a, b, j, e});
    // Counted after the split, which adds nodes of its own, so growth from here on is pushers
    // only: nodes[before] serves junction input 1 and nodes[before + 1] input 2.
    const std::size_t before = nodes.size();
    SortGraph::addJctPushersTo(nodes);
    ASSERT_EQ(nodes.size(), before + 2);
    GraphNode* junction = nodeOf(j);
    GraphNode* sources[] = {nodeOf(a), nodeOf(b)};
    for (int k = 0; k < 2; ++k) {
        GraphNode* p = nodes[before + static_cast<std::size_t>(k)].get();
        EXPECT_EQ(p->devType, NodeKind::jctPusherDevice);
        EXPECT_EQ(p->number, -1001 - k);
        EXPECT_EQ(p->device, nullptr);
        EXPECT_EQ(p->returnSlot, 1);
        EXPECT_TRUE(p->has(nodeflag::isConstrained) && p->has(nodeflag::isSynthetic));
        EXPECT_EQ(p->inputSlot(1).peer, sources[k]);
        EXPECT_EQ(sources[k]->outputSlot(1).peer, p);
        EXPECT_EQ(p->outputSlot(1).peer, junction);
        EXPECT_EQ(p->outputSlot(1).peerSlot, k + 1);
        EXPECT_EQ(junction->inputSlot(k + 1).peer, p);
        // Peer slots are positions that count a node's inputs before its outputs: the pusher's
        // inputs 0 and 1 come first, then output 0 at 2 and output 1 at 3.
        EXPECT_EQ(junction->inputSlot(k + 1).peerSlot, 3);
    }
}

TEST_F(SortGraphTest, IndependentThreadsComeInListOrderEachWithItsHeadAndFreshSweepState) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    GraphKind* c = object("C", 0, 1);
    GraphKind* d = object("D", 1, 0);
    b->connectInputTo(1, a, 1);
    d->connectInputTo(1, c, 1);
    SortGraph::NodeList& nodes = split({c, a, d, b});
    // Every node is dirtied as if an earlier sweep had finished, so the values checked below can
    // only come from the reset done while grouping.
    for (auto& n : nodes) {
        n->sweepState = static_cast<std::uint8_t>(SweepState::Done);
        n->returnSlot = 1;
        for (NodeSlot& s : n->slots) s.slotFlags |= slotflag::isPinged;
    }
    const std::vector<SortGraph::Group> groups = SortGraph::generateIndependentThreads(nodes);
    ASSERT_EQ(groups.size(), 2u);
    // Groups follow their first member in the list: with {c, a, d, b}, C opens group 0 and A group
    // 1, and D and B join their sources.
    const std::vector<const NPortDevice*> objects[] = {{c, d}, {a, b}};
    for (std::size_t g = 0; g < 2; ++g) {
        std::vector<const NPortDevice*> seen;
        for (GraphNode* n : groups[g]) {
            if (n->device) seen.push_back(n->device);
            EXPECT_EQ(n->setid, static_cast<std::int32_t>(g));
            EXPECT_EQ(n->sweepState, static_cast<std::uint8_t>(SweepState::Unvisited));
            EXPECT_EQ(n->returnSlot, -1);
            EXPECT_FALSE(n->inputSlot(0).slotFlags & slotflag::isPinged);
            EXPECT_TRUE(n->outputSlot(0).slotFlags & slotflag::isPinged) << "outputs keep their fired bit";
        }
        EXPECT_EQ(seen, objects[g]);
        const GraphNode* head = SortGraph::findUnconstrainedDevices(groups[g]);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->devType, NodeKind::threadHead);
    }
    // B's node alone is no thread head, so the search has nothing to return.
    EXPECT_EQ(SortGraph::findUnconstrainedDevices({nodeOf(b)}), nullptr);
}

TEST_F(SortGraphTest, UnsortedNodesPointTheErrorAtTheLastOfTheirObjects) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 1);
    GraphKind* c = object("C", 1, 0);
    b->connectInputTo(1, a, 1);
    c->connectInputTo(1, b, 1);
    SortGraph::NodeList& nodes = split({a, b, c});
    for (auto& n : nodes) n->sweepState = static_cast<std::uint8_t>(SweepState::Done);
    errorState.errorSource = nullptr;
    SortGraph::checkForUnsortedDevices(nodes);
    EXPECT_EQ(errorState.errorSource, nullptr);
    // C stays Done, so the error must land on B, the later of the two nodes set back, and not on
    // the end of the list.
    nodeOf(a)->sweepState = static_cast<std::uint8_t>(SweepState::Deferred);
    nodeOf(b)->sweepState = static_cast<std::uint8_t>(SweepState::Unvisited);
    SortGraph::checkForUnsortedDevices(nodes);
    EXPECT_EQ(errorState.errorSource, b);
}

}  // namespace qel
