// How objects run: the pings and readiness of the 3.x mode, pre-run, and what an
// object answers the compiled engine.

#include <gtest/gtest.h>

#include <string>

#include "model/deviceenvironment.h"
#include "model/tests/modeltesting.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/longint.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {
namespace {

// Fixture whose source object already carries the real value v on output 1. The tests ping with
// that same pointer, so a check that an input holds v compares identity and not just an equal
// number.
class Execution : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        setCompatMode(COMPAT_3X);  // the 3.x mode unless a test says otherwise
        source = kindWithOutputs(1);
        v = realScalar(1);
        source->outputAt(1)->signal(v);
    }
    FakeKind* connected(int inputs) {
        FakeKind* d = kindWithInputs(inputs);
        // Pins count from 1, and all inputs hang on the same source output, so waking or clearing
        // the source affects each of them together.
        for (int i = 1; i <= inputs; ++i) d->connectInputTo(static_cast<std::int16_t>(i), source, 1);
        return d;
    }
    FakeKind* source = nullptr;
    Container* v = nullptr;
};

// The hits column counts messages a control input delivered. In the 3.x mode a ping on a control
// pin delivers one at once and answers false, so the caller does not go on to ask for readiness;
// in the compiled mode the same ping answers true with 0 hits.
TEST_F(Execution, APingAnswersWhetherTheObjectMayBeAskedIfReady) {
    const struct {
        const char* what;
        bool compiled;
        std::int16_t pinType;
        bool inFeedback;
        int mode;
        bool answer;
        int hits;
        bool triggered;
    } cases[] = {
        {"data", false, PIN_DATA, false, 0, true, 0, false},
        {"control, 3.x", false, PIN_CONTROL, false, 0, false, 1, false},
        {"control, compiled", true, PIN_CONTROL, false, 0, true, 0, false},
        {"trigger, 3.x", false, PIN_TRIGGER, false, 0, true, 0, true},
        {"trigger, compiled", true, PIN_TRIGGER, false, 0, true, 0, false},
        {"on a cycle", false, PIN_DATA, true, 0, false, 0, false},
        {"on a cycle, from a start", false, PIN_DATA, true, 1, true, 0, false},
    };
    for (const auto& c : cases) {
        // Set afresh for each row, because the row before may have left the other mode in force.
        setCompatMode(c.compiled ? COMPAT_50 : COMPAT_3X);
        FakeKind* d = connected(1);
        InputTerm* in = d->inputAt(1);
        if (c.pinType == PIN_CONTROL) {
            // Pin 1 is replaced rather than retyped, so the control input has to be fetched again:
            // the old pointer names a deleted pin. The replacement sits at number 1 as well, which
            // lets the ping below serve all rows.
            d->deleteInput(1);
            in = d->addControlInputNamedAt("Reset", 1);
        } else {
            in->pinType(c.pinType);
        }
        // Builds a two-object loop: output 1 of d feeds back, and back feeds input 2 of d. The
        // ping still goes to input 1, which hangs on the source outside the loop, so the answer
        // shows what being on a cycle does to the whole object.
        if (c.inFeedback) {
            FakeKind* back = make<FakeKind>();
            back->addInput();
            back->addOutput();
            d->addOutput();
            back->connectInputTo(1, d, 1);
            d->addInput();
            d->connectInputTo(2, back, 1);
            // Both objects have their traversal state reset before the chase starts. The chase
            // goes out from input 2, the pin that closes the loop, and has to report the cycle or
            // the two feedback rows would prove nothing.
            d->initCycleCheck()->initTraverse();
            back->initTraverse();
            ASSERT_TRUE(d->chaseFeedbackPin(d, 2)) << c.what;
        }
        EXPECT_EQ(d->pingWithMode(1, v, c.mode), c.answer) << c.what;
        EXPECT_EQ(d->hits, c.hits) << c.what;
        EXPECT_EQ(d->triggered(), c.triggered) << c.what;
        // The value arrives even in the rows where the ping answers false.
        EXPECT_EQ(in->signal(), v) << c.what;
    }
}

