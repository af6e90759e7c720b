#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/context.h"
#include "model/runcontrol.h"
#include "model/tests/modeltesting.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/hal.h"
#include "values/real.h"
#include "values/runsession.h"

namespace qel {
namespace {

// An engine that logs the operations it is asked for and answers, or raises, what the
// test says.
class ScriptedEngine : public RunEngine {
public:
    RunState continueTasks(RunSession& session) override { return answer("continue", session); }
    RunState stepTasks(RunSession& session) override { return answer("step", session); }
    RunState stepOutTasks(RunSession& session) override { return answer("step out", session); }
    RunState stepOverTasks(RunSession& session) override { return answer("step over", session); }
    void pauseProgram() override {}
    void stopProgram() override { asked.push_back("stop request"); }
    bool isRunning() const override { return running; }
    RunState stopTasks() override { return RunState::Stop; }
    void flush() override {}
    NPortDevice* pendingDevice() const override { return nullptr; }
    void unblockDevice(NPortDevice* device) override { asked.push_back(std::string("unblock ") + device->name()); }
    void initStartupThreadContext(Object*, NPortDevice*) override {}
    void initChildEngineStartupThreadContextInputsOutputs(Object*, NPortDevice*, ParmList*, ParmList*) override {}
    void forgetLastError() override { asked.push_back("forget last error"); }
    void runChildCall(UserFunc*, bool, QDC* const*, QDC**) override {}

    std::vector<std::string> asked;
    bool running = false;
    std::int16_t answers = 0;
    int raises = 0;  // an escape code or error number raised instead of answering
    NPortDevice* failing = nullptr;
    RunSession* handed = nullptr;

private:
    RunState answer(const char* operation, RunSession& session) {
        asked.push_back(operation);
        handed = &session;
        if (raises >= 950) escRaise(raises);
        if (raises) failing->errorNumber(raises);
        return static_cast<RunState>(answers);
    }
};

class ContextRun : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        program = make<Context>();
        processSession().program = program;
        installExecuteEngine(&engine);
        auto* v = static_cast<Real*>(Real::new_());
        v->name("v");
        program->declareVariableScope(v, NPortDevice::contextScope);
    }
    void TearDown() override {
        installExecuteEngine(nullptr);
        ModelTest::TearDown();
    }
    bool variableSet() {
        bool notSetYet = false, found = false;
        return program->declaredVariableWithNameNotSetYetFound("v", &notSetYet, &found) != nullptr;
    }

    Context* program = nullptr;
    ScriptedEngine engine;
};

// An object released at any depth reaches the engine through the main program, which
// has no context to ask.
TEST_F(ContextRun, ReleasingAnObjectAsksTheEngine) {
    FakeKind* top = make<FakeKind>();
    top->name("Top");
    top->context(program);
    Context* inner = make<Context>();
    inner->context(program);
    FakeKind* deep = make<FakeKind>();
    deep->name("Deep");
    deep->context(inner);
    top->unblockAsync();
    deep->unblockAsync();
    EXPECT_EQ(engine.asked, (std::vector<std::string>{"unblock Top", "unblock Deep"}));
}

const char* const operationOf[] = {"continue", "continue", "step", "step out", "step over"};

TEST_F(ContextRun, EachModeAsksItsOperationAndShowsTheAnswer) {
    const struct {
        std::int16_t answer;
        bool (*shown)();
    } answers[] = {{0, isStopped}, {1, isRunning}, {2, isPaused}, {3, breakpointHit}, {9, errorOccurred}};
    for (std::int16_t mode = 0; mode <= 4; ++mode)
        for (const auto& a : answers) {
            const std::string what = "mode " + std::to_string(mode) + " answer " + std::to_string(a.answer);
            modelSession().runState = RunState::Stop;
            engine.asked.clear();
            engine.answers = a.answer;
            EXPECT_EQ(program->executeMode(mode), 0) << what;
            EXPECT_TRUE(a.shown()) << what;
            std::vector<std::string> asked{operationOf[mode]};
            if (mode == 0) asked.insert(asked.begin(), "forget last error");
            EXPECT_EQ(engine.asked, asked) << what;
        }
}

