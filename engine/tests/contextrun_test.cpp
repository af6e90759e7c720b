#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/enginesession.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/tests/codefixtures.h"
#include "engine/tests/graphtesting.h"
#include "engine/tests/loopkinds.h"
#include "model/context.h"
#include "model/runcontrol.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/globalwatch.h"
#include "values/real.h"
#include "values/runsession.h"

namespace qel {
namespace {

// x = x*0.5 + i for i from 0 to 29, x from 0.1, as python3 computes it:
//   x = 0.1
//   for i in range(30): x = x*0.5 + i
//   x.hex()  ->  '0x1.c000000083333p+5'  (56.00000000381842)
constexpr double pythonsX = 0x1.c000000083333p+5;
constexpr int turns = 30;

// Contexts' code as the standard host finds it, with a heartbeat that ticks at every
// slice's end.
class TickingHost : public PCodeEngineHost {
public:
    const std::atomic<std::uint32_t>* heartBeatCounter() override { return &beat; }
    void serviceUserNoTimeCheck() override {
        ++beat;
        if (onTick) onTick();
    }
    void serviceUserWait() override { ADD_FAILURE() << "no thread should wait"; }
    std::atomic<std::uint32_t> beat{0};
    std::function<void()> onTick;
};

class ContextRun : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        engine = PCodeEngine::new_();
        engine->host(&host);
        installExecuteEngine(engine);
        // The program keeps x from one run to the next.
        modelSession().deleteGlobalsAtPrerun = false;
    }
    void TearDown() override {
        installExecuteEngine(nullptr);
        errorState.errorSource = nullptr;
        if (program) program->free();
        engine->free();
        GraphTest::TearDown();
    }

    // The main program: a For Count feeding `x = x*0.5 + i`, x declared in it; nested,
    // the loop lies in the user object Inner.
    void buildLoop(std::int16_t mode, bool debug, bool nested = false) {
        setCompatMode(mode);
        newProgram();
        auto* x = static_cast<Real*>(Real::new_());
        x->name("x");
        program->declareVariableScope(x, NPortDevice::contextScope);
        const auto& all = codefixture::codeFixtures();
        const auto fixture = std::find_if(all.begin(), all.end(), [](const codefixture::CodeFixture& f) {
            return std::strcmp(f.name, "code_forcountformula") == 0;
        });
        const std::vector<NPortDevice*> objects = fixture->build(owned);
        loop = static_cast<LoopKind*>(objects[0]);
        loop->start = 0;
        loop->thru = turns - 1;
        Context* holder = program;
        if (nested) {
            holder = Context::new_();
            holder->name("Inner");
            holder->optMask(userObject);
            program->addDevice(holder);
        }
        for (NPortDevice* d : objects) holder->addDevice(d);
        compile(debug);
    }
    static constexpr std::uint32_t userObject = 0x0300;
    void newProgram() {
        if (program) program->free();
        program = Context::new_();
        program->name("Main");
        processSession().program = program;
    }
    void compile(bool debug) {
        engineSession().debuggingEnabledForCompiler = debug;
        codefixture::DeclaredX scope(program);
        program->compile();
    }
    // What the main window does before a run.
    void prepare() {
        program->preRun();
        engine->initStartupThreadContext(nullptr, program);
    }
    void prepareFrom(double x0) {
        program->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(x0));
        prepare();
    }
    double x() {
        bool notSetYet = false, found = false;
        return program->declaredVariableWithNameNotSetYetFound("x", &notSetYet, &found)->realValue();
    }
    int executeMode(std::int16_t mode) { return program->executeMode(mode); }

    PCodeEngine* engine = nullptr;
    TickingHost host;
    Context* program = nullptr;
    LoopKind* loop = nullptr;
    loopkinds::Bound kinds;
    // The program owns what it holds.
    const GraphMaker owned{[](NPortDevice*) {}};
    std::vector<std::string> log;
};

const std::int16_t compiledModes[] = {COMPAT_4X, COMPAT_50};

std::string label(std::int16_t mode, bool debug = false) {
    return (mode == COMPAT_4X ? "fast" : "ole") + std::string(debug ? " debugging" : "");
}

// Runs the check in each compiled mode, with code without and with debugging
// instructions.
void eachBuild(const std::function<void(std::int16_t, bool, const std::string&)>& check) {
    for (const std::int16_t mode : compiledModes)
        for (const bool debug : {false, true}) check(mode, debug, label(mode, debug));
}

