/*
 * Checks an output pin: its ordered destinations, the value it holds, and how that value reaches
 * the inputs connected to it. A replaced value that the pin owns moves to a free list and stays
 * readable until a propagation succeeds, while a shared value never goes there. Two device kinds
 * defined here steer the propagation, one by its answer to a ping and the other by raising. The
 * global error source is part of what is checked: it is restored after success and left on the
 * device that raised after a failure.
 */
#include "model/outputterm.h"

#include <gtest/gtest.h>

#include "model/tests/modeltesting.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using OutputPins = ModelTest;

TEST_F(OutputPins, ANewOutputHoldsNothingAndItsConstraintsAreLocked) {
    OutputTerm* out = kindWithOutputs(1)->outputAt(1);
    EXPECT_FALSE(out->isValid());
    EXPECT_EQ(out->signal(), nullptr);
    EXPECT_FALSE(out->hasSuccessors());
    // A new output refuses a change of type with 999. unlock returns the pin itself, so the change
    // can be chained to it.
    EXPECT_EQ(raisedCode([&] { out->pinType(PIN_CONTROL); }), 999);
    out->unlock()->pinType(PIN_CONTROL);
    EXPECT_TRUE(out->isControlPin());
}

TEST_F(OutputPins, DestinationsKeepTheirOrderAndAreNeverTwice) {
    OutputTerm* out = kindWithOutputs(1)->outputAt(1);
    FakeKind* d = kindWithInputs(5);
    out->connectTo(d, 1)->connectTo(d, 1);
    EXPECT_EQ(out->numConnections(), 1);
    // Room for four destinations is made at first, and the fifth doubles it to eight. Connecting
    // the same input twice uses one place.
    EXPECT_EQ(out->destinationCapacity(), 4);
    for (std::int16_t i = 2; i <= 5; ++i) out->connectTo(d, i);
    EXPECT_EQ(out->destinationCapacity(), 8);
    // Input 9 was never connected, so removing it changes nothing. Removing 2 closes the gap
    // without reordering the others.
    out->disconnectFrom(d, 2)->disconnectFrom(d, 9);
    std::vector<int> pins;
    for (int i = 0; i < out->numConnections(); ++i) pins.push_back(out->destPinAt(i));
    EXPECT_EQ(pins, (std::vector<int>{1, 3, 4, 5}));
}

// Reading a value the pin no longer holds is what the sanitizers of the dev build
// watch: each step below reads the values that must still be alive.
TEST_F(OutputPins, ReplacedValuesLiveUntilTheNextPropagation) {
    OutputTerm* out = kindWithOutputs(1)->outputAt(1);
    Container* first = realScalar(1);
    out->signal(first);
    // Replacing a value by itself must not queue it, or the next propagation would free the value
    // the pin still holds.
    out->replaceSignal(first);
    EXPECT_EQ(out->freeListSize(), 0);
    Container* second = realScalar(2);
    out->replaceSignal(second);
    EXPECT_EQ(out->freeListSize(), 1);
    EXPECT_EQ(first->realValue(), 1.0);  // still readable downstream
    EXPECT_FALSE(out->isShared());
    // This empties the free list, so first must not be read from here on.
    out->propagate();
    EXPECT_EQ(out->freeListSize(), 0);
    EXPECT_TRUE(out->isValid());
}

TEST_F(OutputPins, ASharedValueIsNeverFreedByThePin) {
    OutputTerm* out = kindWithOutputs(1)->outputAt(1);
    Container* mine = realScalar(1);
    Container* theirs = value(realScalar(2));
    out->signal(mine);
    out->sharedSignal(theirs);  // mine waits on the free list
    EXPECT_TRUE(out->isShared());
    EXPECT_EQ(out->freeListSize(), 1);
    out->signal(realScalar(3));  // theirs is not freed
    EXPECT_EQ(theirs->realValue(), 2.0);
    out->sharedSignal(theirs);   // the owned 3 waits
    out->sharedSignal(theirs);   // the same again changes nothing
    // The two are the owned values 1 and 3; theirs was replaced once as well but never joined the
    // list.
    EXPECT_EQ(out->freeListSize(), 2);
    out->freeFreeList();
    EXPECT_EQ(out->freeListSize(), 0);
}

