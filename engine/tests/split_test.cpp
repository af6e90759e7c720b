/*
 * Checks how a built device graph is split into threads: the nodes it makes, the order of the
 * thread heads, the errors for execute pins, the start mode and the trace. The fixture keeps one
 * graph and one splitter; split() fills the graph and transforms it in place, after which tests
 * read the node list, the splitter's heads or a text dump. Where a test compiles more than once,
 * it puts a new graph in place first, and it resets the engine session too when the runs must not
 * affect each other.
 */
#include "engine/split.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/buildgraph.h"
#include "engine/splittrace.h"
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

constexpr std::uint32_t optOnCycle = 0x0100;

// Addresses differ from run to run.
std::string masked(std::string s) {
    const std::string self = "self:   ";
    // Each address, from the label up to the next comma, becomes "@": "self:   0x5a10, x" turns
    // into "self:   @, x". The search resumes behind the label just handled, so it moves on each
    // time. With no comma left, the rest of the text is replaced.
    for (std::size_t at = s.find(self); at != std::string::npos; at = s.find(self, at)) {
        at += self.size();
        s.replace(at, s.find(',', at) - at, "@");
    }
    return s;
}

class SplitTest : public GraphTest {
protected:
    // The reference is into the current graph, so it must not be used once a test has assigned a
    // new one.
    NodeList& split(const std::vector<NPortDevice*>& objects, bool fromStart = false) {
        graph->buildGraph(objects);
        splitter->transformGraph(*graph, fromStart);
        return graph->deviceList();
    }
    std::string trace() {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        printSplitGraph(out, graph->deviceList());
        // open_memstream sets text and size reliably only on a flush or close, so the stream is
        // closed before they are read. The buffer is the caller's to free, hence the copy into a
        // string first.
        std::fclose(out);
        std::string s(text, size);
        std::free(text);
        return masked(s);
    }
    // The first node made for the object, of the given kind.
    GraphNode* nodeOf(const NPortDevice* d, NodeKind kind) {
        for (auto& n : graph->deviceList())
            if (n->device == d && n->devType == kind) return n.get();
        return nullptr;
    }
    Owned<BuildGraph> graph{BuildGraph::new_()};
    Owned<Split> splitter{Split::new_()};
};


}  // namespace

TEST_F(SplitTest, TraceDumpsOfSmallContextsMatchTheirGoldenText) {
    using graphfixture::Obj;
    // Pin 0 is the sequence pin, so A and B are joined twice, by a sequence line and by a data
    // line.
    const auto sequenceIn = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* a = o("A", 0, 1, 0);
        GraphKind* b = o("B", 1, 0, 0);
        a->addSequencePins();
        b->addSequencePins();
        b->connectInputTo(0, a, 0);
        b->connectInputTo(1, a, 1);
        return {a, b};
    };
    // D takes data, control and trigger inputs, the last two from the same output of S. Its
    // exception handler adds an output after the declared one, which is why H reads output 2.
    const auto executePin = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* s = o("S", 0, 2, 0);
        GraphKind* d = o("D", 3, 1, 0);
        GraphKind* e = o("E", 1, 0, 0);
        GraphKind* h = o("H", 1, 0, 0);
        d->inputAt(2)->pinType(PIN_CONTROL);
        d->inputAt(3)->pinType(PIN_TRIGGER);
        d->addExceptionHandler();
        d->connectInputTo(1, s, 1);
        d->connectInputTo(2, s, 2);
        d->connectInputTo(3, s, 2);
        e->connectInputTo(1, d, 1);
        h->connectInputTo(1, d, 2);
        return {s, d, e, h};
    };
    // Besides the two linked pairs there is E, without pins or lines, so the dump also covers an
    // object standing alone.
    const auto twoGroups = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* a = o("A", 0, 1, 0);
        GraphKind* b = o("B", 1, 0, 0);
        GraphKind* c = o("C", 0, 1, 0);
        GraphKind* d = o("D", 1, 0, 0);
        GraphKind* e = o("E", 0, 0, 0);
        b->connectInputTo(1, a, 1);
        d->connectInputTo(1, c, 1);
        return {a, b, c, d, e};
    };
    const auto onCycle = [](Obj o) -> std::vector<NPortDevice*> {
        GraphKind* s = o("S", 0, 1, 0);
        GraphKind* c = o("Cycle", 1, 1, optOnCycle);
        GraphKind* e = o("E", 1, 0, 0);
        c->connectInputTo(1, s, 1);
        e->connectInputTo(1, c, 1);
        return {s, c, e};
    };
    const std::pair<const char*, std::function<std::vector<NPortDevice*>(Obj)>> fixtures[] = {
        {"chain", graphfixture::chain},         {"fanouttype", graphfixture::fanOutWithType}, {"sequencein", sequenceIn},
        {"executepin", executePin}, {"timer", graphfixture::timer},             {"confirm", graphfixture::confirm},
        {"collector", graphfixture::collector}, {"junction", graphfixture::junction},         {"twogroups", twoGroups},
        {"oncycle", onCycle},
    };
    const Obj make = [this](const char* name, int in, int out, std::uint32_t opt) {
        return object(name, in, out, opt);
    };
    for (const auto& [name, build] : fixtures) {
        // A reset session and a new graph keep each dump independent of the fixtures that ran
        // before it.
        engineSession().reset();
        graph = Owned<BuildGraph>(BuildGraph::new_());
        split(build(make));
        expectGolden(std::string(testDataDir()) + "/split_" + name + ".txt", trace());
    }
}