TEST_F(ContextRun, ARunLeavesXAsPythonComputesIt) {
    eachBuild([&](std::int16_t mode, bool debug, const std::string& what) {
        buildLoop(mode, debug);
        prepareFrom(0.1);
        EXPECT_EQ(executeMode(0), 0) << what;
        EXPECT_TRUE(isStopped()) << what;
        EXPECT_EQ(x(), pythonsX) << what;
    });
}

// While someone listens for assignments, every turn's store of x is told, in every
// build (a loop that would store in place goes the way that tells), and the run
// computes what it computes unheard.
TEST_F(ContextRun, EachStoreOfXIsHeardWhileSomeoneListens) {
    static std::vector<double> heard;
    eachBuild([&](std::int16_t mode, bool debug, const std::string& what) {
        buildLoop(mode, debug);
        prepareFrom(0.1);
        heard.clear();
        watchGlobalAssignments(processSession(), [](const char* name, const Container* value) {
            if (std::strcmp(name, "x") == 0) heard.push_back(const_cast<Container*>(value)->realValue());
        });
        EXPECT_EQ(executeMode(0), 0) << what;
        watchGlobalAssignments(processSession(), nullptr);
        EXPECT_EQ(x(), pythonsX) << what;
        ASSERT_EQ(heard.size(), std::size_t(turns)) << what;
        EXPECT_EQ(heard.back(), pythonsX) << what;
        EXPECT_EQ(heard[0], 0.05) << what << ": 0.1*0.5 + 0";
    });
}

// The process's session has a listener (the Watch window of the main program): a run in a
// session of its own, as a call served while the main program is paused runs, tells it
// nothing and computes what it computes; the same program run in the process's session
// is heard at every turn.
TEST_F(ContextRun, ARunInASessionOfItsOwnIsNotHeard) {
    static int heard;
    watchGlobalAssignments(processSession(), [](const char* name, const Container*) {
        if (std::strcmp(name, "x") == 0) ++heard;
    });
    eachBuild([&](std::int16_t mode, bool debug, const std::string& what) {
        buildLoop(mode, debug);
        RunSession own = processSession();
        own.assignmentHearer = nullptr;
        own.program = program;
        prepareFrom(0.1);
        heard = 0;
        EXPECT_EQ(program->executeMode(0, own), 0) << what;
        EXPECT_EQ(x(), pythonsX) << what;
        EXPECT_EQ(heard, 0) << what;
        prepareFrom(0.1);
        heard = 0;
        EXPECT_EQ(executeMode(0), 0) << what;
        EXPECT_EQ(heard, turns) << what;
    });
    watchGlobalAssignments(processSession(), nullptr);
}

// Paused at a tick, the run holds at the next object; continued, it ends where an
// unbroken run ends. (Code without debugging instructions holds at the tick after.)
TEST_F(ContextRun, APauseHoldsAndContinueFinishes) {
    for (const std::int16_t mode : compiledModes) {
        const std::string what = label(mode, true);
        buildLoop(mode, true);
        prepareFrom(0.1);
        bool asked = false;
        host.onTick = [&] {
            if (!std::exchange(asked, true)) engine->pauseProgram();
        };
        EXPECT_EQ(executeMode(0), 0) << what;
        EXPECT_TRUE(isPaused()) << what;
        EXPECT_NE(engine->pendingDevice(), nullptr) << what;
        EXPECT_NE(x(), pythonsX) << what;
        EXPECT_EQ(executeMode(1), 0) << what;
        EXPECT_TRUE(isStopped()) << what;
        EXPECT_EQ(x(), pythonsX) << what;
        host.onTick = nullptr;
    }
}

// Stop during the run ends it quietly, stopped, and the request does not outlive it:
// the next run goes to its end.
TEST_F(ContextRun, StopEndsTheRunAndTheNextRunIsWhole) {
    eachBuild([&](std::int16_t mode, bool debug, const std::string& what) {
        buildLoop(mode, debug);
        prepareFrom(0.1);
        host.onTick = [] { setStopState(); };
        EXPECT_EQ(executeMode(0), 0) << what;
        EXPECT_TRUE(isStopped()) << what;
        EXPECT_NE(x(), pythonsX) << what;
        EXPECT_EQ(engine->pendingDevice(), nullptr) << what;
        EXPECT_EQ(errorState.errorSource, nullptr) << what;
        host.onTick = nullptr;
        prepareFrom(0.1);
        EXPECT_EQ(executeMode(0), 0) << what;
        EXPECT_EQ(x(), pythonsX) << what;
    });
}