TEST_F(OutputPins, ValidityAndNames) {
    OutputTerm* out = make<FakeKind>()->addOutput();
    Container* v = realScalar(1);
    // A pin without a name of its own answers the name of its value. Once out->name sets one, the
    // pin's own name wins.
    static_cast<Container*>(v)->name("Level");
    out->signal(v);
    EXPECT_STREQ(out->name(), "Level");
    EXPECT_STREQ(out->typeStr(), "Real");
    out->revalidate();
    EXPECT_EQ(out->outSignalIfValid(), v);
    // Invalidating keeps the value: signal still returns it, while outSignalIfValid hides it.
    out->invalidate();
    EXPECT_EQ(out->outSignalIfValid(), nullptr);
    EXPECT_EQ(out->signal(), v);
    out->name("Y");
    EXPECT_STREQ(out->name(), "Y");
}

// Records the input number of each ping and answers ready for odd inputs. The list is static,
// shared by the instances, so a test that compares it must clear it first.
class ReadyWhenOdd : public FakeKind {
    QEL_CLASS(ReadyWhenOdd, FakeKind)
public:
    bool pingWithMode(std::int16_t n, Container* v, int mode) override {
        order.push_back(n);
        // The base class still has to run, since it stores the value in the input; its own answer
        // is dropped.
        FakeKind::pingWithMode(n, v, mode);
        return n % 2 == 1;
    }
    static std::vector<int> order;
};
std::vector<int> ReadyWhenOdd::order;

// Raises instead of accepting a value, so a propagation is cut short at this device.
class Refusing : public FakeKind {
    QEL_CLASS(Refusing, FakeKind)
public:
    bool pingWithMode(std::int16_t, Container*, int) override { errorNumberWithStr(999, "refused"); }
};

}  // namespace

QEL_DEFINE_CLASS(ReadyWhenOdd, nullptr);
QEL_DEFINE_CLASS(Refusing, nullptr);

