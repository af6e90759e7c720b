#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "engine/coderefs.h"
#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/runcode.h"
#include "engine/tascor.h"
#include "engine/tests/codefixtures.h"
#include "engine/tests/graphtesting.h"
#include "engine/tests/loopkinds.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/inbuffer.h"
#include "model/ipfiler.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/runsession.h"

namespace qel {


// Logs whom a released function wakes.
class WakeLog : public PCodeEngine {
    QEL_CLASS(WakeLog, PCodeEngine)
public:
    void unblockDevice(NPortDevice* device) override { woken.emplace_back(device->name()); }
    std::vector<std::string> woken;
};

QEL_DEFINE_CLASS(WakeLog, nullptr);

namespace {

// Every slice ends at the next instruction when asked to, so parallel callers meet.
class QuietHost : public PCodeEngineHost {
public:
    const std::atomic<std::uint32_t>* heartBeatCounter() override { return &beat; }
    void serviceUserWait() override { ADD_FAILURE() << "every thread blocked"; }
    void threadSwitched(std::int32_t, std::int32_t) override { ++switches; }
    std::atomic<std::uint32_t> beat{0};
    int switches = 0;
};

const std::int16_t everyMode[] = {COMPAT_3X, COMPAT_4X, COMPAT_50};

std::string modeName(std::int16_t mode) {
    return mode == COMPAT_3X ? "compat" : mode == COMPAT_4X ? "fast" : "ole";
}

class UserFuncCall : public GraphTest {
protected:
    void TearDown() override {
        installExecuteEngine(nullptr);
        errorState.errorSource = nullptr;
        if (program) program->free();
        if (engine) engine->free();
        processSession().program = nullptr;
        GraphTest::TearDown();
    }

    void newProgram(std::int16_t mode) {
        setCompatMode(mode);
        if (program) program->free();
        if (engine) engine->free();
        program = RootContext::new_();
        program->name("Main");
        processSession().program = program;
        if (isCompilerEnabled()) {
            auto* compiled = PCodeEngine::new_();
            compiled->host(&host);
            engine = compiled;
        } else {
            engine = Tascor::new_()->host(&host);
        }
        installExecuteEngine(engine);
        log.clear();
    }

    // A function of one Real input A and one output X computing the formula over A.
    UserFunc* function(const char* name, const char* formula) {
        UserFunc* f = functionAround(name, formulaIn(nullptr, formula, 1));
        f->inputAt(1)->requireType(EVAL_REAL);
        return f;
    }
    // The body takes A and gives X.
    UserFunc* functionAround(const char* name, NPortDevice* body) {
        UserFunc* f = UserFunc::new_();
        f->name(name);
        f->addInput()->name("A");
        f->addOutput()->name("X");
        program->addLocalUF(f);
        f->addDevice(body);
        body->connectInputTo(1, f->inputBufferAt(1), 1);
        f->outputBufferAt(1)->connectInputTo(1, body, 1);
        return f;
    }
    // A formula; the holder, when given, takes it.
    FormulaObject* formulaIn(Context* holder, const char* formula, int inputs) {
        auto* f = owned.operator()<FormulaObject>("Formula", inputs, 1);
        f->text = formula;
        f->ownsCompiledTree = true;
        if (holder) holder->addDevice(f);
        return f;
    }
    // The main program: the formula's result reaches an object that logs it.
    FormulaObject* mainFormula(const char* formula, const char* logger = "E") {
        FormulaObject* f = formulaIn(program, formula, 0);
        loggerOf(f, logger);
        return f;
    }
    // The main program: a For Count loop (its kinds bound by the caller) feeds the
    // formula's input i, 1 to thru, and each turn's result reaches E, which logs it; E.
    GraphKind* formulaInLoop(const char* formula, double thru) {
        auto* loop = owned.operator()<loopkinds::ForCount>("For Count", 0, 1, optIterator);
        loop->thru = thru;
        program->addDevice(loop);
        FormulaObject* call = formulaIn(program, formula, 0);
        call->addInput()->name("i");
        call->connectInputTo(1, loop, 1);
        return loggerOf(call, "E");
    }
    // An object of the main program that logs the formula's result.
    GraphKind* loggerOf(FormulaObject* formula, const char* logger) {
        GraphKind* e = owned(logger, 1, 0);
        e->log = &log;
        program->addDevice(e);
        e->connectInputTo(1, formula, 1);
        return e;
    }
    // Compiles and runs the program as the main window does, in the session given and,
    // when one is given, with the caller's error source in force as the run starts; the
    // error number, 0 when none.
    int run(RunSession& session = processSession(), Object* callersSource = nullptr) {
        int raised = 0;
        escGuard(
            [&] {
                program->compile();
                program->preRun();
                engine->initStartupThreadContext(nullptr, program);
                if (callersSource) errorState.errorSource = callersSource;
                (void)program->executeMode(0, session);
            },
            [&](int code) {
                raised = code;
                message = errorState.errorMessageBuffer;
            });
        errClear();
        return raised;
    }