// The engine runs in the session given, not in the one in force when the run began.
TEST_F(ContextRun, TheEngineIsHandedTheRunsSession) {
    RunSession own;
    own.program = program;
    for (std::int16_t mode = 0; mode <= 4; ++mode) {
        modelSession().runState = RunState::Stop;
        engine.handed = nullptr;
        EXPECT_EQ(program->executeMode(mode, own), 0) << mode;
        EXPECT_EQ(engine.handed, &own) << mode;
    }
    EXPECT_EQ(program->executeMode(1), 0);
    EXPECT_EQ(engine.handed, &processSession());
}

// A pause ends the call normally; the aborted and exit codes come back as values; an
// error is raised again with its source; an answer that is no state is an internal
// fault. Whatever ends the run, the state shown says how.
TEST_F(ContextRun, EscapesEndInTheirStatesAndOnlyErrorsAreRaisedAgain) {
    FakeKind* failing = make<FakeKind>();
    failing->context(program);
    const struct {
        int raises;
        std::int16_t answers;
        bool (*shown)();
        int answered;  // what executeMode answers
        int raised;    // what it raises; 0 when nothing
    } cases[] = {
        {950, 0, isPaused, 0, 0},        {951, 0, isStopped, 951, 0},   {952, 0, errorOccurred, 952, 0},
        {911, 0, errorOccurred, 0, 911}, {0, 7, errorOccurred, 0, 999},
    };
    for (const auto& c : cases) {
        const std::string what = "raises " + std::to_string(c.raises) + " answers " + std::to_string(c.answers);
        modelSession().runState = RunState::Stop;
        errorState.errorSource = nullptr;
        engine.raises = c.raises;
        engine.answers = c.answers;
        engine.failing = failing;
        int answered = -1, raised = 0;
        escGuard([&] { answered = program->executeMode(1); }, [&](int code) { raised = code; });
        EXPECT_EQ(raised, c.raised) << what;
        if (!c.raised) {
            EXPECT_EQ(answered, c.answered) << what;
        }
        if (c.raised == 911) {
            EXPECT_EQ(errorState.errorSource, failing) << what;
        }
        EXPECT_TRUE(c.shown()) << what;
        errClear();
    }
    errorState.errorSource = nullptr;
    failing->context(nullptr);
}

// A compiled entry whose code runs no object inside may find the inside as the last
// such entry left it; anything since that may have touched the inside makes the next
// entry reset it again, as does code that runs the objects, and every entry of the 3.x
// mode.
TEST_F(ContextRun, ACompiledEntryResetsTheInsideAfterAnythingThatMayHaveTouchedIt) {
    setCompatMode(COMPAT_4X);
    Context* function = make<Context>();
    FakeKind* inside = make<FakeKind>();
    function->addDevice(inside);
    const auto end = [&] {
        function->terminate();
        function->deactivate();
    };
    const struct {
        const char* what;
        std::int16_t mode;
        bool codeRunsObjects;
        void (*touch)(Context*);
    } cases[] = {
        {"pre-run", COMPAT_4X, false, [](Context* c) { c->preRun(); }},
        {"post-run", COMPAT_4X, false, [](Context* c) { c->postRun(false); }},
        {"abort", COMPAT_4X, false, [](Context* c) { c->abort(); }},
        {"abort without report", COMPAT_4X, false, [](Context* c) { c->nrAbort(); }},
        {"an entry of another kind", COMPAT_4X, false, [](Context* c) { c->activate(); }},
        {"code left part-way", COMPAT_4X, false, [](Context* c) { c->insideTouched(); }},
        {"code that runs objects", COMPAT_4X, true, [](Context*) {}},
        {"the 3.x mode", COMPAT_3X, false, [](Context*) {}},
    };
    for (const auto& c : cases) {
        setCompatMode(COMPAT_4X);
        function->activateForCode(false);
        end();
        c.touch(function);
        setCompatMode(c.mode);
        inside->trigger();
        function->activateForCode(c.codeRunsObjects);
        EXPECT_FALSE(inside->triggered()) << c.what;
        EXPECT_TRUE(function->isExecuting()) << c.what;
        EXPECT_TRUE(function->isActive()) << c.what;
        end();
    }
    function->removeDevice(inside);
}