TEST_F(Execution, ThePingOnTheSequenceInputLeavesItsValueAlone) {
    FakeKind* d = connected(1);
    // Pin 0 is the sequence input. The ping is accepted, yet v is neither stored there nor is the
    // pin marked as pinged.
    EXPECT_TRUE(d->pingWithMode(0, v, 0));
    EXPECT_EQ(d->sequenceInput()->signal(), nullptr);
    EXPECT_FALSE(d->sequenceInput()->wasPinged());
    // The object has one input, so pin 2 is out of range and raises 301.
    EXPECT_EQ(raisedCode([&] { d->pingWithMode(2, v, 0); }), 301);
}

// A loop pings its body with the same value object every turn. Only an input that holds
// that very value as it came skips the checks; one that converts it, copies it into a
// component or owns another value takes it afresh.
TEST_F(Execution, TheSameValuePingedAgainStillRefreshesWhatTheInputMadeOfIt) {
    enum Held { asItCame, converted, buffered, owned };
    const struct {
        const char* what;
        Held held;
        double seen;
        std::size_t told;
    } cases[] = {
        {"as it came", asItCame, 9, 1},
        {"converted", converted, 9, 1},
        {"buffered", buffered, 9, 1},
        {"owned instead", owned, 9, 2},
    };
    for (const auto& c : cases) {
        FakeKind* d = make<FakeKind>();
        // A buffered input copies what arrives into the component d->level, so that is where the
        // result is checked further down, not on the pin.
        InputTerm* in = c.held == buffered ? d->addDataInputAt("Level", 1) : d->addInput();
        d->connectInputTo(1, source, 1);
        // The long 3 must become a real here, so the input holds a converted value apart from
        // count itself.
        if (c.held == converted) in->requireType(EVAL_REAL);
        auto* count = static_cast<LongInt*>(value(longScalar(3)));
        EXPECT_TRUE(d->pingWithMode(1, count, 0)) << c.what;
        // Puts an unrelated value, 8, in place of count. The second ping must notice that the
        // input no longer holds the pinged object and take it again, giving 9.
        if (c.held == owned) in->newOwnedSignal(realScalar(8));
        // Taken after the first ping and after the owned value is set, so the difference below
        // covers the second ping alone.
        const std::size_t toldBefore = d->updated.size();
        // Changes the number inside the same object, from 3 to 9. The pointer stays equal, so an
        // input that trusted the pointer alone would go on showing a conversion or copy made from
        // 3.
        count->longValue(9);
        // Ends the turn before the next one starts: the object becomes inactive and the input
        // loses its pinged mark, so the checks below can be met by the second ping alone.
        d->deactivate();
        in->invalidate();
        EXPECT_TRUE(d->pingWithMode(1, count, 2)) << c.what;
        EXPECT_TRUE(in->wasPinged()) << c.what;
        EXPECT_EQ(d->propMode(), 2) << c.what;
        EXPECT_EQ((c.held == buffered ? d->level : in->signal())->realValue(), c.seen) << c.what;
        // The added 1 stands for the first ping. An input that adds no notice gives 0 + 1 = 1; the
        // owned row adds one and gives 2.
        EXPECT_EQ(d->updated.size() - toldBefore + 1, c.told) << c.what;
    }
}

// Mode 1 is not lowered by a later ping with mode 0; deactivating puts it back to 0, and until
// then the object stays in the mode it was started with.
TEST_F(Execution, AStartedPropagationKeepsItsModeUntilDeactivated) {
    FakeKind* d = connected(1);
    d->pingWithMode(1, v, 1);
    d->pingWithMode(1, v, 0);
    EXPECT_EQ(d->propMode(), 1);
    d->deactivate();
    EXPECT_EQ(d->propMode(), 0);
}

