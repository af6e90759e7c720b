/*
 * Builds small blob trees by hand, runs guard assignment over them and checks which guards each
 * blob ends up with. Most tests stop after assignGuardsForContext and read the guard lists
 * straight from the blobs; those that go through assign() also see the thread's body regrouped
 * into guarded blobs. Guards are mostly compared by pointer, so a test that expects two consumers
 * to share a guard fails if each gets an equal copy.
 */
#include "engine/assignguards.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/enginesession.h"
#include "engine/guard.h"
#include "engine/pcode.h"
#include "engine/tests/blobtesting.h"
#include "runtime/owned.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

namespace {

constexpr std::uint16_t conditional = nodeflag::isConditional;

class AssignGuardsTest : public BlobTest {
protected:
    // The three steps as the pipeline runs them, expansion left out.
    void assign(Blob* r) {
        // The order matters: assignment hangs guards on the blobs, createGuardedBlobs moves them
        // to wrappers around those blobs, and coalesceGuards then merges neighbouring wrappers.
        guards->assignGuardsForContext(r, code.get());
        guards->createGuardedBlobs(r);
        guards->coalesceGuards(r);
    }
    // The blobs given to root() sit in one independent thread, the context blob's first child, so
    // the top level of a test is read from that thread's body.
    static Blob* threadOf(Blob* r) { return bodyOf(r).front(); }
    static std::vector<Guard*> guardsOf(const Blob* b) { return listOf<Guard>(b->guardList); }
    Owned<AssignGuards> guards{AssignGuards::new_()};
    Owned<PCode> code{PCode::new_()};
};

// No object here chooses between outputs or has an error pin, so nothing needs a test: the cache
// stays empty and the blobs stay in the thread without wrappers.
TEST_F(AssignGuardsTest, AChainOfUnconditionalObjectsMakesNoGuard) {
    Blob* a = plain(0, 1);
    Blob* b = plain();
    Blob* c = plain(1, 0);
    // The arguments are the source and its output pin, then the consumer and its input pin; pin 0
    // stands for the sequence pin.
    line(a, 1, b, 1);
    line(b, 1, c, 1);
    Blob* r = root({a, b, c});
    assign(r);
    EXPECT_EQ(code->guardCache().size(), 0u);
    EXPECT_EQ(bodyOf(threadOf(r)), (std::vector<Blob*>{a, b, c}));
}

// If/Then/Else: each branch waits on its own output; neighbours behind the same output
// are tested once.
TEST_F(AssignGuardsTest, ConditionalOutputsGuardTheirConsumersAndNeighboursShareOneTest) {
    Blob* test = blob(NodeKind::conditionalDevice, 0, 2, conditional);
    Blob* then1 = plain(1, 0);
    Blob* then2 = plain(1, 0);
    Blob* other = plain(1, 0);
    line(test, 1, then1, 1);
    line(test, 1, then2, 1);
    line(test, 2, other, 1);
    Blob* r = root({test, then1, then2, other});
    assign(r);

    const std::vector<Blob*> body = bodyOf(threadOf(r));
    // Four blobs become three entries: test stays bare, then1 and then2 share one wrapper for
    // output 1, and other has its own for output 2.
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0], test);
    const std::pair<Blob*, std::vector<Blob*>> groups[] = {{body[1], {then1, then2}}, {body[2], {other}}};
    for (int k = 0; k < 2; ++k) {
        Blob* g = groups[k].first;
        ASSERT_TRUE(g->is(BlobType::guardedBlob));
        EXPECT_EQ(bodyOf(g), groups[k].second);
        const std::vector<Guard*> held = guardsOf(g);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0]->guardType, GuardType::conditionalPinGuard);
        EXPECT_EQ(held[0]->blob, test);
        // Group 0 waits on output 1 and group 1 on output 2.
        EXPECT_EQ(held[0]->pinNumber, k + 1);
        // The wrapper alone holds the guard now, so the group is tested once and not again for
        // each blob inside.
        for (Blob* inner : groups[k].second) EXPECT_EQ(inner->guardList, nullptr);
    }
    // Three consumers but two guards: there is one for each output, whatever the number of lines
    // leaving it.
    EXPECT_EQ(listOf<Guard>(test->outGuardList).size(), 2u);
    EXPECT_EQ(code->guardCache().size(), 2u);
}