// Globals go before a run, and before a step only from the stopped state.
TEST_F(ContextRun, GlobalsAreDeletedBeforeARunAndBeforeAStepFromStopped) {
    const struct {
        std::int16_t mode;
        RunState from;
        bool deleteGlobals;
        bool deleted;
    } cases[] = {
        {0, RunState::Stop, true, true},   {0, RunState::Stop, false, false}, {1, RunState::Pause, true, false},
        {2, RunState::Stop, true, true},   {3, RunState::Pause, true, false}, {4, RunState::Break, true, false},
        {4, RunState::Stop, false, false},
    };
    for (const auto& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " from " +
                                 std::to_string(static_cast<int>(c.from)) + (c.deleteGlobals ? " deleting" : "");
        program->setDeclaredVariableValue("v", static_cast<Real*>(Real::new_())->realValue(1));
        modelSession().runState = c.from;
        modelSession().deleteGlobalsAtPrerun = c.deleteGlobals;
        Hal::atGlobalSymbolPutValue("loose", nullptr);
        engine.answers = 2;
        EXPECT_EQ(program->executeMode(c.mode), 0) << what;
        EXPECT_EQ(Hal::offsetOfGlobalName("loose") < 0, c.deleted) << what;
        EXPECT_EQ(variableSet(), !c.deleted) << what;
    }
}

// An error highlight set on the failing object and its callers goes when the next run
// starts, and the source is forgotten; also when the error dialog forgot the source
// already (it does once the error is shown).
TEST_F(ContextRun, ARunClearsTheErrorSourceAlongItsCallers) {
    Context* inner = make<Context>();
    program->addDevice(inner);
    FakeKind* failing = make<FakeKind>();
    inner->addDevice(failing);
    for (const bool sourceKept : {true, false}) {
        for (NPortDevice* d : {static_cast<NPortDevice*>(failing), static_cast<NPortDevice*>(inner)})
            d->setErrorHighlight(true);
        errorState.errorSource = sourceKept ? failing : nullptr;
        EXPECT_EQ(program->executeMode(0), 0);
        EXPECT_EQ(errorState.errorSource, nullptr);
        EXPECT_FALSE(failing->haveErrorHighlight()) << sourceKept;
        EXPECT_FALSE(inner->haveErrorHighlight()) << sourceKept;
    }
    inner->removeDevice(failing);
    program->removeDevice(inner);
}

// The Stop object's request reaches the engine while it runs; the run then ends
// stopped. With nothing running the state is stopped at once.
TEST_F(ContextRun, AnObjectsStopReachesTheRunningEngine) {
    FakeKind* stop = make<FakeKind>();
    modelSession().runState = RunState::Run;
    engine.running = true;
    stop->stopProgram();
    EXPECT_EQ(engine.asked, std::vector<std::string>{"stop request"});
    EXPECT_TRUE(isRunning());
    engine.running = false;
    stop->stopProgram();
    EXPECT_TRUE(isStopped());
}

TEST_F(ContextRun, WithoutAnEngineARunIsAnInternalFault) {
    installExecuteEngine(nullptr);
    int raised = 0;
    escGuard([&] { (void)program->executeMode(0); }, [&](int code) { raised = code; });
    EXPECT_EQ(raised, 999);
    EXPECT_TRUE(isStopped());
}

}  // namespace
}  // namespace qel