TEST_F(Execution, DataFlowDisplayAnimatesEachArrival) {
    FakeKind* d = connected(1);
    ChangeLog* log = make<ChangeLog>();
    d->addDependent(log);
    // Sent before the display is switched on, so it must leave no entry in the log.
    d->pingWith(1, v);
    modelSession().dataFlowEnabled = true;
    d->pingWith(1, v);
    d->pingWithMode(0, nullptr, 0);
    // The second number of each entry is the pin, so the arrival on the sequence input, pin 0, is
    // shown too, although its value is null.
    EXPECT_EQ(log->changes, (std::vector<std::pair<int, int>>{{3, 1}, {3, 0}}));
    // Unhooks the log while both objects still exist.
    d->removeDependent(log);
}

TEST_F(Execution, Readiness) {
    FakeKind* triggeredActive = connected(1);
    // An active trigger is enough by itself: input 1 was never pinged here.
    triggeredActive->trigger()->activate();
    EXPECT_TRUE(triggeredActive->isReady());

    FakeKind* active = connected(1);
    active->pingWith(1, v);
    // The input has been pinged, so activity is the one thing that keeps this object from being
    // ready again.
    active->activate();
    EXPECT_FALSE(active->isReady());

    FakeKind* waiting = connected(2);
    // One of two inputs is not enough; the answer turns true with the second ping.
    waiting->pingWith(1, v);
    EXPECT_FALSE(waiting->isReady());
    waiting->pingWith(2, v);
    EXPECT_TRUE(waiting->isReady());

    // Old data upstream still counts: the input is revalidated.
    FakeKind* stale = connected(1);
    // The source is active and its output valid, but no ping is sent. Asking for readiness is what
    // marks the input as pinged, so isReady changes state and is not a plain query.
    source->activate();
    source->outputAt(1)->revalidate();
    EXPECT_TRUE(stale->isReady());
    EXPECT_TRUE(stale->inputAt(1)->wasPinged());
    // With the source inactive again, a new consumer that was never pinged finds nothing to take
    // up and is not ready.
    source->deactivate();
    EXPECT_FALSE(connected(1)->isReady());

    // Without data inputs there is nothing to wait for, and a sequence input that is not connected
    // does not hold the object back.
    FakeKind* unconnectedSequence = kindWithInputs(0);
    EXPECT_TRUE(unconnectedSequence->isReady());
}

TEST_F(Execution, PreRunInThe3xModeWantsEveryDataInputBound) {
    FakeKind* d = kindWithInputs(2);
    d->connectInputTo(1, source, 1);
    // Left unconnected on purpose. The message names pin 2, and the second preRun passes with pin
    // 3 still open, so control inputs are exempt from the check.
    d->addControlInputNamedAt("Reset", 3);
    const Raised r = raised([&] { d->preRun(); });
    EXPECT_EQ(r.code, 300);
    EXPECT_EQ(r.message, "The input terminal \"B\" (pin number 2) is not connected");
    EXPECT_EQ(errorState.errorSource, d);

    d->inputAt(2)->required(false);
    // A code of 0 means nothing was raised. The same open pin is accepted once it is no longer
    // required.
    EXPECT_EQ(raisedCode([&] { d->preRun(); }), 0);
    setCompatMode(COMPAT_50);
    // The open input is still required here, but the compiled mode does not make this check in
    // preRun.
    FakeKind* e = kindWithInputs(1);
    EXPECT_EQ(raisedCode([&] { e->preRun(); }), 0);
}

TEST_F(Execution, PreRunClearsTheOutputsAndWhatInputsMadeOfThem) {
    FakeKind* d = connected(1);
    // v is a real, so an input that wants a 32-bit integer makes a converted alternate, which is
    // kept with v itself. That is what preRun has to drop later.
    d->inputAt(1)->requireType(EVAL_INT32);
    d->pingWith(1, v);
    ASSERT_NE(v->alternates(), nullptr);
    // Makes the output valid first; otherwise finding it invalid after preRun would say nothing.
    source->outputAt(1)->revalidate();
    source->preRun();
    EXPECT_FALSE(source->outputAt(1)->isValid());
    EXPECT_FALSE(d->inputAt(1)->wasPinged());
    EXPECT_EQ(d->inputAt(1)->rawSignal(), nullptr);
    // An absent list and an empty one are both accepted, as either means no conversion is left
    // over.
    EXPECT_TRUE(v->alternates() == nullptr || v->alternates()->size() == 0);
}