TEST_F(AssignGuardsTest, AnErrorPinGuardsItsConsumerAndTheOtherOutputsShareTheNoErrorGuard) {
    Blob* risky = blob(NodeKind::normalDevice, 0, 2, nodeflag::hasErrorPin);
    Blob* handler = plain(1, 0);
    Blob* user1 = plain(1, 0);
    Blob* user2 = plain(1, 0);
    Blob* follower = plain(0, 0);
    // Output 2 is the error pin here, and output 1 an ordinary data output.
    line(risky, 2, handler, 1);
    line(risky, 1, user1, 1);
    line(risky, 1, user2, 1);
    line(risky, 0, follower, 0);
    guards->assignGuardsForContext(root({risky, handler, user1, user2, follower}), code.get());

    Guard* error = risky->outErrorGuard;
    Guard* noError = risky->outNoErrorGuard;
    ASSERT_NE(error, nullptr);
    ASSERT_NE(noError, nullptr);
    EXPECT_EQ(error->guardType, GuardType::errorGuard);
    EXPECT_EQ(noError->guardType, GuardType::noErrorGuard);
    EXPECT_EQ(error->pinNumber, 2);
    EXPECT_EQ(guardsOf(handler), std::vector<Guard*>{error});
    EXPECT_EQ(guardsOf(user1), std::vector<Guard*>{noError});
    EXPECT_EQ(guardsOf(user2), std::vector<Guard*>{noError});
    // The sequence line from pin 0 brings neither guard, so follower is not held off by the
    // outcome of risky.
    EXPECT_EQ(follower->guardList, nullptr);
    // The error pair is kept in its own two fields; the list that a conditional object fills for
    // its outputs stays empty.
    EXPECT_EQ(risky->outGuardList, nullptr);
}

TEST_F(AssignGuardsTest, GuardsReachDownstreamObjectsThroughDataAndSequenceLines) {
    Blob* test = blob(NodeKind::conditionalDevice, 0, 1, conditional);
    Blob* a = plain();
    Blob* b = plain(1, 0);
    Blob* c = plain(0, 0);
    line(test, 1, a, 1);
    line(a, 1, b, 1);
    line(b, 0, c, 0);
    guards->assignGuardsForContext(root({test, a, b, c}), code.get());
    const std::vector<Guard*> held = guardsOf(a);
    // Only a is joined to test directly. The guard travels on from a to b over a data line and
    // from b to c over a sequence line, and it is the same Guard object each time.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(guardsOf(b), held);
    EXPECT_EQ(guardsOf(c), held);
}

// A loop L with body X; Y after the loop reads X, Z reads L's own output, W follows L by
// its sequence output, Q inside the loop reads X.
TEST_F(AssignGuardsTest, ReadersOfALoopFromOutsideWaitForItsRanOnceGuard) {
    Blob* test = blob(NodeKind::conditionalDevice, 0, 1, conditional);
    auto* loop = static_cast<IteratorBlob*>(blob(NodeKind::normalDevice, 1, 1, nodeflag::isIterator, BlobType::iteratorBlob));
    Blob* x = plain();
    Blob* q = plain(1, 0);
    Blob* y = plain(1, 0);
    Blob* z = plain(1, 0);
    Blob* w = plain(0, 0);
    line(test, 1, loop, 1);
    line(loop, 1, x, 1);
    line(x, 1, q, 1);
    line(x, 1, y, 1);
    line(loop, 1, z, 1);
    line(loop, 0, w, 0);
    // Only x and q are put inside the loop, which makes y, z and w outside readers although y
    // takes its data from x, deep in the body.
    inLoop({x, q}, loop);
    setBody(loop, {x, q});
    guards->assignGuardsForContext(root({test, loop, y, z, w}), code.get());

    Guard* ranOnce = loop->ranOnceGrd;
    ASSERT_NE(ranOnce, nullptr);
    EXPECT_EQ(ranOnce->guardType, GuardType::ranOnceGuard);
    const std::vector<Guard*> loopGuards = guardsOf(loop);
    ASSERT_EQ(loopGuards.size(), 1u);
    EXPECT_EQ(guardsOf(y), std::vector<Guard*>{ranOnce});
    EXPECT_EQ(guardsOf(z), std::vector<Guard*>{ranOnce}) << "a loop's guards stay with the loop";
    EXPECT_EQ(guardsOf(w), loopGuards) << "a sequence follower takes the loop's guards";
    // The line from x to q never leaves the body, so q needs no ranOnce guard even though y,
    // reading the same output, does.
    EXPECT_EQ(guardsOf(q), std::vector<Guard*>{});
    // The two are the guard for output 1 of test, which the loop holds, and the loop's ranOnce
    // guard, which y and z share.
    EXPECT_EQ(code->guardCache().size(), 2u);
}