// Stepping from the stopped program through a user object: step holds at every object,
// inside it too; step over stays in the frame it starts in; step out runs until the
// user object returns, here to the end of the program.
TEST_F(ContextRun, StepsGoIntoOverAndOutOfAUserObject) {
    const struct {
        std::vector<std::int16_t> steps;
        std::vector<std::string> seen;
    } cases[] = {
        {{2, 2, 2, 4, 3}, {"paused Inner", "paused For Count", "paused Formula", "paused For Count", "stopped -"}},
        {{2, 4}, {"paused Inner", "stopped -"}},
    };
    for (const std::int16_t mode : compiledModes)
        for (const auto& c : cases) {
            const std::string what = label(mode) + ", " + std::to_string(c.steps.size()) + " steps";
            buildLoop(mode, true, true);
            prepareFrom(0.1);
            std::vector<std::string> seen;
            for (const std::int16_t how : c.steps) {
                EXPECT_EQ(executeMode(how), 0) << what;
                NPortDevice* next = engine->pendingDevice();
                seen.push_back(std::string(isPaused()    ? "paused "
                                           : isStopped() ? "stopped "
                                                         : "? ") +
                               (next ? next->name() : "-"));
            }
            EXPECT_EQ(seen, c.seen) << what;
            EXPECT_EQ(x(), pythonsX) << what;
        }
}

// An error in an object inside a user object leaves the error state and names the
// object; the next run clears its highlight and its callers'.
TEST_F(ContextRun, AnErrorNamesItsObjectAndTheNextRunClearsItsCallers) {
    setCompatMode(COMPAT_50);
    newProgram();
    Context* inner = Context::new_();
    inner->name("Inner");
    inner->optMask(userObject);
    GraphKind* fails = owned("Fails", 0, 0);
    fails->onExecute = [fails] { fails->errorNumber(911); };
    inner->addDevice(fails);
    program->addDevice(inner);
    compile(false);
    prepare();
    int raised = 0;
    escGuard([&] { (void)executeMode(0); }, [&](int code) { raised = code; });
    EXPECT_EQ(raised, 911);
    EXPECT_TRUE(errorOccurred());
    ASSERT_EQ(errorState.errorSource, fails);
    errClear();
    // As the error report marks them.
    for (NPortDevice* d : {static_cast<NPortDevice*>(fails), static_cast<NPortDevice*>(inner)})
        d->setErrorHighlight(true);
    fails->onExecute = nullptr;
    prepare();
    EXPECT_EQ(executeMode(0), 0);
    EXPECT_TRUE(isStopped());
    EXPECT_EQ(errorState.errorSource, nullptr);
    EXPECT_FALSE(fails->haveErrorHighlight());
    EXPECT_FALSE(inner->haveErrorHighlight());
}

// Run by hand, an object runs with what feeds it and nothing else; the context is left
// uncompiled for the next full run.
TEST_F(ContextRun, OneObjectRunsWithWhatFeedsIt) {
    setCompatMode(COMPAT_50);
    newProgram();
    GraphKind* a = owned("A", 0, 1);
    GraphKind* b = owned("B", 1, 0);
    GraphKind* c = owned("C", 0, 0);
    b->connectInputTo(1, a, 1);
    for (GraphKind* d : {a, b, c}) {
        program->addDevice(d);
        d->log = &log;
    }
    program->run(b);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B 1"}));
    EXPECT_TRUE(isStopped());
    EXPECT_FALSE(program->soloRun());
    EXPECT_FALSE(program->compiled());
    EXPECT_EQ(b->propMode(), 0);

    log.clear();
    a->onExecute = [a] { a->errorNumber(911); };
    int raised = 0;
    escGuard([&] { program->run(b); }, [&](int code) { raised = code; });
    EXPECT_EQ(raised, 911);
    EXPECT_TRUE(errorOccurred());
    EXPECT_EQ(errorState.errorSource, a);
    EXPECT_EQ(b->propMode(), 0);
    errClear();
    errorState.errorSource = nullptr;
}

}  // namespace
}  // namespace qel