TEST_F(Execution, RunningHandsTheReadySuccessorsToTheThread) {
    FakeKind* d = connected(1);
    d->addOutput();
    FakeKind* next = kindWithInputs(1);
    next->connectInputTo(1, d, 1);
    // The output holds its value before the run. Running then makes it valid and hands next to the
    // thread together with the pin that was reached, 1.
    d->outputAt(1)->signal(realScalar(2));
    RecordingThread thread;
    d->pingWith(1, v);
    ASSERT_TRUE(d->isReady());
    EXPECT_EQ(d->executeWith(&thread), ControlCode::Done);
    EXPECT_EQ(d->executed, 1);
    EXPECT_TRUE(d->isActive());
    EXPECT_EQ(d->thread(), &thread);
    using Handed = std::vector<std::pair<NPortDevice*, std::int16_t>>;
    EXPECT_EQ(thread.handed, (Handed{{next, 1}}));
    EXPECT_TRUE(d->outputValidAt(1));
    // Clean-up comes in two steps: postRun lets go of the thread, and contextEntry then clears the
    // active state and the pinged inputs, ready for the next run of the context.
    d->postRun(false);
    EXPECT_EQ(d->thread(), nullptr);
    d->contextEntry();
    EXPECT_FALSE(d->isActive());
    EXPECT_FALSE(d->inputAt(1)->wasPinged());
}

// A class that overrides nothing answers 2 to start, poll and register start alike, so a caller
// that polls has nothing to wait for. Asking it for a value raises 991 instead.
TEST_F(Execution, TheBaseClassFinishesAtOnce) {
    setCompatMode(COMPAT_50);
    NPortDevice* plain = make<NPortDevice>();
    plain->addInput();
    plain->executeFromPCode();
    EXPECT_EQ(plain->executeAsyncStart(), 2);
    EXPECT_EQ(plain->executeAsyncPoll(), 2);
    EXPECT_EQ(plain->executeAsyncStartRegisters(nullptr), 2);
    EXPECT_EQ(raisedCode([&] { plain->startValue(); }), 991);
    EXPECT_EQ(raisedCode([&] { plain->outputValue(1); }), 991);
}

TEST_F(Execution, TheErrorOutputCarriesTheNumberOfTheErrorBeingHandled) {
    FakeKind* d = make<FakeKind>();
    OutputTerm* error = d->addExceptionHandler();
    FakeKind* handler = kindWithInputs(1);
    handler->connectInputTo(1, d, 1);
    // The error pin is propagated inside the handler, while 911 is still the error being handled,
    // because that is where the output gets its number from. The connected input then receives the
    // same value object, not a copy.
    escGuard([&] { d->errorNumber(911); }, [&](int) { d->propagateErrorPin(); });
    EXPECT_EQ(error->signal()->longValue(), 911);
    EXPECT_EQ(handler->inputAt(1)->signal(), error->signal());
}

TEST_F(Execution, TheEnvironmentAndRunRequestsGoThroughTheContext) {
    FakeContext* context = make<FakeContext>();
    FakeKind* d = make<FakeKind>();
    d->context(context);
    runSession().angleUnit = 1;
    // The unit in force was set to 1 just before, so the 2 found afterwards must come from the
    // context.
    d->setEnvironment(runSession());
    EXPECT_EQ(modelSession().environmentContext, context);
    EXPECT_EQ(runSession().angleUnit, 2);
    // Asked before the run state is Run, so it starts nothing. The list below would hold d twice
    // if this request counted.
    d->manualTrigger();
    modelSession().runState = RunState::Run;
    d->manualTrigger();
    EXPECT_EQ(context->started, std::vector<NPortDevice*>{d});
    d->unblockAsync();
    EXPECT_EQ(context->unblocked, std::vector<NPortDevice*>{d});
    // Takes the object out of the context before the fixture clears up.
    d->context(nullptr);
}

}  // namespace
}  // namespace qel