// Runs the same tree once with a Next and once with a Break; only the guard's type and the
// resulting blob type differ.
TEST_F(AssignGuardsTest, NextAndBreakGuardTheRestOfTheLoopBodyButNotParallelThreads) {
    const struct {
        NodeKind kind;
        GuardType guard;
        BlobType type;
    } cases[] = {{NodeKind::nextDevice, GuardType::nextGuard, BlobType::nextBlob},
                 {NodeKind::breakDevice, GuardType::breakGuard, BlobType::breakBlob}};
    for (const auto& k : cases) {
        auto* loop = static_cast<IteratorBlob*>(blob(NodeKind::normalDevice, 0, 1, nodeflag::isIterator, BlobType::iteratorBlob));
        Blob* before = plain(0, 0);
        Blob* stop = blob(k.kind, 0, 0);
        Blob* after = plain(0, 0);
        Blob* thread = Blob::make(BlobType::dependentThreadBlob);
        Blob* parallel = plain(0, 0);
        // The parallel object sits in a thread of its own within the body. Although that thread is
        // listed after the stop, neither it nor its child may take the guard.
        setBody(thread, {parallel});
        inLoop({before, stop, after, thread, parallel}, loop);
        setBody(loop, {before, stop, after, thread});
        Blob* r = root({loop});
        guards->assignGuardsForContext(r, code.get());

        Guard* g = stop->nextBreakGuard;
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->guardType, k.guard);
        // The loop lists the same guard that holds off the later objects, so the loop and its body
        // refer to one Guard.
        EXPECT_EQ(listOf<Guard>(loop->nbGuardList), std::vector<Guard*>{g});
        EXPECT_EQ(guardsOf(after), std::vector<Guard*>{g});
        // An object ahead of the stop has run by then and needs no guard.
        EXPECT_EQ(before->guardList, nullptr);
        EXPECT_EQ(thread->guardList, nullptr);
        EXPECT_EQ(parallel->guardList, nullptr);
        guards->createGuardedBlobs(r);
        // Inside a loop the blob becomes a nextBlob or breakBlob; a Next with no loop around it
        // turns into an exitThreadBlob instead.
        EXPECT_EQ(stop->blobType, k.type);
    }
}

// A junction keeps only its per-pin guards, so a Break before it must guard its pins.
TEST_F(AssignGuardsTest, ABreakHoldsOffAJunctionLaterInTheLoopBodyAtEveryInputPin) {
    auto* loop = static_cast<IteratorBlob*>(blob(NodeKind::normalDevice, 0, 1, nodeflag::isIterator, BlobType::iteratorBlob));
    Blob* stop = blob(NodeKind::breakDevice, 0, 0);
    Blob* feed = plain(0, 1);
    auto* junction = static_cast<JunctionBlob*>(blob(NodeKind::junctionDevice, 2, 1, 0, BlobType::jctBlob));
    // Only input 1 gets a line; input 2 is left open on purpose, to show that the guard does not
    // depend on a line.
    lineToJunction(feed, 1, junction, 1);
    inLoop({stop, feed, junction}, loop);
    setBody(loop, {stop, feed, junction});
    guards->assignGuardsForContext(root({loop}), code.get());

    Guard* g = stop->nextBreakGuard;
    ASSERT_NE(g, nullptr);
    // pinGuardList maps a pin number to its guards: consAssoc finds the entry for the pin and
    // consCdr drops the number. With pins 1 and 2 both checked, no input is left without the break
    // guard.
    for (std::int32_t pin : {1, 2})
        EXPECT_TRUE(consMember(g, consCdr(consAssoc(consInt(pin), junction->pinGuardList)))) << pin;
    EXPECT_EQ(junction->guardList, nullptr);
}

