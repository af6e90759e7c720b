#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/executeengine.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/tascor.h"
#include "engine/task.h"
#include "kinds/callfunc.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/tests/popupstub.h"
#include "model/editorlinks.h"
#include "model/inputterm.h"
#include "model/locuflib.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/runsession.h"

namespace qel {

// A pop-up panel that counts the pictures printed of it.
class CountingPanel : public Object, public PopupStub {
    QEL_CLASS(CountingPanel, Object)
public:
    void printObject() override { ++printed; }
    static inline int printed = 0;
};

QEL_DEFINE_CLASS(CountingPanel, nullptr);

namespace {

using Log = std::vector<std::string>;

// A For Count of 3 calls Half (A*0.5 + 1) through one Call Function object and a
// function of no threads and no outputs through another, whose sequence output fires
// a probe.
constexpr const char* program = "callobject.qel";

class CallObject : public KindRunTest {};

TEST_P(CallObject, CallsTheFunctionWithTheValuesOfItsInputs) {
    RootContext* p = load(program);
    ASSERT_NE(p, nullptr);
    const Log expected{"-> stop", "After", "After", "After", "Called 1", "Called 1.5", "Called 2"};
    EXPECT_EQ(sortedRun(p), expected);
    // A second run calls the function afresh.
    EXPECT_EQ(sortedRun(p), expected);
}

// The object keeps the function it found and is listed among the function's callers
// (where Find looks); renaming or deleting the function unbinds it, so that the next run
// looks the name up again rather than reaching a function that is gone.
TEST_P(CallObject, KeepsItsFunctionUntilTheFunctionIsRenamedOrDeleted) {
    RootContext* p = load(program);
    ASSERT_NE(p, nullptr);
    auto* call = dynamic_cast<Call*>(deviceNamed(p, "Call Half"));
    auto* half = dynamic_cast<UserFunc*>(p->localFunctionNamed("Half"));
    ASSERT_TRUE(call && half);
    const Log expected = sortedRun(p);
    ASSERT_EQ(call->symFunc(), half);
    EXPECT_TRUE(half->callers() && half->callers()->contains(call));

    half->name("Halved");
    EXPECT_EQ(call->symFunc(), nullptr);
    EXPECT_EQ(run(p).back(), "-> error 517");
    call->function("Halved");
    EXPECT_EQ(sortedRun(p), expected);
    EXPECT_EQ(call->symFunc(), half);

    {
        // As the editor deletes a function of the program it shows.
        RunSession shown;
        shown.program = p;
        RunSessionScope scope(shown);
        p->removeUF(half);
        p->deleteLocalUF(half);
    }
    EXPECT_EQ(call->symFunc(), nullptr);
    EXPECT_EQ(run(p).back(), "-> error 517");

    // The 5.0 mode's look-up finds the program's own name and says it is no user function.
    call->function("Main");
    EXPECT_EQ(run(p).back(), GetParam() == COMPAT_50 ? "-> error 440" : "-> error 517");
}

INSTANTIATE_TEST_SUITE_P(Modes, CallObject, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

// The engine of the mode as the editor drives it: breakpoints on, each running
// operation returning where the run holds.
class CallObjectDebugging : public KindTest, public ::testing::WithParamInterface<CompatMode> {
protected:
    void SetUp() override {
        KindTest::SetUp();
        setCompatMode(GetParam());
        main = load(program);
        ASSERT_NE(main, nullptr);
        body = static_cast<UserFunc*>(main->localFunctions()->at(0))->deviceAt(0);
        if (GetParam() == COMPAT_3X) {
            auto* tascor = Tascor::new_();
            tascor->host(PCodeEngineHost::standard());
            engine.reset(tascor);
        } else {
            engine.reset(PCodeEngine::new_());
        }
        installExecuteEngine(engine.get());
        if (GetParam() != COMPAT_3X) main->inferFromTheLeaves();
        main->compile();
        main->preRun();
        errorState.errorSource = nullptr;
        if (GetParam() != COMPAT_3X) return engine->initStartupThreadContext(nullptr, main);
        task->addDevice(main);
        main->trigger();
        static_cast<Tascor*>(engine.get())->addTask(task.get());
    }
    void TearDown() override {
        if (engine) engine->flush();
        installExecuteEngine(nullptr);
        KindTest::TearDown();
    }
    // What a running operation answers when a breakpoint holds the run: the p-code
    // engine answers every hold as a pause.
    RunState held() const { return GetParam() == COMPAT_3X ? RunState::Break : RunState::Pause; }
    // The objects from where the run holds out through the callers.
    Log callStack() {
        Log names;
        for (NPortDevice* d = engine->pendingDevice(); d; d = d->callingDevice()) names.emplace_back(d->name());
        return names;
    }

    RootContext* main = nullptr;
    NPortDevice* body = nullptr;
    Owned<ExecuteEngine> engine;
    Owned<Task> task{Task::new_()};
};

TEST_P(CallObjectDebugging, ABreakpointInsideTheCalledFunctionHoldsTheRunThere) {
    body->breakpoint(true);
    const Log stack{"Body", "Half", "Call Half", "Main"};
    EXPECT_EQ(engine->continueTasks(runSession()), held());
    EXPECT_EQ(callStack(), stack);
    EXPECT_TRUE(script.log.empty());
    // Continue runs the call to its end and holds at the next count's call.
    EXPECT_EQ(engine->continueTasks(runSession()), held());
    EXPECT_EQ(callStack(), stack);
    EXPECT_EQ(script.log, (Log{"Called 1", "After"}));
    body->breakpoint(false);
    EXPECT_EQ(engine->continueTasks(runSession()), RunState::Stop);
    EXPECT_EQ(script.log.size(), 6u);
}

TEST_P(CallObjectDebugging, StepWalksIntoTheFunctionAndBackOutToTheCaller) {
    NPortDevice* call = main->deviceAt(1);
    call->breakpoint(true);
    EXPECT_EQ(engine->continueTasks(runSession()), held());
    EXPECT_EQ(callStack(), (Log{"Call Half", "Main"}));
    // Into the function and on to the objects after the call. The 3.x engine shows
    // the caller again when the results come back, and the call of a function that
    // only takes its input twice: as it enters it and as it returns.
    const Log walkedIn3x{"Body", "Call Half", "Call Nothing", "Call Nothing", "Called", "After"};
    const Log walkedCompiled{"Body", "Called", "Call Nothing", "After", "For Count", "Call Half"};
    Log walked;
    for (std::size_t i = 0; i < walkedIn3x.size(); ++i) {
        (void)engine->stepTasks(runSession());
        const Log now = callStack();
        walked.push_back(now.empty() ? "-" : now.front());
    }
    EXPECT_EQ(walked, GetParam() == COMPAT_3X ? walkedIn3x : walkedCompiled);
    EXPECT_EQ(script.log, GetParam() == COMPAT_3X ? Log{"Called 1"} : (Log{"Called 1", "After"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, CallObjectDebugging, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

class CallObjectPins : public KindTest {};
// The data pins' names, inputs then "|" then outputs.
std::string dataPins(NPortDevice* d) {
    std::string text;
    for (std::int16_t n = 1; n <= d->numInputs(); ++n)
        if (d->inputAt(n)->isDataPin()) text += std::string(d->inputAt(n)->name()) + " ";
    text += "|";
    for (std::int16_t n = 1; n <= d->numOutputs(); ++n)
        if (d->outputAt(n)->isDataPin()) text += std::string(" ") + d->outputAt(n)->name();
    return text;
}

// The pins follow the function named: strays go, missing ones come, a pin that keeps its
// name keeps its line and takes the parameter's constraints; an unknown name changes none.
TEST_F(CallObjectPins, FollowTheCalledFunction) {
    RootContext* p = load(program);
    ASSERT_NE(p, nullptr);
    auto* call = dynamic_cast<Call*>(deviceNamed(p, "Call Half"));
    ASSERT_NE(call, nullptr);
    ASSERT_TRUE(call->inputNamed("A")->hasConnection());
    call->addDataInputAt("Stray", 1);
    call->addDataOutputAt("Y", 2);
    ASSERT_EQ(dataPins(call), "Stray A | X Y");

    call->configurePinout();
    EXPECT_EQ(dataPins(call), "A | X");
    EXPECT_TRUE(call->inputNamed("A")->hasConnection()) << "the pin kept its line";
    EXPECT_TRUE(call->isModified());

    call->function("Nothing");
    call->configurePinout();
    EXPECT_EQ(dataPins(call), "A |") << "Nothing has no outputs";

    call->function("NoSuchFunction");
    call->configurePinout();
    EXPECT_EQ(dataPins(call), "A |");
}

// The Print input, offered last: the named user function prints its panel (through a
// pop-up made for the picture, as it is not on screen); a name nothing has is 517.
TEST_F(CallObjectPins, ThePrintInputPrintsTheNamedFunctionsPanel) {
    RootContext* p = load(program);
    ASSERT_NE(p, nullptr);
    auto* call = dynamic_cast<Call*>(deviceNamed(p, "Call Half"));
    ASSERT_NE(call, nullptr);
    Owned<StrArray> names(call->controlInputNames());
    ASSERT_GT(names->size(), 0);
    EXPECT_STREQ(names->strAt(names->size() - 1), "Print");
    const InputTerm* print = call->addControlInputNamedAt("Print", static_cast<std::int16_t>(call->numInputs() + 1));
    ASSERT_NE(print, nullptr);
    editorLinks().makePopupPanel = [](Context*) -> Object* { return CountingPanel::new_(); };
    CountingPanel::printed = 0;
    call->perform(print->message());
    EXPECT_EQ(CountingPanel::printed, 1);
    call->function("NoSuchFunction");
    EXPECT_EQ(raisedCode([&] { call->perform(print->message()); }), 517);
    EXPECT_EQ(CountingPanel::printed, 1);
    editorLinks().makePopupPanel = nullptr;
    errClear();
}

}  // namespace
}  // namespace qel