    RootContext* program = nullptr;
    ExecuteEngine* engine = nullptr;
    QuietHost host;
    std::vector<std::string> log;
    std::string message;  // of the error run() met
    // The program owns what it holds.
    const GraphMaker owned{[](NPortDevice*) {}};
};

TEST_F(UserFuncCall, NestedCallsGiveOneValueInEveryMode) {
    for (const std::int16_t mode : everyMode) {
        newProgram(mode);
        function("Inner", "A*2");
        function("Outer", "A + 10");
        mainFormula("Outer(Inner(3) + 1)");
        EXPECT_EQ(run(), 0) << modeName(mode) << message;
        EXPECT_EQ(log, std::vector<std::string>{"E 17"}) << modeName(mode);
        // A second run calls the functions again.
        log.clear();
        EXPECT_EQ(run(), 0) << modeName(mode);
        EXPECT_EQ(log, std::vector<std::string>{"E 17"}) << modeName(mode);
    }
}

TEST_F(UserFuncCall, CallsThatCannotRunRaiseTheirErrors) {
    const struct {
        const char* formula;
        int code;
    } cases[] = {
        {"Twice(1, 2)", 640},
        // The function's own formula calls it again: refused, in every mode.
        {"Self(1)", 313},
        {"Nothing(1)", 602},
    };
    for (const std::int16_t mode : everyMode)
        for (const auto& c : cases) {
            newProgram(mode);
            function("Twice", "A*2");
            function("Self", "Self(A) + 1");
            mainFormula(c.formula);
            EXPECT_EQ(run(), c.code) << modeName(mode) << " " << c.formula;
            EXPECT_TRUE(log.empty()) << modeName(mode) << " " << c.formula;
        }
}

// Each turn of a loop calls the function afresh, the same call site on the same
// registers, which by the later turns take results in place: no turn sees an earlier
// turn's value, and a turn whose call leaves the output unreached gets none from it.
TEST_F(UserFuncCall, EveryTurnOfALoopGetsItsOwnCallsValue) {
    const loopkinds::Bound bound;
    for (const std::int16_t mode : everyMode) {
        newProgram(mode);
        GraphKind* body = owned("Body", 1, 1);
        body->conditional = true;
        body->fires = [body](std::uint8_t* fired) { fired[0] = body->inputAt(1)->signal()->realValue() != 5; };
        functionAround("Some", body);
        formulaInLoop("Some(i)*10", 6);
        EXPECT_EQ(run(), 0) << modeName(mode) << message;
        EXPECT_EQ(log, (std::vector<std::string>{"E 20", "E 30", "E 40", "E 50", "E 0", "E 70"})) << modeName(mode);
    }
}

// A call takes the function its name names when it is made: functions renamed between
// two runs, or by an object between two turns of a loop, are seen by the next call,
// however many turns called the old one.
TEST_F(UserFuncCall, ACallFollowsARenameBetweenOrDuringRuns) {
    const loopkinds::Bound bound;
    for (const bool during : {false, true})
        for (const std::int16_t mode : {COMPAT_4X, COMPAT_50}) {
            const std::string what = modeName(mode) + (during ? " during a run" : " between runs");
            newProgram(mode);
            UserFunc* twice = function("Twice", "A*2");
            UserFunc* thrice = function("Thrice", "A*3");
            const auto swap = [&] {
                twice->name("Old");
                thrice->name("Twice");
            };
            GraphKind* e = formulaInLoop("Twice(i)", 4);
            int turns = 0;
            if (during)
                e->onExecute = [&] {
                    if (++turns == 2) swap();
                };
            ASSERT_EQ(run(), 0) << what << message;
            if (!during) {
                EXPECT_EQ(log, (std::vector<std::string>{"E 2", "E 4", "E 6", "E 8"})) << what;
                log.clear();
                swap();
                ASSERT_EQ(run(), 0) << what << message;
                EXPECT_EQ(log, (std::vector<std::string>{"E 3", "E 6", "E 9", "E 12"})) << what;
            } else {
                EXPECT_EQ(log, (std::vector<std::string>{"E 2", "E 4", "E 9", "E 12"})) << what;
            }
        }
}

// Two parallel callers of one function: the second waits until the first has left it,
// and both get their values.
TEST_F(UserFuncCall, ParallelFormulaCallersTakeTurns) {
    for (const std::int16_t mode : {COMPAT_4X, COMPAT_50}) {
        newProgram(mode);
        static_cast<PCodeEngine*>(engine)->stepsPerSlice(1);
        GraphKind* body = owned("Body", 1, 1);
        UserFunc* slow = functionAround("Slow", body);
        std::int32_t mostHolding = 0;
        body->onExecute = [&] { mostHolding = std::max(mostHolding, slow->lockCount()); };
        mainFormula("Slow(1)", "E1");
        mainFormula("Slow(10)", "E2");
        EXPECT_EQ(run(), 0) << modeName(mode);
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, (std::vector<std::string>{"E1 2", "E2 11"})) << modeName(mode);
        EXPECT_EQ(mostHolding, 2) << modeName(mode);
        EXPECT_EQ(slow->lockCount(), 0) << modeName(mode);
        EXPECT_FALSE(slow->isExecuting()) << modeName(mode);
    }
}

// An error inside a called function leaves it free for the next caller.
TEST_F(UserFuncCall, AnErrorInsideReleasesTheFunction) {
    for (const std::int16_t mode : everyMode) {
        newProgram(mode);
        GraphKind* body = owned("Body", 1, 1);
        UserFunc* f = functionAround("Fails", body);
        body->onExecute = [body] { body->errorNumber(911); };
        mainFormula("Fails(0)");
        EXPECT_EQ(run(), 911) << modeName(mode);
        EXPECT_FALSE(f->isExecuting()) << modeName(mode);
        EXPECT_EQ(f->lockCount(), 0) << modeName(mode);
    }
}

// The caller's error source waits out an outside call where the runtime sees it: a
// caller freed meanwhile is not named the source once the call returns.
TEST_F(UserFuncCall, ACallerFreedDuringAnOutsideCallIsNotGivenBackAsTheSource) {
    for (const std::int16_t mode : everyMode) {
        for (const bool withArea : {false, true}) {
            // The area form runs compiled code only.
            if (withArea && mode == COMPAT_3X) continue;
            newProgram(mode);
            GraphKind* body = owned("Body", 1, 1);
            UserFunc* f = functionAround("Frees", body);
            Object* caller = CString::new_()->str("caller");
            errorState.errorSource = caller;
            body->onExecute = [&caller] { caller = caller->free(); };
            Container* area[] = {Real::new_()->realValue(1), nullptr};
            if (withArea) f->executeWithArgsInCountOutCount(area, 1, 1);
            else f->executeWithArgsCount(area, 1);
            f->terminate();
            f->deactivate();
            const std::string what = modeName(mode) + (withArea ? " with an area" : "");
            EXPECT_EQ(caller, nullptr) << what;
            EXPECT_EQ(errorState.errorSource, nullptr) << what;
            if (area[1]) area[1]->free();
        }
    }
}

// A run in a session of its own ends as one in the process's session would for its
// caller: an error comes out with its source (the raise carries it past the session's
// end); a run that ends well gives the caller its own source back.
TEST_F(UserFuncCall, ARunInASessionOfItsOwnHandsOutItsErrorsSource) {
    Owned<CString> callers(CString::new_());
    for (const std::int16_t mode : everyMode) {
        for (const bool fails : {true, false}) {
            newProgram(mode);
            GraphKind* body = owned("Body", 1, 1);
            functionAround("MayFail", body);
            body->onExecute = [body, fails] {
                if (fails) body->errorNumber(911);
            };
            mainFormula("MayFail(0)");
            const std::string what = modeName(mode) + (fails ? " failing" : " ending well");
            EXPECT_EQ(run(), fails ? 911 : 0) << what;
            const Object* inProcess = errorState.errorSource;
            RunSession own = processSession();
            EXPECT_EQ(run(own, callers.get()), fails ? 911 : 0) << what;
            if (fails) {
                EXPECT_NE(inProcess, nullptr) << what;
                EXPECT_EQ(errorState.errorSource, inProcess) << what;
            } else {
                EXPECT_EQ(errorState.errorSource, callers.get()) << what;
            }
            errorState.errorSource = nullptr;
        }
    }
}

// Outside callers (the remote service, event handlers) hand values that the function's
// pins check first: a refused call takes no argument and runs nothing.
TEST_F(UserFuncCall, OutsideArgumentsAreCheckedBeforeAnythingRuns) {
    newProgram(COMPAT_50);
    UserFunc* f = function("Twice", "A*2");
    f->inputAt(1)->requireType(EVAL_REAL)->requireShape(SHAPE_SCALAR);
    auto realArray = [] {
        auto* tree = static_cast<ExprNode*>(SymbolicExpr::parseIsIOAllowGuzinta("[1, 2]", false, true));
        Container* v = tree->evalWith(nullptr);
        tree->free();
        return v;
    };
    const struct {
        const char* what;
        std::vector<Container*> args;
        int code;
    } cases[] = {
        {"text for a Real", {CString::new_()->str("abc")}, 464},
        {"an array for a scalar", {realArray()}, 410},
        {"two arguments for one input", {Real::new_()->realValue(1), Real::new_()->realValue(2)}, 640},
        {"none for one input", {}, 640},
    };
    for (const auto& c : cases) {
        std::vector<Container*> area = c.args;
        area.push_back(nullptr);
        int raised = 0;
        escGuard([&] { f->executeWithArgsInCountOutCount(area.data(), static_cast<int>(c.args.size()), 1); },
                 [&](int code) { raised = code; });
        errClear();
        EXPECT_EQ(raised, c.code) << c.what;
        for (std::size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(area[i], c.args[i]) << c.what;
        EXPECT_FALSE(f->isExecuting()) << c.what;
        EXPECT_FALSE(f->isActive()) << c.what;
        for (Container* v : c.args) v->free();
    }
    // An Int32 is converted; the call then goes through.
    Container* area[] = {LongInt::new_()->longValue(4), nullptr};
    f->executeWithArgsInCountOutCount(area, 1, 1);
    f->terminate();
    f->deactivate();
    EXPECT_EQ(area[0], nullptr);
    ASSERT_NE(area[1], nullptr);
    EXPECT_EQ(area[1]->realValue(), 8);
    area[1]->free();
}

// Outside calls run on a child engine that waits, idle, for the next call; the result
// stays on the function's output for the other form.
TEST_F(UserFuncCall, OutsideCallsReuseOneChildEngine) {
    for (const std::int16_t mode : everyMode) {
        newProgram(mode);
        UserFunc* f = function("Twice", "A*2");
        Container* args[] = {Real::new_()->realValue(5)};
        f->executeWithArgsCount(args, 1);
        f->terminate();
        f->deactivate();
        EXPECT_EQ(args[0], nullptr) << modeName(mode);
        ASSERT_TRUE(f->isOutputValidAt(1)) << modeName(mode);
        EXPECT_EQ(f->outputSignalAt(1)->realValue(), 10) << modeName(mode);
        ExecuteEngine* child = engine->idleChild();
        ASSERT_NE(child, nullptr) << modeName(mode);
        Container* again[] = {Real::new_()->realValue(6)};
        f->executeWithArgsCount(again, 1);
        f->terminate();
        f->deactivate();
        EXPECT_EQ(f->outputSignalAt(1)->realValue(), 12) << modeName(mode);
        EXPECT_EQ(engine->idleChild(), child) << modeName(mode);
        // Called while it runs, each form refuses.
        f->activate();
        Container* busy[] = {Real::new_()->realValue(1), nullptr};
        EXPECT_EQ(raisedCode([&] { f->executeWithArgsCount(busy, 1); }), 313) << modeName(mode);
        EXPECT_EQ(raisedCode([&] { f->executeWithArgsInCountOutCount(busy, 1, 1); }), 936) << modeName(mode);
        f->terminate();
        f->deactivate();
        busy[0]->free();
    }
}

// An argument the typed input converts is taken as its conversion: the function's
// input holds a Real of its own from then on, whatever becomes of the argument.
TEST_F(UserFuncCall, AConvertedOutsideArgumentIsTheFunctionsOwn) {
    for (const std::int16_t mode : everyMode) {
        newProgram(mode);
        UserFunc* f = function("Twice", "A*2");
        for (const std::int32_t a : {4, 5}) {
            Container* args[] = {LongInt::new_()->longValue(a)};
            f->executeWithArgsCount(args, 1);
            f->terminate();
            f->deactivate();
            EXPECT_EQ(args[0], nullptr) << modeName(mode);
            ASSERT_TRUE(f->isOutputValidAt(1)) << modeName(mode);
            EXPECT_EQ(f->outputSignalAt(1)->realValue(), 2 * a) << modeName(mode);
            if (isCompilerEnabled()) continue;
            Container* held = f->inputBufferAt(1)->outputAt(1)->signal();
            ASSERT_NE(held, nullptr) << modeName(mode);
            EXPECT_EQ(held->class_(), Real::classRecord()) << modeName(mode);
            EXPECT_FALSE(held->isAlternate()) << modeName(mode);
            EXPECT_EQ(held->realValue(), a) << modeName(mode);
        }
    }
}

// A formula's call from outside compiled code runs the decoded form the function's
// code keeps from call to call; an edit of the function, or of one it calls, between
// two calls takes effect.
TEST_F(UserFuncCall, AnEditBetweenTwoOutsideCallsTakesEffect) {
    const auto call = [](UserFunc* f, double a) {
        Container* area[] = {Real::new_()->realValue(a), nullptr};
        Owned<Container> value;
        escGuard([&] { value.reset(f->callFromFormula(nullptr, area, 1)); },
                 [&](int code) { ADD_FAILURE() << code << " " << errorState.errorMessageBuffer; });
        if (area[0]) area[0]->free();
        return value ? value->realValue() : -1.0;
    };
    // The next run compiles what the edit uncompiled.
    const auto edit = [&](UserFunc* f, const char* text) {
        auto* body = static_cast<FormulaObject*>(f->deviceAt(0));
        body->text = text;
        body->tree.reset();
        body->evalTree.reset();
        body->uncompile();
        EXPECT_EQ(run(), 0) << message;
    };
    for (const std::int16_t mode : everyMode) {
        newProgram(mode);
        UserFunc* twice = function("Twice", "A*2");
        UserFunc* outer = function("Outer", "Twice(A) + 1");
        EXPECT_EQ(call(twice, 5), 10) << modeName(mode);
        EXPECT_EQ(call(outer, 5), 11) << modeName(mode);
        EXPECT_EQ(call(outer, 6), 13) << modeName(mode);
        EXPECT_EQ(call(twice, 6), 12) << modeName(mode);
        edit(twice, "A*3");
        EXPECT_EQ(call(twice, 5), 15) << modeName(mode);
        EXPECT_EQ(call(outer, 5), 16) << modeName(mode);
        edit(outer, "Twice(A) - 1");
        EXPECT_EQ(call(outer, 5), 14) << modeName(mode);
        EXPECT_EQ(call(twice, 2), 6) << modeName(mode);
    }
}

// Renaming a function makes its callers look it up again; editing it recompiles them.
TEST_F(UserFuncCall, CallersForgetARenamedFunctionAndRecompileAfterAnEdit) {
    newProgram(COMPAT_50);
    UserFunc* f = function("Twice", "A*2");
    FormulaObject* caller = mainFormula("Twice(4)");
    ASSERT_EQ(run(), 0);
    ASSERT_NE(f->callers(), nullptr);
    EXPECT_EQ(f->callers()->size(), 1);
    EXPECT_TRUE(program->isCompiled());
    f->uncompileCallers();
    EXPECT_FALSE(program->isCompiled());
    auto* node = static_cast<ExprNode*>(caller->tree.get());
    EXPECT_EQ(node->symFunc(), f);
    f->name("Double");
    EXPECT_EQ(node->symFunc(), nullptr);
    EXPECT_EQ(f->callers()->size(), 0);
    EXPECT_EQ(raisedCode([&] { f->unbind(node); }), 999);
}

// A function's entry may skip resetting the objects inside only when its code never
// hands one control: naming one for errors, stepping, highlights and the data-flow
// display does not count.
TEST_F(UserFuncCall, OnlyCodeThatHandsAnObjectControlRunsObjects) {
    GraphKind* x = object("X", 1, 1);
    CodeRefs refs;
    const PCodeWord ref = refs.add(x);
    using enum PCodeOp;
    const struct {
        PCodeOp op;
        bool runs;
    } cases[] = {
        {set_current_device, false}, {debug_at_device, false}, {debug_begin_device, false},
        {debug_end_device, false},   {propagate_all, false},   {clear_executed, false},
        {exec_device, true},         {exec_data_pins, true},   {start_async_device, true},
        {stop_async_device, true},   {call_device, true},      {context_activation, true},
    };
    // Decoded only to be looked at: no handler is ever reached.
    static const void* const noHandlers[RunCode::numHandlers] = {};
    for (const auto& c : cases) {
        const PCodeWord words[] = {opWord(c.op), ref, opWord(call_return)};
        const RunCode code(words, RegisterCounts{0, 1, 1}, refs, false, noHandlers);
        EXPECT_EQ(code.runsObjects(), c.runs) << opWord(c.op);
    }
    const PCodeWord plain[] = {opWord(create_real_scalar), 1, opWord(call_return)};
    EXPECT_FALSE(RunCode(plain, RegisterCounts{0, 1, 2}, refs, false, noHandlers).runsObjects());
}

// Registers that straight code creates as Reals and overwrites at once keep their
// scalars from entry to entry; any other is emptied on entry, and all are in code with
// a jump.
TEST_F(UserFuncCall, OnlyRealsWrittenBeforeAnyReadOutliveAnEntry) {
    using enum PCodeOp;
    const PCodeWord add = 1;
    const PCodeWord lit1[] = {opWord(create_real_scalar), 1, opWord(xfer_real_lit_to_qdc), 1, 0, 0};
    const PCodeWord lit2[] = {opWord(create_real_scalar), 2, opWord(xfer_real_lit_to_qdc), 2, 0, 0};
    const auto code = [](std::initializer_list<std::span<const PCodeWord>> parts) {
        std::vector<PCodeWord> words;
        for (auto part : parts) words.insert(words.end(), part.begin(), part.end());
        return words;
    };
    const PCodeWord ret[] = {opWord(call_return)};
    const PCodeWord result[] = {opWord(create_real_scalar), 1, opWord(math3_real_scalar), add, 1, 2, 2};
    const PCodeWord readFirst[] = {opWord(create_real_scalar), 1, opWord(math3_real_scalar), add, 1, 1, 2};
    const PCodeWord back[] = {opWord(branch), -6};
    const struct {
        const char* what;
        std::vector<PCodeWord> words;
        bool every;                          // every register is emptied
        std::vector<std::int32_t> emptied;  // else these
    } cases[] = {
        {"literal", code({lit1, ret}), false, {2}},
        {"both kept", code({lit1, lit2, ret}), false, {}},
        {"result", code({result, ret}), false, {2}},
        {"read first", code({readFirst, ret}), true, {}},
        {"a jump", code({lit1, back}), true, {}},
    };
    CodeRefs refs;
    static const void* const noHandlers[RunCode::numHandlers] = {};
    for (const auto& c : cases) {
        const RunCode run(c.words, RegisterCounts{0, 1, 3}, refs, false, noHandlers);
        const std::vector<std::int32_t>* emptied = run.emptiedOnEntry();
        EXPECT_EQ(emptied == nullptr, c.every) << c.what;
        EXPECT_EQ(emptied ? *emptied : std::vector<std::int32_t>{}, c.emptied) << c.what;
    }
}

// A function's body thread may run on its caller's stack, but whenever the engine
// holds it is a thread of its own: a breakpoint inside shows it ready, each parent
// waiting in its function, and the run goes on to the value.
TEST_F(UserFuncCall, AHoldInsideAFunctionShowsItsBodyThreadAndTheWaitingParents) {
    const struct {
        const char* what;
        const char* formula;
        const char* value;
        const char* state;
    } cases[] = {
        {"one call", "Twice(4)", "E 8",
         "\nReady Queue:\n"
         "  Thread ID = 6  (parent = 2)\n"
         "    Frame for context <Twice>\n"
         "\nBlocked Queue:\n"
         "  Thread ID = 0\n"
         "    Frame for context <Main>\n"
         "    Frame for context <startup pcode>: currentDevice = <Main>\n"
         "  Thread ID = 2  (parent = 0)\n"
         "    Frame for context <Twice>\n"
         "    Frame for context <Main>: currentDevice = <Formula>\n"},
        {"a call inside a call", "Outer(4)", "E 18",
         "\nReady Queue:\n"
         "  Thread ID = 22  (parent = 28)\n"
         "    Frame for context <Twice>\n"
         "\nBlocked Queue:\n"
         "  Thread ID = 0\n"
         "    Frame for context <Main>\n"
         "    Frame for context <startup pcode>: currentDevice = <Main>\n"
         "  Thread ID = 18  (parent = 0)\n"
         "    Frame for context <Outer>\n"
         "    Frame for context <Main>: currentDevice = <Formula>\n"
         "  Thread ID = 28  (parent = 18)\n"
         "    Frame for context <Twice>\n"
         "    Frame for context <Outer>: currentDevice = <Formula>\n"},
    };
    for (const auto& c : cases) {
        newProgram(COMPAT_4X);
        UserFunc* twice = function("Twice", "A*2");
        function("Outer", "Twice(A) + 10");
        mainFormula(c.formula);
        NPortDevice* body = twice->deviceAt(0);
        body->breakpoint(true);
        EXPECT_EQ(run(), 0) << c.what << message;
        EXPECT_TRUE(log.empty()) << c.what;
        Owned<MemStream> stream(MemStream::new_());
        static_cast<PCodeEngine*>(engine)->showEngineStateOn(stream.get());
        EXPECT_EQ(std::string(stream->readBuffer() ? stream->readBuffer() : ""), c.state) << c.what;
        body->breakpoint(false);
        (void)program->continue_();
        EXPECT_EQ(log, std::vector<std::string>{c.value}) << c.what;
    }
}

// A formula's call of a function of Real arithmetic runs the body whole in the
// caller's step, taking up no thread; whatever the body cannot compute on doubles
// (another argument, a zero divisor, a body of other instructions), or whatever shows
// the body running, runs the call's instructions. Either way the values, errors,
// marks and the function's state after the run are the same.
TEST_F(UserFuncCall, AFunctionOfRealArithmeticRunsWholeWhereNothingCanTell) {
    const struct {
        const char* what;
        const char* body;
        const char* call;
        bool quickFast, quickOle;  // whole in the 4.x and 5.0 modes
        bool typed = false;        // the input requires a Real
        bool showing = false;      // the execution flow is shown
        bool radians = false;      // the function's angles are in radians, the caller's in degrees
    } cases[] = {
        {"arithmetic", "A*0.5 + 1", "F(i)", true, true},
        {"literals and every operation", "(A - 3)*2/4 + 0.25", "F(i) + F(i + 1)", true, true},
        {"a call inside a call", "A*A", "F(F(i) + 1)", true, true},
        {"two formulas in a row", "A*2|A - 1", "F(i)", true, true},
        {"a typed input", "A + 1", "F(i)", true, true, true},
        // An Int32 only in the 5.0 mode, converted by the typed input.
        {"a literal argument", "A*2", "F(3)", true, false, true},
        {"a text argument", "A*2", "F(\"x\")", false, false, true},
        {"a zero divisor", "1/(A - 2)", "F(i)", false, false},
        {"a built-in function", "sin(A)", "F(i)", true, true},
        {"a built-in function of a typed input", "sqrt(A) + 1", "F(i)", true, true, true},
        {"roundings of a typed input", "floor(A*0.5) + ceil(A/3) + round(A*0.7) + intPart(A/4) + fracPart(A/4)",
         "F(i)", true, true, true},
        {"a root of a negative typed input", "sqrt(A - 2)", "F(i)", false, false, true},
        {"angles in the function's own unit", "sin(A*20) + cos(A)", "F(i)", true, true, true, false, true},
        {"too many arguments", "A + 1", "F(i, 2)", false, false},
        {"the execution flow shown", "A + 1", "F(i)", false, false, false, true},
    };
    const loopkinds::Bound bound;
    std::vector<std::string> parts;
    // Code compiled without debugging instructions, as the run-only edition compiles
    // it, runs whole where the same code with them does.
    for (const bool debugging : {true, false})
    for (const std::int16_t mode : {COMPAT_4X, COMPAT_50})
        for (const auto& c : cases) {
            engineSession().debuggingEnabledForCompiler = debugging;
            const std::string what = modeName(mode) + " " + c.what + (debugging ? "" : " without debugging");
            struct Outcome {
                int code;
                std::vector<std::string> log;
                std::vector<bool> marked;  // of the function's objects
                int switches;
            } outcome[2];
            for (const bool fused : {true, false}) {
                newProgram(mode);
                static_cast<PCodeEngine*>(engine)->fuseInstructions(fused);
                // Formulas parted by | follow one another.
                const std::string text = c.body;
                const std::size_t bar = text.find('|');
                NPortDevice* body = formulaIn(nullptr, c.body, 1);
                UserFunc* f = functionAround("F", body);
                if (bar != std::string::npos) {
                    static_cast<FormulaObject*>(body)->text = (parts = {text.substr(0, bar), text.substr(bar + 1)})[0].c_str();
                    FormulaObject* next = formulaIn(f, parts[1].c_str(), 1);
                    next->connectInputTo(1, body, 1);
                    f->outputBufferAt(1)->disconnectInput(1)->connectInputTo(1, next, 1);
                }
                if (c.typed) f->inputAt(1)->requireType(EVAL_REAL);
                if (c.radians) f->trigMode(1);
                auto* loop = owned.operator()<loopkinds::ForCount>("For Count", 0, 1, optIterator);
                loop->thru = 3;
                program->addDevice(loop);
                FormulaObject* call = mainFormula(c.call);
                call->addInput()->name("i");
                call->connectInputTo(1, loop, 1);
                host.switches = 0;
                engine->showExecFlow(c.showing);
                Outcome& o = outcome[fused ? 0 : 1];
                o.code = run();
                engine->showExecFlow(false);
                o.log = log;
                for (int k = 0; k < f->numDevices(); ++k) o.marked.push_back(f->deviceAt(k)->hasExecutedFlag());
                o.switches = host.switches;
                EXPECT_EQ(f->lockCount(), 0) << what;
                EXPECT_FALSE(f->isExecuting()) << what;
                // A failed run leaves the function its caller, the chain the error's
                // report walks; the next run's preparation clears it.
                EXPECT_EQ(f->callingDevice(), o.code ? static_cast<NPortDevice*>(call) : nullptr) << what;
            }
            EXPECT_EQ(outcome[0].code, outcome[1].code) << what;
            EXPECT_EQ(outcome[0].log, outcome[1].log) << what;
            EXPECT_EQ(outcome[0].marked, outcome[1].marked) << what;
            // A body run whole takes up no thread of its own.
            if (mode == COMPAT_4X ? c.quickFast : c.quickOle)
                EXPECT_LT(outcome[0].switches, outcome[1].switches) << what;
            else
                EXPECT_EQ(outcome[0].switches, outcome[1].switches) << what;
        }
}

// Asynchronous callers queue in arrival order, each woken when the one before lets go;
// a caller inside the function itself is refused.
TEST_F(UserFuncCall, LockedCallersAreWokenInArrivalOrder) {
    newProgram(COMPAT_50);
    auto* wakes = WakeLog::new_();
    installExecuteEngine(wakes);
    UserFunc* f = function("Twice", "A*2");
    GraphKind* a = object("A", 0, 0);
    GraphKind* b = object("B", 0, 0);
    GraphKind* c = object("C", 0, 0);
    EXPECT_FALSE(f->lockUF(a));
    EXPECT_TRUE(f->lockUF(b));
    EXPECT_TRUE(f->lockUF(c));
    f->unlockUF();
    EXPECT_EQ(wakes->woken, std::vector<std::string>{"B"});
    f->unlockUF();
    EXPECT_EQ(wakes->woken, (std::vector<std::string>{"B", "C"}));
    f->unlockUF();
    f->unlockUF();
    EXPECT_EQ(f->lockCount(), 0);
    EXPECT_EQ(raisedCode([&] { (void)f->lockUF(f->deviceAt(0)); }), 313);
    installExecuteEngine(engine);
    wakes->free();
}

}  // namespace
}  // namespace qel