TEST_F(AssignGuardsTest, ANextOutsideEveryLoopEndsItsThread) {
    Blob* next = blob(NodeKind::nextDevice, 0, 0);
    Blob* after = plain(0, 0);
    Blob* r = root({next, after});
    assign(r);
    EXPECT_EQ(next->blobType, BlobType::exitThreadBlob);
    // The node's kind changes along with the blob's type, so the two still agree.
    EXPECT_EQ(next->deviceStruct->devType, NodeKind::exitThreadDevice);
    EXPECT_EQ(next->nextBreakGuard, nullptr);
    EXPECT_EQ(code->guardCache().size(), 0u);
    // The object after the Next stays in place without a guard: the thread has ended before it
    // could get there.
    EXPECT_EQ(bodyOf(threadOf(r)), (std::vector<Blob*>{next, after}));
}

// A Next inside a junction's body clears an inner guard; the junction folds it into an
// outer guard of the loop around it, which holds off what follows the junction there.
TEST_F(AssignGuardsTest, ANextInsideAJunctionInALoopMakesInnerAndOuterGuards) {
    auto* loop = static_cast<IteratorBlob*>(blob(NodeKind::normalDevice, 0, 1, nodeflag::isIterator, BlobType::iteratorBlob));
    auto* junction = static_cast<JunctionBlob*>(blob(NodeKind::junctionDevice, 1, 1, 0, BlobType::jctBlob));
    Blob* next = blob(NodeKind::nextDevice, 0, 0);
    Blob* inJunction = plain(0, 0);
    Blob* afterJunction = plain(0, 0);
    // The objects inside the junction are named for both enclosing blobs, since they are in the
    // loop through the junction; afterJunction belongs to the loop alone.
    inLoop({next, inJunction}, junction);
    inLoop({junction, next, inJunction, afterJunction}, loop);
    setBody(junction, {next, inJunction});
    setBody(loop, {junction, afterJunction});
    guards->assignGuardsForContext(root({loop}), code.get());

    Guard* inner = next->nextBreakGuard;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(listOf<Guard>(junction->innerNextList), std::vector<Guard*>{inner});
    EXPECT_EQ(guardsOf(inJunction), std::vector<Guard*>{inner});
    Guard* outer = junction->outerNextGuard;
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->guardType, GuardType::nextGuard);
    // The outer guard belongs to the junction and not to the Next, so the loop sees one guard for
    // the junction and never lists the inner one.
    EXPECT_EQ(outer->blob, junction);
    EXPECT_EQ(listOf<Guard>(loop->nbGuardList), std::vector<Guard*>{outer});
    EXPECT_EQ(guardsOf(afterJunction), std::vector<Guard*>{outer});
    // There is no Break inside the junction, so only the Next side gets an outer guard.
    EXPECT_EQ(junction->outerBreakGuard, nullptr);
}

TEST_F(AssignGuardsTest, AJunctionInputFedFromAConditionalOutputCarriesItsGuardUnderThatPinOnly) {
    Blob* test = blob(NodeKind::conditionalDevice, 0, 2, conditional);
    Blob* other = plain(0, 1);
    auto* junction = static_cast<JunctionBlob*>(blob(NodeKind::junctionDevice, 2, 1, 0, BlobType::jctBlob));
    // Output 2 of test feeds input 1 of the junction, so the two numbers below must not be mixed
    // up: the guard is filed under pin 1 but carries pin number 2.
    lineToJunction(test, 2, junction, 1);
    lineToJunction(other, 1, junction, 2);
    guards->assignGuardsForContext(root({test, other, junction}), code.get());

    const std::vector<Guard*> pin1 = listOf<Guard>(consCdr(consAssoc(consInt(1), junction->pinGuardList)));
    ASSERT_EQ(pin1.size(), 1u);
    EXPECT_EQ(pin1[0]->guardType, GuardType::conditionalPinGuard);
    EXPECT_EQ(pin1[0]->pinNumber, 2);
    // The feed to pin 2 is unconditional, and such a pin has no entry at all.
    EXPECT_EQ(consAssoc(consInt(2), junction->pinGuardList), nullptr);
    EXPECT_EQ(junction->guardList, nullptr) << "a junction is guarded per input pin";
}