TEST_F(SplitTest, ExecutePinsThatCannotCompileFailOnTheirObjectAndKeepEarlierSplits) {
    struct Case {
        std::uint32_t optMask;
        int triggers;        // execute pins, after one data input
        bool triggerFirst;   // the execute pin above the data input
        int error;
    };
    // Good has one data input followed by one execute pin and no options, and it splits. Each case
    // departs from that in one way: the context option, a second execute pin, or the execute pin
    // placed first.
    const Case cases[] = {
        {optContext, 1, false, 342},
        {0, 2, false, 340},
        {0, 1, true, 341},
    };
    for (const Case& c : cases) {
        engineSession().reset();
        graph = Owned<BuildGraph>(BuildGraph::new_());
        GraphKind* s = object("S", 0, 1);
        GraphKind* good = object("Good", 2, 0);
        GraphKind* bad = object("Bad", 1 + c.triggers, 0, c.optMask);
        good->inputAt(2)->pinType(PIN_TRIGGER);
        // Without triggerFirst the execute pins follow data input 1, so two of them land on inputs
        // 2 and 3. With it, the only one takes input 1 and input 2 is left for data.
        for (int k = 0; k < c.triggers; ++k)
            bad->inputAt(static_cast<std::int16_t>(c.triggerFirst ? 1 : 2 + k))->pinType(PIN_TRIGGER);
        for (std::int16_t i = 1; i <= 2; ++i) good->connectInputTo(i, s, 1);
        for (std::int16_t i = 1; i <= 1 + c.triggers; ++i) bad->connectInputTo(i, s, 1);
        // Good stands before Bad in the list, so its execute pin has already been split off when
        // Bad raises the error; the node looked up below shows that this work stays in the graph.
        const Raised r = raised([&] { split({s, good, bad}); });
        EXPECT_EQ(r.code, c.error) << c.error;
        EXPECT_EQ(errorState.errorSource, bad) << c.error;
        EXPECT_NE(nodeOf(good, NodeKind::xeqPinDevice), nullptr) << c.error;
        errClear();
    }
}

