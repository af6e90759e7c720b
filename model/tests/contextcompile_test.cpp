/*
 * Exercises the compiling of a context: which objects go to the compiler, what code and flags
 * remain, and how failures are reported. The Compiling fixture hooks fakeCompiler into modelHooks,
 * where it records each call in compileCalls or raises when compileFails is set. ThreadsOf3x
 * switches to COMPAT_3X, where compiling yields threads, start lists and tasks and does not call
 * that compiler. Contexts are built while modelSession().loadingProgram is true, and the flag is
 * lowered before types are inferred or threads resolved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/interptask.h"
#include "model/modelhooks.h"
#include "model/outbuffer.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/list.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"

namespace qel {
namespace {

// One call to the compiler. The devices are copied out of the collection, so the record stays
// readable whatever happens to the collection after the call.
struct CompileCall {
    Context* context;
    std::vector<Object*> devices;
    bool fromStart;
    Object* code;
};
std::vector<CompileCall> compileCalls;
bool compileFails = false;

// Stands for the engine's compiler: records what it was given and answers a list as
// the code.
Object* fakeCompiler(Context* context, Collection* devices, bool fromStart) {
    // Raises before anything is recorded, so a failed compile leaves no entry in compileCalls.
    if (compileFails) errNumberWithStr(999, "no code today");
    CompileCall call{context, {}, fromStart, Collection::new_()};
    for (int i = 0; i < devices->size(); ++i) call.devices.push_back(devices->at(i));
    compileCalls.push_back(call);
    return call.code;
}

template <class L>
std::vector<Object*> contents(const L* list) {
    std::vector<Object*> out;
    for (int i = 0; i < list->size(); ++i) out.push_back(list->at(i));
    return out;
}

class Compiling : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        compileCalls.clear();
        compileFails = false;
        modelHooks().contextCompiler.compile = fakeCompiler;
        modelSession().loadingProgram = true;
        ctx = make<Context>();
        ctx->name("Calc");
    }
    void TearDown() override {
        // Empties the whole group of compiler hooks, which also drops a trace heading hook set by
        // a single test.
        modelHooks().contextCompiler = {};
        ModelTest::TearDown();
    }
    FakeKind* add(int inputs, int outputs, bool start = false) {
        auto* d = FakeKind::new_();
        for (int i = 0; i < inputs; ++i) d->addInput()->name(d->nextInputName());
        for (int i = 0; i < outputs; ++i) d->addOutput()->name(d->nextOutputName());
        d->startDevice = start;
        // The object gets its pins and start mark first and joins the context last, which owns it
        // from then on.
        ctx->addDevice(d);
        return d;
    }
    // Context input A -> F -> context output X, and an error output.
    FakeKind* calc() {
        ctx->addInput()->name("A");
        ctx->addOutput()->name("X");
        // Added after X, so X stays output 1 and the error output becomes output 2.
        ctx->addExceptionHandler();
        FakeKind* f = add(1, 1);
        f->connectInputTo(1, ctx->inputBufferAt(1), 1);
        ctx->outputBufferAt(1)->connectInputTo(1, f, 1);
        modelSession().loadingProgram = false;
        // State 1 means the types are still to be inferred, the same state that a switch of engine
        // goes back to. It must be set before inferContext, and loading must be over by then.
        ctx->inferredState(1);
        ctx->inferContext();
        return f;
    }
    Context* ctx = nullptr;
};

TEST_F(Compiling, AContextHandsItsObjectsAndPinObjectsToTheCompilerOnce) {
    FakeKind* f = calc();
    ctx->compile();
    ASSERT_EQ(compileCalls.size(), 1U);
    const CompileCall& call = compileCalls[0];
    EXPECT_EQ(call.context, ctx);
    // The whole context is compiled here, without a list of its own, so the compiler is not told
    // to begin at a given object.
    EXPECT_FALSE(call.fromStart);
    // The error output's buffer has no code of its own.
    EXPECT_EQ(call.devices, (std::vector<Object*>{f, ctx->inputBufferAt(1), ctx->outputBufferAt(1)}));
    EXPECT_EQ(ctx->pCode(), call.code);
    EXPECT_TRUE(ctx->compiled());
    EXPECT_TRUE(ctx->isCompiled());

    // A compiled context ignores a further request, so the count stays at 1; only after uncompile
    // does the compiler run a second time.
    ctx->compile();
    EXPECT_EQ(compileCalls.size(), 1U);
    ctx->uncompile();
    EXPECT_FALSE(ctx->isCompiled());
    ctx->compile();
    EXPECT_EQ(compileCalls.size(), 2U);

    // Another mode: the code goes and the types are to be inferred again.
    ctx->switchExecuteEngine();
    EXPECT_EQ(ctx->pCode(), nullptr);
    EXPECT_FALSE(ctx->compiled());
    EXPECT_EQ(ctx->inferredState(), 1);
}

std::vector<std::string> headings;

TEST_F(Compiling, TraceHeadingsNameTheContextAndNumberRunsOnlyWhenTracing) {
    modelHooks().contextCompiler.traceHeading = [](const char* text) { headings.emplace_back(text); };
    headings.clear();
    // The argument asks for the run heading, but at debug level 0 nothing is written at all.
    ctx->initDebugFilesForContext(true);
    EXPECT_TRUE(headings.empty());
    errorState.debugLevel = 1;
    ctx->initDebugFilesForContext(false);
    ctx->initDebugFilesForContext(true);
    // Lowered before the ASSERT, which leaves the test at once when it fails and would otherwise
    // leave tracing on for later tests.
    errorState.debugLevel = 0;
    ASSERT_EQ(headings.size(), 2U);
    EXPECT_EQ(headings[0], "  ***************** UO: \"Calc\" *****************\n");
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the text. The run number after it is not compared.
    EXPECT_EQ(headings[1].rfind("++++++++++++++++++++++++++++++ Run: #", 0), 0U) << headings[1];
    EXPECT_NE(headings[1].find(" ++++++++++++++++++++++++++++++\n  ***************** UO: \"Calc\""), std::string::npos)
        << headings[1];
}

TEST_F(Compiling, AFailedCompileNamesTheContextAndLeavesNoCode) {
    calc();
    compileFails = true;
    const Raised r = raised([&] { ctx->compile(); });
    EXPECT_EQ(r.code, 999);
    // Read before errClear, since the lines belong to the error still pending.
    const std::vector<std::string> info = errorInfoLines();
    EXPECT_NE(std::find(info.begin(), info.end(), "Compile failed on User Function: 'Calc'"), info.end());
    EXPECT_EQ(ctx->pCode(), nullptr);
    EXPECT_FALSE(ctx->compiled());
    errClear();

    // A missing hook raises the same code as the failing compiler, so the message is what tells
    // the two apart.
    modelHooks().contextCompiler.compile = nullptr;
    const Raised none = raised([&] { ctx->compile(); });
    EXPECT_EQ(none.code, 999);
    EXPECT_NE(none.message.find("no compiler for contexts"), std::string::npos) << none.message;
    errorState.errorSource = nullptr;
}

TEST_F(Compiling, OneObjectRunAloneCompilesFromItsStartAndZeroesTheOthers) {
    FakeKind* f = calc();
    FakeKind* g = add(0, 1);
    // Added after calc had run the inference, so it has to be marked as inferred by hand.
    g->isTypeInferred(true);
    // Both registers start with values other than 0. F is in the list and keeps its 3, while G is
    // outside and drops from 7 to 0.
    f->inputAt(1)->qdcReg(3);
    g->outputAt(1)->qdcReg(7);
    Owned<Collection> only(Collection::new_());
    only->add(f);
    // Passing a list makes this a run of one object: the list goes to the compiler in place of the
    // context's own objects and pin buffers, with fromStart true.
    ctx->compile(only.get());
    ASSERT_EQ(compileCalls.size(), 1U);
    EXPECT_TRUE(compileCalls[0].fromStart);
    EXPECT_EQ(compileCalls[0].devices, (std::vector<Object*>{f}));
    EXPECT_EQ(f->inputAt(1)->qdcReg(), 3);
    EXPECT_EQ(g->outputAt(1)->qdcReg(), 0);
}

// Stands for the engine's task: knows only its host.
class HostOnlyTask : public InterpTask {
    QEL_CLASS(HostOnlyTask, DepObject)
public:
    void restart(const Collection*, NPortDevice* host, std::int32_t) override { host_ = host; }
    NPortDevice* host() const override { return host_; }
    bool isActive() const override { return false; }
    InterpTask* abort(int) override { return this; }
    InterpTask* nilAllHosts() override { return this; }

private:
    NPortDevice* host_ = nullptr;
};
QEL_DEFINE_CLASS(HostOnlyTask, nullptr);

class ThreadsOf3x : public Compiling {
protected:
    void SetUp() override {
        Compiling::SetUp();
        setCompatMode(COMPAT_3X);
        // The restart is what gives the task its host; its list argument is ignored by this task
        // and may be null.
        modelHooks().interp.newTask = [](NPortDevice* host) -> InterpTask* {
            auto* task = HostOnlyTask::new_();
            task->restart(nullptr, host, 1);
            return task;
        };
    }
    void TearDown() override {
        modelHooks().interp = {};
        Compiling::TearDown();
    }
};

TEST_F(ThreadsOf3x, RootsWhoseObjectsMeetShareOneThread) {
    // A -> X -> M <- B: B's thread is appended to A's.
    FakeKind* a = add(0, 1);
    FakeKind* b = add(0, 1);
    FakeKind* x = add(1, 1, true);
    FakeKind* m = add(2, 0);
    x->connectInputTo(1, a, 1);
    m->connectInputTo(1, x, 1);
    m->connectInputTo(2, b, 1);
    modelSession().loadingProgram = false;

    ctx->compile();
    ASSERT_EQ(ctx->threads()->size(), 1);
    // The walk from A collects A, X and M. B also leads to M, so instead of a second thread B is
    // put at the end of the first one.
    EXPECT_EQ(contents(static_cast<List*>(ctx->threads()->at(0))), (std::vector<Object*>{a, x, m, b}));
    // Its start objects first, then the objects nothing constrains.
    ASSERT_EQ(ctx->threadStarts()->size(), 1);
    // X is marked as a start object and comes first although it is fed by A; A and B follow
    // because no line leads into them.
    EXPECT_EQ(contents(static_cast<Collection*>(ctx->threadStarts()->at(0))), (std::vector<Object*>{x, a, b}));
    ASSERT_EQ(ctx->tasks()->size(), 1);
    EXPECT_EQ(static_cast<InterpTask*>(ctx->tasks()->at(0))->host(), ctx);
    EXPECT_TRUE(ctx->compiled());
    // In this mode the context counts as compiled once its threads and tasks exist, without a call
    // to the engine's compiler.
    EXPECT_TRUE(compileCalls.empty());

    ctx->uncompile();
    EXPECT_EQ(ctx->threadStarts(), nullptr);
    EXPECT_FALSE(ctx->compiled());
}

// In the loop J and K feed each other, so neither can serve as a root. An output with no line does
// not help, because it leads to neither of them, and the same open output beside a plain chain
// raises nothing.
TEST_F(ThreadsOf3x, ALoopNoRootReachesFailsWith906) {
    struct Case {
        const char* what;
        bool loop;
        bool openOutput;
        int error;
    } cases[] = {
        {"loop", true, false, 906},
        {"loop and an output with no line in", true, true, 906},
        {"chain and an output with no line in", false, true, 0},
    };
    for (const Case& c : cases) {
        // Clearing frees the objects but keeps the pins, so the outputs of the previous case have
        // to be deleted as well. Otherwise the open output of one case would carry over into the
        // next.
        ctx->clear();
        while (ctx->numOutputs() > 0) ctx->deleteOutput(ctx->numOutputs());
        modelSession().loadingProgram = true;
        FakeKind* j = add(1, 1);
        FakeKind* k = add(1, 1);
        k->connectInputTo(1, j, 1);
        if (c.loop)
            j->connectInputTo(1, k, 1);
        else
            j->inputAt(1)->pinType(PIN_CONTROL);
        if (c.openOutput) ctx->addOutput()->name("X");
        modelSession().loadingProgram = false;
        // Each case starts without an error source, so the context found there later was set by
        // this case.
        errorState.errorSource = nullptr;
        const Raised r = raised([&] { ctx->resolveThreads(); });
        EXPECT_EQ(r.code, c.error) << c.what;
        if (c.error) {
            EXPECT_EQ(r.message, "A thread with feedback requires a START object") << c.what;
            EXPECT_EQ(errorState.errorSource, ctx) << c.what;
        }
        errorState.errorSource = nullptr;
        errClear();
    }
}

TEST(UserFunctions, OutputTypeChangesReachTheBoundCallers) {
    // There is no fixture here, so the test resets the session itself and puts the error state
    // back at its end.
    modelSession().reset();
    Owned<UserFunc> function(UserFunc::new_());
    Owned<FakeContext> caller(FakeContext::new_());
    function->bind(caller.get());
    // Binding the same caller twice counts once: it is told a single time below, and a single
    // unbind removes it, so the second unbind raises.
    function->bind(caller.get());
    function->uncompileCallers();
    EXPECT_EQ(caller->uncompiles, 1);
    // While a program loads, callers are not uncompiled, and the count stays at 1.
    modelSession().loadingProgram = true;
    function->uncompileCallers();
    EXPECT_EQ(caller->uncompiles, 1);
    modelSession().loadingProgram = false;

    function->unbind(caller.get());
    EXPECT_EQ(raisedCode([&] { function->unbind(caller.get()); }), 999);
    errorState.errorSource = nullptr;
    errClear();
}

}  // namespace
}  // namespace qel