TEST_F(AssignGuardsTest, CoalescingMergesOnlyNeighboursWithTheSameSetOfGuards) {
    Guard a;
    Guard b;
    auto group = [](std::initializer_list<Guard*> held, Blob* child) {
        Blob* g = Blob::make(BlobType::guardedBlob);
        // Appending keeps the guards in the order given, so g2 really lists b before a.
        for (Guard* x : held) g->guardList = consConc(g->guardList, consList1(x));
        setBody(g, {child});
        return g;
    };
    Blob* x1 = plain(0, 0);
    Blob* x2 = plain(0, 0);
    Blob* x3 = plain(0, 0);
    Blob* x4 = plain(0, 0);
    Blob* x5 = plain(0, 0);
    Blob* g1 = group({&a, &b}, x1);
    Blob* g2 = group({&b, &a}, x2);
    Blob* g3 = group({&a}, x3);
    Blob* g5 = group({&a}, x5);
    // g1 and g2 hold the same set in a different order and merge into g1. g3 holds only a, a part
    // of that set, and stays apart. g5 matches g3, but the unguarded x4 stands between them, so
    // they are not neighbours.
    Blob* r = root({g1, g2, g3, x4, g5});
    guards->coalesceGuards(r);
    EXPECT_EQ(bodyOf(threadOf(r)), (std::vector<Blob*>{g1, g3, x4, g5}));
    EXPECT_EQ(bodyOf(g1), (std::vector<Blob*>{x1, x2}));
    EXPECT_EQ(a.flags | b.flags, 0) << "the comparison marks are cleared";
}

TEST_F(AssignGuardsTest, TheGuardTraceListsEachBlobWithItsGuardsAndThenTheCache) {
    TempFolder tmp;
    // The trace file guard.debug is written to the folder TMPDIR names, so this has to be set
    // before the first print.
    ScopedEnv tmpdir{"TMPDIR", tmp.path().c_str()};
    Blob* test = blob(NodeKind::conditionalDevice, 0, 1, conditional, BlobType::objectBlob, object("If", 0, 1));
    Blob* then = plain(1, 0);
    line(test, 1, then, 1);
    Blob* r = root({test, then});
    guards->assignGuardsForContext(r, code.get());
    guards->printGuards(r);
    guards->printGuardCache();
    // Closing the traces comes before reading, so that the text is complete in the file.
    engineSession().traces.closeAll();
    const std::string n = std::to_string(test->blobNumber);
    // One guard is printed three times with the same text: under the outputs of test, as the
    // holdoff guard of its consumer, and in the cache. Assignment alone leaves its variable and
    // cache index at -1.
    const std::string guard = " parent blob: If\n parent blob number: " + n +
                              "\n variable: -1\n pin number: 1\n guard type: conditionalPinGuard\n cache index: -1\n\n";
    EXPECT_EQ(fileText(tmp.file("guard.debug")),
              ">>> ContextBlob " + std::to_string(r->blobNumber) + " <no device> <<<\n" +
              ">>> independentThreadBlob " + std::to_string(threadOf(r)->blobNumber) + " <no device> <<<\n" +
              ">>> GenericBlob " + n + " conditionalDevice 0 If <<<\n--- guard info ---\n" +
              "\n*** data out guards ***\n" + guard +
              ">>> GenericBlob " + std::to_string(then->blobNumber) + " normalDevice 1  <<<\n--- guard info ---\n" +
              "\n*** holdoff guards ***\n" + guard + "\n\n*** guard cache ***\n" + guard);
}

}  // namespace

}  // namespace qel