namespace {

TEST_F(OutputPins, PropagationPingsInConnectionOrderAndHandsOnTheReadyOnes) {
    ReadyWhenOdd::order.clear();
    FakeKind* source = kindWithOutputs(1);
    auto* d = make<ReadyWhenOdd>();
    for (int i = 0; i < 3; ++i) d->addInput();
    // The connection order 2, 3, 1 differs from the pin order, so the recorded pings tell which of
    // the two is followed.
    for (std::int16_t n : {2, 3, 1}) d->connectInputTo(n, source, 1);
    Container* v = realScalar(1);
    source->outputAt(1)->signal(v);
    FakeKind* other = make<FakeKind>();
    // An unrelated object is planted as the error source, to show that the propagation puts back
    // what it found.
    errorState.errorSource = other;
    RecordingThread thread;
    source->outputAt(1)->propagateMode(&thread, 0);
    EXPECT_EQ(ReadyWhenOdd::order, (std::vector<int>{2, 3, 1}));
    using Handed = std::vector<std::pair<NPortDevice*, std::int16_t>>;
    // All three inputs were pinged, but input 2 answered not ready and is not handed to the
    // thread.
    EXPECT_EQ(thread.handed, (Handed{{d, 3}, {d, 1}}));
    EXPECT_EQ(errorState.errorSource, other);
    EXPECT_EQ(d->inputAt(2)->signal(), v);
}

TEST_F(OutputPins, ADestinationThatRaisesStopsThePropagation) {
    FakeKind* source = kindWithOutputs(1);
    auto* refusing = make<Refusing>();
    refusing->addInput();
    FakeKind* later = kindWithInputs(1);
    refusing->connectInputTo(1, source, 1);
    later->connectInputTo(1, source, 1);
    OutputTerm* out = source->outputAt(1);
    Container* old = realScalar(1);
    out->signal(old);
    out->replaceSignal(realScalar(2));
    EXPECT_EQ(raisedCode([&] { out->propagateMode(nullptr, 0); }), 999);
    EXPECT_EQ(errorState.errorSource, refusing);
    EXPECT_FALSE(later->inputAt(1)->wasPinged());
    // The free list is not emptied when a ping raises, so the replaced value can still be read.
    EXPECT_EQ(out->freeListSize(), 1);
    EXPECT_EQ(old->realValue(), 1.0);
}

// A loop's output feeding one object: the ping answers whether that object became ready,
// and leaves the pin as a propagation would, raise or not.
TEST_F(OutputPins, TheSoleDestinationsPingAnswersWhetherItBecameReady) {
    // Input 1 is odd and becomes ready, input 2 does not; the state left on the pin must be the
    // same for both.
    for (const std::int16_t input : {1, 2}) {
        FakeKind* source = kindWithOutputs(1);
        auto* d = make<ReadyWhenOdd>();
        for (int i = 0; i < 2; ++i) d->addInput();
        d->connectInputTo(input, source, 1);
        OutputTerm* out = source->outputAt(1);
        out->signal(realScalar(1));
        Container* v = realScalar(2);
        out->replaceSignal(v);
        // The pin starts out invalid, so finding it valid afterwards shows that the ping itself
        // revalidated it.
        out->invalidate();
        FakeKind* other = make<FakeKind>();
        errorState.errorSource = other;
        EXPECT_EQ(out->pingSoleDestination(0), input == 1) << input;
        EXPECT_TRUE(out->isValid()) << input;
        EXPECT_EQ(out->freeListSize(), 0) << input;
        EXPECT_EQ(d->inputAt(input)->signal(), v) << input;
        EXPECT_EQ(errorState.errorSource, other) << input;
    }
    FakeKind* source = kindWithOutputs(1);
    auto* refusing = make<Refusing>();
    refusing->addInput();
    refusing->connectInputTo(1, source, 1);
    OutputTerm* out = source->outputAt(1);
    out->signal(realScalar(1));
    out->replaceSignal(realScalar(2));
    EXPECT_EQ(raisedCode([&] { out->pingSoleDestination(0); }), 999);
    EXPECT_EQ(errorState.errorSource, refusing);
    EXPECT_EQ(out->freeListSize(), 1);
}

TEST_F(OutputPins, OnlyTheMatchingKindOfPinPropagates) {
    FakeKind* source = make<FakeKind>();
    source->addOutput();
    // The handler is added after a data output, which makes it output 2.
    OutputTerm* error = source->addExceptionHandler();
    FakeKind* d = kindWithInputs(2);
    d->connectInputTo(1, source, 1);
    d->connectInputTo(2, source, 2);
    // The mismatched calls come first and must do nothing: a data pin ignores the error call and
    // the error pin ignores the data call.
    source->outputAt(1)->propagateIfErrorPin();
    error->propagateIfDataPin();
    EXPECT_FALSE(d->inputAt(1)->wasPinged());
    EXPECT_FALSE(d->inputAt(2)->wasPinged());
    source->outputAt(1)->propagateIfDataPin();
    error->propagateIfErrorPin();
    EXPECT_TRUE(d->inputAt(1)->wasPinged());
    EXPECT_TRUE(d->inputAt(2)->wasPinged());
    // The test set no value on the error pin, yet its destination receives a long integer.
    EXPECT_TRUE(d->inputAt(2)->signal()->isLongInt());
}

TEST_F(OutputPins, FeedbackIsFoundAndMarkedOnTheInputThatClosesTheLoop) {
    FakeKind* a = kindWithInputs(1);
    a->addOutput();
    FakeKind* b = kindWithInputs(1);
    b->addOutput();
    b->connectInputTo(1, a, 1);
    a->connectInputTo(1, b, 1);
    // The walks depend on marks kept in the devices, so both are reset before the search. The loop
    // runs from a to b and back, and its closing line ends at input 1 of a.
    for (FakeKind* d : {a, b}) d->initCycleCheck()->initTraverse();
    EXPECT_TRUE(a->chaseFeedbackPin(a, 1));
    EXPECT_TRUE(a->inputAt(1)->isCyclic());
    EXPECT_TRUE(a->inFeedback());
    EXPECT_FALSE(b->inputAt(1)->isCyclic());

    // The traverse marks are reset before each further walk, but not the cycle marks, because the
    // last check relies on the input found cyclic above.
    for (FakeKind* d : {a, b}) d->initTraverse();
    NPortDevice* const path[] = {a, b};
    EXPECT_TRUE(a->isConnectedToVia(b, path, 2));
    for (FakeKind* d : {a, b}) d->initTraverse();
    EXPECT_FALSE(b->isConnectedToVia(a, path + 1, 1));  // the only line back is cyclic
}

}  // namespace
}  // namespace qel