TEST_F(SplitTest, StartModeKeepsTheFirstObjectsGroupAndClearsTheOthersRegisters) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    GraphKind* c = object("C", 0, 1);
    GraphKind* d = object("D", 1, 0);
    b->connectInputTo(1, a, 1);
    d->connectInputTo(1, c, 1);
    // Nonzero registers, different for outputs and inputs, let the checks at the end tell a kept
    // value from a cleared one.
    for (GraphKind* o : {a, c}) o->outputAt(1)->qdcReg(7);
    for (GraphKind* o : {b, d}) o->inputAt(1)->qdcReg(8);
    // B comes first although A feeds it: the group kept is the one holding the first object
    // listed, whichever end of the line that is.
    NodeList& nodes = split({b, a, c, d}, true);
    ASSERT_EQ(splitter->threadHeads().size(), 1u);
    const std::int32_t kept = splitter->threadHeads()[0]->iThreadId;
    std::vector<const NPortDevice*> left;
    for (auto& n : nodes) {
        EXPECT_EQ(n->iThreadId, kept);
        // The thread head is still in the list but has no object, so only nodes with one are
        // collected.
        if (n->device) left.push_back(n->device);
    }
    EXPECT_EQ(left, (std::vector<const NPortDevice*>{b, a}));
    EXPECT_EQ(a->outputAt(1)->qdcReg(), 7);
    EXPECT_EQ(b->inputAt(1)->qdcReg(), 8);
    EXPECT_EQ(c->outputAt(1)->qdcReg(), 0);
    EXPECT_EQ(d->inputAt(1)->qdcReg(), 0);
}

// Heads come newest group first, and a head starts the loose nodes of its group newest
// first: here A and B both feed J, C stands alone, and B is met after C.
TEST_F(SplitTest, ThreadHeadsComeNewestGroupFirstEachStartingItsNodesNewestFirst) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 0, 1);
    GraphKind* j = object("J", 2, 0);
    GraphKind* c = object("C", 0, 0);
    GraphKind* d = object("D", 0, 0);
    j->connectInputTo(1, a, 1);
    j->connectInputTo(2, b, 1);
    split({a, c, b, j, d});
    // A group's age goes by its earliest node: A is listed before C, so the group of A and B is
    // the oldest and comes last, though B follows C. J is not among the starts, since lines from A
    // and B already lead to it.
    const std::vector<const NPortDevice*> starts[] = {{d}, {c}, {b, a}};
    const std::vector<GraphNode*>& heads = splitter->threadHeads();
    ASSERT_EQ(heads.size(), std::size(starts));
    for (std::size_t h = 0; h < heads.size(); ++h) {
        std::vector<const NPortDevice*> started;
        // A head's links to the nodes it starts begin at slot 2; the two slots before them are
        // skipped.
        for (std::size_t k = 2; k < heads[h]->slots.size(); ++k) started.push_back(heads[h]->slots[k].peer->device);
        EXPECT_EQ(started, starts[h]) << h;
    }
}

TEST_F(SplitTest, NumbersOfMadeNodesKeepFallingAcrossCompiles) {
    GraphKind* a = object("A", 0, 0);
    split({a});
    EXPECT_EQ(graph->deviceList().back()->number, -1);
    // Only the graph is new; the splitter and the session carry on, and the made node at the end
    // of the list gets -2 instead of -1 again.
    graph = Owned<BuildGraph>(BuildGraph::new_());
    split({a});
    EXPECT_EQ(graph->deviceList().back()->number, -2);
}

TEST_F(SplitTest, TheSplitTraceIsWrittenOnlyWhileTracing) {
    TempFolder tmp;
    // Points the trace file into the temporary folder. Declared after the folder, it is destroyed
    // first, so the variable no longer names the folder when that goes away.
    ScopedEnv tmpdir{"TMPDIR", tmp.path().c_str()};
    GraphKind* a = object("A", 0, 0);
    NodeList& nodes = split({a});
    traceSplitGraph(nodes);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    errorState.debugLevel = 1;
    traceSplitGraph(nodes);
    errorState.debugLevel = 0;
    // The trace file has to be closed before it is read back, or buffered text could be missing
    // from the comparison.
    engineSession().traces.closeAll();
    EXPECT_EQ(masked(fileText(tmp.file("split.debug"))), trace());
}

}  // namespace qel
