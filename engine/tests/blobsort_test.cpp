/*
 * Runs object graphs through graph building, splitting and sorting, then checks the blob tree that
 * comes out. sort() chains the phases and keeps the graph in the fixture, so tests can look up an
 * object's node and its blobs afterwards. Most of the coverage is a table of small graphs whose
 * printed trees, before and after junction expansion, are compared with golden text. The other
 * tests cover sweep errors, failed expansion, trace levels and the map of conditional pins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/blob.h"
#include "engine/blobkinds.h"
#include "engine/blobtrace.h"
#include "engine/buildgraph.h"
#include "engine/conslist.h"
#include "engine/graphnode.h"
#include "engine/sortgraph.h"
#include "engine/split.h"
#include "engine/tests/graphfixtures.h"
#include "engine/tests/graphtesting.h"
#include "engine/tests/kindoptions.h"
#include "runtime/owned.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"

namespace qel {

namespace {

class BlobSortTest : public GraphTest {
protected:
    // Blob lists are made of cons cells, so the pool is set up after the base fixture and before a
    // test sorts anything.
    void SetUp() override {
        GraphTest::SetUp();
        engineSession().consPool.init(64);
    }
    // The order is fixed: the split may change the graph, junction pushers are added to the nodes
    // that result, and only then is the list sorted. Each call replaces the graph, so nodeOf
    // answers for the latest sort only.
    ContextBlob* sort(const std::vector<NPortDevice*>& objects) {
        graph = Owned<BuildGraph>(BuildGraph::new_());
        graph->buildGraph(objects);
        Owned<Split> splitter(Split::new_());
        splitter->transformGraph(*graph, false);
        SortGraph::addJctPushersTo(graph->deviceList());
        return SortGraph::sortDevices(graph->deviceList());
    }
    static std::string text(const Blob* root) {
        char* buf = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&buf, &size);
        printBlobTree(out, root);
        // With open_memstream, buf and size are valid only after a flush or close, so the string
        // is built after this line. The buffer comes from malloc and is released with free.
        std::fclose(out);
        std::string s(buf, size);
        std::free(buf);
        return s;
    }
    // Gives the first node made for the object, or nullptr when the current graph has none.
    GraphNode* nodeOf(const NPortDevice* d) {
        for (auto& n : graph->deviceList())
            if (n->device == d) return n.get();
        return nullptr;
    }
    Owned<BuildGraph> graph{BuildGraph::new_()};
};

using graphfixture::Fixture;
using graphfixture::Obj;

}  // namespace

TEST_F(BlobSortTest, BlobTreesOfSmallContextsMatchTheirGoldenText) {
    // The chain listed from its end.
    const Fixture chain = [](Obj o) {
        std::vector<NPortDevice*> objects = graphfixture::chain(o);
        std::reverse(objects.begin(), objects.end());
        return objects;
    };
    // D waits for its second input, which comes through C.
    const Fixture join = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* a = o("A", 0, 2, 0);
        GraphKind* c = o("C", 1, 1, 0);
        GraphKind* d = o("D", 2, 0, 0);
        d->connectInputTo(1, a, 1);
        c->connectInputTo(1, a, 2);
        d->connectInputTo(2, c, 1);
        // D is listed ahead of C although it needs C's output, so taking the objects in list order
        // would give the wrong tree.
        return {a, d, c};
    };
    // Z has no data pins; only the line between the sequence pins makes it follow A, while B
    // depends on A's data.
    const Fixture sequence = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* a = o("A", 0, 1, 0);
        GraphKind* b = o("B", 1, 0, 0);
        GraphKind* z = o("Z", 0, 0, 0);
        a->addSequencePins();
        z->addSequencePins();
        b->connectInputTo(1, a, 1);
        z->connectInputTo(0, a, 0);
        return {a, b, z};
    };
    // C has no connection to the pair A and B and is listed first, which gives the sort two
    // separate groups to place.
    const Fixture twoGroups = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* a = o("A", 0, 1, 0);
        GraphKind* b = o("B", 1, 0, 0);
        GraphKind* c = o("C", 0, 0, 0);
        b->connectInputTo(1, a, 1);
        return {c, a, b};
    };
    // Body hangs on the loop's data output and After on its sequence output, so the tree has to
    // show one inside the loop and the other behind it.
    const Fixture loop = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* s = o("S", 0, 1, 0);
        GraphKind* i = o("Loop", 1, 1, optIterator);
        GraphKind* b = o("Body", 1, 0, 0);
        GraphKind* z = o("After", 0, 0, 0);
        i->addSequencePins();
        z->addSequencePins();
        i->connectInputTo(1, s, 1);
        b->connectInputTo(1, i, 1);
        z->connectInputTo(0, i, 0);
        return {s, i, b, z};
    };
    // Both loops take their input from the same output of S, and each has a body of its own.
    const Fixture twoLoops = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* s = o("S", 0, 1, 0);
        GraphKind* i = o("L1", 1, 1, optIterator);
        GraphKind* k = o("L2", 1, 1, optIterator);
        GraphKind* b = o("B1", 1, 0, 0);
        GraphKind* c = o("B2", 1, 0, 0);
        i->connectInputTo(1, s, 1);
        k->connectInputTo(1, s, 1);
        b->connectInputTo(1, i, 1);
        c->connectInputTo(1, k, 1);
        return {s, i, k, b, c};
    };
    const Fixture async = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* s = o("S", 0, 1, 0);
        GraphKind* w = o("Wait", 1, 1, optAsync);
        GraphKind* e = o("E", 1, 0, 0);
        w->connectInputTo(1, s, 1);
        e->connectInputTo(1, w, 1);
        return {s, w, e};
    };
    // D mixes the three kinds of input: pin 1 is plain data, pin 2 a control pin and pin 3 the
    // trigger. The last two are fed by the same output of S.
    const Fixture executePin = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* s = o("S", 0, 2, 0);
        GraphKind* d = o("D", 3, 1, 0);
        GraphKind* e = o("E", 1, 0, 0);
        d->inputAt(2)->pinType(PIN_CONTROL);
        d->inputAt(3)->pinType(PIN_TRIGGER);
        d->connectInputTo(1, s, 1);
        d->connectInputTo(2, s, 2);
        d->connectInputTo(3, s, 2);
        e->connectInputTo(1, d, 1);
        return {s, d, e};
    };
    const std::pair<const char*, Fixture> fixtures[] = {
        {"fanouttype", graphfixture::fanOutWithType}, {"timer", graphfixture::timer}, {"confirm", graphfixture::confirm}, {"collector", graphfixture::collector},
        {"executepin", executePin},
        {"chain", chain},         {"fanout", graphfixture::fanOut}, {"join", join},         {"sequence", sequence},
        {"junction", graphfixture::junction},   {"twogroups", twoGroups}, {"loop", loop},   {"twoloops", twoLoops},
        {"async", async},         {"errorpin", graphfixture::errorPin}, {"feedback", graphfixture::feedback},
    };
    const Obj make = [this](const char* name, int in, int out, std::uint32_t opt) { return object(name, in, out, opt); };
    for (const auto& [name, build] : fixtures) {
        engineSession().reset();
        // Initialised again because the session has just been reset; the size is the one SetUp
        // uses.
        engineSession().consPool.init(64);
        ContextBlob* root = sort(build(make));
        // Printed before the expansion, because the next two calls change the same tree in place.
        // The golden file holds both states, divided by the line "expanded:".
        std::string trace = text(root);
        SortGraph::expandJunctions(root);
        SortGraph::finalTreeModifications(root);
        trace += "expanded:\n" + text(root);
        expectGolden(std::string(testDataDir()) + "/blobs_" + name + ".txt", trace);
        // A node in another state would mean that the sweep had missed it or left it half
        // finished, which the printed tree need not reveal.
        for (auto& n : graph->deviceList())
            EXPECT_EQ(n->sweepState, static_cast<std::uint8_t>(SweepState::Done)) << name << " node " << n->number;
    }
}

// A is sorted once, which leaves its node Done. A fresh SortGraph started on that node must raise
// 999, so the refusal comes from the state kept in the node and not from the sorter.
TEST_F(BlobSortTest, ASweepThatReachesAFinishedNodeFailsOnItsObjectInsteadOfRepeating) {
    GraphKind* a = object("A", 0, 0);
    sort({a});
    GraphNode* done = nodeOf(a);
    ASSERT_EQ(done->sweepState, static_cast<std::uint8_t>(SweepState::Done));
    errorState.errorSource = nullptr;
    Owned<SortGraph> again(SortGraph::new_());
    EXPECT_EQ(raisedCode([&] { again->sortSweepStartingAt(done, nullptr, nullptr); }), 999);
    EXPECT_EQ(errorState.errorSource, a);
}

// Expansion takes a junction blob, and the walk over a tree takes a suitable root; an object blob
// is neither, so both calls raise 999.
TEST_F(BlobSortTest, JunctionExpansionFailsTheCompileRatherThanDropAnyBlob) {
    Blob* plain = Blob::make(BlobType::objectBlob);
    EXPECT_EQ(raisedCode([&] { SortGraph::expandJunctionBlob(plain); }), 999);
    EXPECT_EQ(raisedCode([&] { SortGraph::expandJunctions(plain); }), 999);
    // A junction blob that no input reached has nothing to replace it with.
    Blob* root = Blob::make(BlobType::contextBlob);
    root->addToBody(Blob::make(BlobType::jctBlob, nullptr));
    EXPECT_EQ(raisedCode([&] { SortGraph::expandJunctions(root); }), 999);
}

TEST_F(BlobSortTest, TheSweepWritesItsStepsToTheBlobTraceOnlyAtTheDeepestLevel) {
    TempFolder tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.path().c_str()};
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    b->connectInputTo(1, a, 1);
    errorState.debugLevel = 1;
    ContextBlob* root = sort({a, b});
    // The file is complete only once the traces are closed.
    engineSession().traces.closeAll();
    // Compared whole rather than searched: at level 1 the trace must hold the tree and nothing
    // else, so a single sweep step written there would fail.
    EXPECT_EQ(fileText(tmp.file("blobs.debug")), text(root));
    errorState.debugLevel = 2;
    sort({a, b});
    // Set back before the checks, so tracing does not carry over into later tests.
    errorState.debugLevel = 0;
    engineSession().traces.closeAll();
    const std::string trace = fileText(tmp.file("blobs.debug"));
    // The sweep begins at a node numbered -2 that prints no name, ahead of the nodes of the real
    // objects; A follows as Device 0.
    EXPECT_NE(trace.find("\nNew Sweep\nDevice -2 (), state = Unvisited\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Device 0 (A), state = Firing_Immediate_Dataouts\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("End of Sweep\n\n"), std::string::npos) << trace;
}

TEST_F(BlobSortTest, ConsumersOfConditionalOrErrorOutputsMapTheProducersPinsThatReachThem) {
    GraphKind* c = object("If", 0, 2);
    c->conditional = true;
    GraphKind* d = object("D", 0, 1);
    d->addExceptionHandler();
    GraphKind* e = object("E", 3, 0);
    GraphKind* plain = object("P", 0, 1);
    // Input 1 comes from a conditional output, input 2 from the error pin that addExceptionHandler
    // put after D's one output, and input 3 from an ordinary output.
    e->connectInputTo(1, c, 2);
    e->connectInputTo(2, d, 2);
    e->connectInputTo(3, plain, 1);
    sort({c, d, e, plain});
    auto* consumer = static_cast<Blob*>(consCar(nodeOf(e)->blobs));
    const struct {
        const NPortDevice* producer;
        std::int32_t pin;
    } expected[] = {{c, 2}, {d, 2}};
    for (const auto& x : expected) {
        // The map is a list of entries keyed by the producer's blob, which is why the node's first
        // blob is looked up and not the node.
        ConsCell* entry = consAssoc(consCar(nodeOf(x.producer)->blobs), consumer->conditionalPinMap);
        ASSERT_NE(entry, nullptr) << x.producer->name();
        // The key and one pin make 2, so a pin recorded twice or a second pin would be noticed.
        EXPECT_EQ(consLength(entry), 2) << x.producer->name();
        EXPECT_EQ(consIntOf(consSecond(entry)), x.pin) << x.producer->name();
    }
    // An ordinary producer gets no entry, as its output does not depend on a condition or an
    // error.
    EXPECT_EQ(consAssoc(consCar(nodeOf(plain)->blobs), consumer->conditionalPinMap), nullptr);
}

}  // namespace qel
