#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/programload.h"
#include "app/workspace.h"
#include "editor/callstackrows.h"
#include "editor/profiletable.h"
#include "editor/runtoollinks.h"
#include "editor/watchlist.h"
#include "engine/enginesession.h"
#include "engine/executeengine.h"
#include "model/editorlinks.h"
#include "model/inputterm.h"
#include "model/locuflib.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/profiler.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/tests/profilerows.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/record.h"

namespace qel {
namespace {

// A For Count of 10 in the main program and in each of two local user functions.
// The tail follows the main program's loop; functionTail the loop of F2.
std::string program(const char* mode, const char* tail = "", const char* functionTail = "") {
    const std::string loop = "(device 1 FORCOUNT (properties (count 10)) (interface (output 1 (name \"Count\"))))";
    return std::string("(execMode ") + mode +
           ")(device 0 ROOTCONTEXT (deviceList"
           " (UserFunctions (nextID 2)"
           "  (context 0 (name \"F1\") (deviceList " + loop + "))"
           "  (context 1 (name \"F2\") (deviceList " + loop + functionTail + ")))"
           " " + loop + tail + (*tail ? " (configuration (connect D0:0 D1:0))" : "") + "))";
}

// A user function's inside: its input A, its output X and a formula of the body given
// between them.
std::string functionOf(const char* body) {
    return std::string(" (interface (input 1 (name \"A\")) (output 1 (name \"X\")))"
                       " (deviceList (device 0 FORMULA (properties (expr 1 \"") +
           body +
           "\"))"
           "  (interface (input 1 (name \"A\")) (output 1 (name \"Result\"))))"
           "  (configuration (connect I1:1 D0:1) (connect D0:1 O1:1))))";
}

// A For Count of 3 whose count a formula hands to F1 once and to F2 twice; each
// function's formula is the body given (adding 1 to its input unless told).
std::string callingProgram(const char* mode, const char* body = "A+1") {
    const std::string function = functionOf(body);
    return std::string("(execMode ") + mode +
           ")(device 0 ROOTCONTEXT (name \"Main\") (deviceList"
           " (UserFunctions (nextID 2) (context 0 (name \"F1\")" + function + " (context 1 (name \"F2\")" +
           function + ")"
           " (device 1 FORCOUNT (properties (count 3)) (interface (output 1 (name \"Count\"))))"
           " (device 2 FORMULA (properties (expr 1 \"F1(A) + F2(A) + F2(A)\"))"
           "  (interface (input 1 (name \"A\")) (output 1 (name \"Result\"))))"
           " (configuration (connect D0:1 D1:1))))";
}

// A For Count of 3 whose count a Call Function object hands to F1, which adds 1.
std::string callObjectProgram(const char* mode) {
    return std::string("(execMode ") + mode +
           ")(device 0 ROOTCONTEXT (name \"Main\") (deviceList"
           " (UserFunctions (nextID 1) (context 0 (name \"F1\")" + functionOf("A+1") + ")"
           " (device 1 FORCOUNT (properties (count 3)) (interface (output 1 (name \"Count\"))))"
           " (device 2 CALL (properties (callFunc \"F1\"))"
           "  (interface (input 1 (name \"A\")) (output 1 (name \"X\"))))"
           " (configuration (connect D0:1 D1:1))))";
}

// Raise Error 42 after the loop.
constexpr const char* failing = " (device 2 ESCAPE (properties (errorCode 42) (message \"Loop finished\")))";
// A kind no row names: its placeholder refuses to run.
constexpr const char* unreadable = " (device 2 NOSUCHKIND)";

struct Mode {
    const char* word;
    std::int16_t mode;
};
const Mode modes[] = {{"compat", COMPAT_3X}, {"fast", COMPAT_4X}, {"ole", COMPAT_50}};

std::vector<bool> compilingShown;

class WorkspaceRun : public ::testing::Test {
protected:
    void SetUp() override {
        workspace_.reset(installWorkspace());
        compilingShown.clear();
        editorLinks().programCompiling = [](bool started) { compilingShown.push_back(started); };
        errorState.errorReporter = nullptr;
    }
    void TearDown() override {
        editorLinks().programCompiling = nullptr;
        errorState.errorReporter = Object::classRecord();
        workspace_->rootContext(nullptr);
        program_.reset();
        workspace_.reset();
        modelSession().reset();
        errClear();
        setCompatMode(COMPAT_50);
    }
    RootContext* load(const std::string& text) {
        const std::string path = folder_.path() + "/prog.qel";
        std::ofstream(path) << text;
        program_.reset(loadProgramFile(workspace_.get(), path));
        workspace_->rootContext(program_.get());
        return program_.get();
    }
    // The calling program of a mode, loaded and run once with the profiler on; nil when
    // the run raised.
    RootContext* runProfiled(const char* word) {
        RootContext* p = load(callingProgram(word));
        profilerEnabled(true);
        const Raised r = raised([&] { (void)workspace_->runProgram(); });
        profilerEnabled(false);
        if (r.code == 0) return p;
        ADD_FAILURE() << "the profiled run raised " << r.code << ": " << r.message;
        return nullptr;
    }
    UserFunc* function(int i) { return static_cast<UserFunc*>(program_->localFunctions()->at(i)); }

    TempFolder folder_;
    Owned<Workspace> workspace_;
    Owned<RootContext> program_;
};

// Run compiles the user functions with the program and ends stopped. In the 3.x mode
// the program counts as compiled only with its functions; the compiled modes ask the
// program alone. Only the compiled modes show compiling.
TEST_F(WorkspaceRun, RunCompilesTheFunctionsAndEndsStopped) {
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        compilingShown.clear();
        RootContext* p = load(program(m.word));
        ASSERT_EQ(p->numLocalFunctions(), 2);
        EXPECT_EQ(workspace_->runProgram(), 0);
        EXPECT_TRUE(isStopped());
        EXPECT_TRUE(workspace_->callStackInfoAvailable());
        EXPECT_TRUE(function(0)->isCompiled());
        EXPECT_TRUE(function(1)->isCompiled());
        EXPECT_TRUE(p->isCompiled());
        EXPECT_EQ(compilingShown, m.mode == COMPAT_3X ? std::vector<bool>{} : std::vector<bool>({true, false}));
        function(1)->compiled(false);
        EXPECT_EQ(p->isCompiled(), m.mode != COMPAT_3X);
    }
}

// After a run each pin holds what last left it, which the editor's line tips and probes
// show; the compiled modes keep it in the registers of the program's code.
TEST_F(WorkspaceRun, APinHoldsTheValueThatLastLeftIt) {
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        RootContext* p = load(std::string("(execMode ") + m.word +
                              ")(device 0 ROOTCONTEXT (deviceList"
                              " (device 1 FORCOUNT (properties (count 3)) (interface (output 1 (name \"Count\"))))"
                              " (device 2 FORMULA (properties (expr 1 \"A*2\"))"
                              "  (interface (input 1 (name \"A\")) (output 1 (name \"Result\"))))"
                              " (device 3 FORMULA (properties (expr 1 \"A+1\"))"
                              "  (interface (input 1 (name \"A\")) (output 1 (name \"Result\"))))"
                              " (configuration (connect D0:1 D1:1) (connect D1:1 D2:1))))");
        OutputTerm* result = p->deviceAt(1)->outputAt(1);
        EXPECT_EQ(result->probeSignal(), nullptr) << "nothing has left the pin yet";
        ASSERT_EQ(workspace_->runProgram(), 0);
        QDC* value = result->probeSignal();
        ASSERT_NE(value, nullptr);
        Container* shown = Container::makeContainerWrapperFor(value);
        EXPECT_STREQ(shown->conciseString(), "4");
        shown->qdp(nullptr);
        shown->free();
    }
}

// A step from the stopped program prepares it and holds at the first object; run then
// resumes it to the end without preparing again.
TEST_F(WorkspaceRun, AStepPreparesAndRunResumes) {
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        load(program(m.word));
        EXPECT_EQ(workspace_->stepProgram(), 0);
        EXPECT_TRUE(isPaused());
        EXPECT_TRUE(workspace_->canBeContinued());
        EXPECT_NE(workspace_->pendingDevice(), nullptr);
        compilingShown.clear();
        EXPECT_EQ(workspace_->runProgram(), 0);
        EXPECT_TRUE(compilingShown.empty()) << "a resumed run is not compiled again";
        EXPECT_TRUE(isStopped());
        EXPECT_EQ(workspace_->pendingDevice(), nullptr);
    }
}

// Stop on a paused run ends it: stopped, nothing pending, and the next run is whole.
TEST_F(WorkspaceRun, StopEndsAPausedRun) {
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        load(program(m.word));
        EXPECT_EQ(workspace_->stepProgram(), 0);
        ASSERT_TRUE(isPaused());
        workspace_->stopProgram();
        EXPECT_TRUE(isStopped());
        EXPECT_FALSE(workspace_->callStackInfoAvailable());
        EXPECT_FALSE(workspace_->canBeContinued());
        EXPECT_EQ(workspace_->runProgram(), 0);
        EXPECT_TRUE(isStopped());
    }
}

// An error in the run leaves the error state with the error's number; one while
// preparing (the pre-run of the program or of a user function) does too, and
// nothing runs.
TEST_F(WorkspaceRun, ErrorsLeaveTheErrorState) {
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        load(program(m.word, failing));
        EXPECT_EQ(raisedCode([&] { (void)workspace_->runProgram(); }), 42);
        EXPECT_TRUE(errorOccurred());
        errClear();
        load(program(m.word, unreadable));
        EXPECT_EQ(raisedCode([&] { (void)workspace_->runProgram(); }), 904);
        EXPECT_TRUE(errorOccurred());
        EXPECT_FALSE(workspace_->callStackInfoAvailable());
        errClear();
        workspace_->stopProgram();
        load(program(m.word, "", unreadable));
        EXPECT_EQ(raisedCode([&] { (void)workspace_->runProgram(); }), 904);
        EXPECT_TRUE(errorOccurred());
        errClear();
        workspace_->stopProgram();
    }
}

// Switching debugging in a compiled mode makes the next run compile again, with or
// without the debugging instructions; the execution-flow switch reaches the engine in
// force and the next one; a secured program shows no active breakpoints.
TEST_F(WorkspaceRun, DebuggingAids) {
    RootContext* p = load(program("ole"));
    EXPECT_EQ(workspace_->runProgram(), 0);
    ASSERT_TRUE(p->isCompiled());
    workspace_->disableDebugging();
    EXPECT_FALSE(p->isCompiled());
    EXPECT_FALSE(engineSession().debuggingEnabledForCompiler);
    EXPECT_FALSE(workspace_->debuggingEnabled());
    workspace_->compatMode(COMPAT_3X);
    EXPECT_TRUE(workspace_->debuggingEnabled()) << "the 3.x engine always debugs";
    workspace_->compatMode(COMPAT_50);
    workspace_->enableDebugging();
    EXPECT_TRUE(engineSession().debuggingEnabledForCompiler);

    workspace_->toggleExecFlow();
    EXPECT_TRUE(workspace_->executeEngine()->showExecFlow());
    workspace_->compatMode(COMPAT_3X);
    workspace_->compatMode(COMPAT_50);
    EXPECT_TRUE(workspace_->executeEngine()->showExecFlow()) << "a new engine";
    workspace_->toggleExecFlow();
    EXPECT_FALSE(workspace_->executeEngine()->showExecFlow());

    p->deviceAt(0)->breakpoint(true);
    workspace_->clearBreakpoints();
    EXPECT_FALSE(p->deviceAt(0)->breakpoint());
    EXPECT_TRUE(workspace_->breakpointsActive());
    p->isSecured(true);
    EXPECT_FALSE(workspace_->breakpointsActive());
    EXPECT_TRUE(workspace_->breakpointsActivated());
}

// A merge adds the file's objects and the lines between them to the open program,
// which then runs them; lines to the file's own main-program pins go with those pins.
TEST_F(WorkspaceRun, MergedObjectsJoinTheProgram) {
    const std::string merged = folder_.path() + "/merged.qel";
    std::ofstream(merged) << "(execMode compat)(device 0 ROOTCONTEXT"
                             " (interface (output 1 (name \"Out\")))"
                             " (deviceList"
                             "  (device 1 FORCOUNT (properties (count 3)) (interface (output 1 (name \"Count\"))))"
                             "  (device 2 ESCAPE (properties (errorCode 42) (message \"Merged\")))"
                             "  (configuration (connect D0:0 D1:0) (connect D0:1 O1:1))))\n";
    RootContext* p = load(program("ole"));
    mergeProgramFile(p, merged);
    EXPECT_EQ(workspace_->compatMode(), COMPAT_50) << "the merged file's mode is passed over";
    ASSERT_EQ(p->numDevices(), 3);
    NPortDevice* count = p->deviceAt(1);
    NPortDevice* raise = p->deviceAt(2);
    EXPECT_EQ(raise->inputAt(0)->sourceDevice(), count);
    EXPECT_EQ(count->outputAt(1)->numConnections(), 0);
    EXPECT_NE(count->IDNumber(), p->deviceAt(0)->IDNumber());
    EXPECT_EQ(raisedCode([&] { (void)workspace_->runProgram(); }), 42);
    errClear();
    workspace_->stopProgram();
}

// A merge that cannot read its file, or that comes while the program runs, changes
// nothing.
TEST_F(WorkspaceRun, AFailedMergeChangesNothing) {
    RootContext* p = load(program("ole"));
    std::ofstream(folder_.path() + "/bad.qel") << "(notAProgram)";
    const struct {
        std::string path;
        int code;
    } cases[] = {{folder_.path() + "/missing.qel", 700}, {folder_.path() + "/bad.qel", 729}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(raisedCode([&] { mergeProgramFile(p, c.path); }), c.code);
        errClear();
        EXPECT_EQ(p->numDevices(), 1);
    }
    setRunState();
    EXPECT_EQ(raisedCode([&] { mergeProgramFile(p, folder_.path() + "/prog.qel"); }), 900);
    errClear();
    setStopState();
    EXPECT_EQ(p->numDevices(), 1);
}

// With the profiler on, a run counts each call of a function and shares the time out
// among the program and its functions; with it off the run leaves no trace.
TEST_F(WorkspaceRun, TheProfileOfARunCountsTheCallsOfEachFunction) {
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        RootContext* p = runProfiled(m.word);
        ASSERT_NE(p, nullptr);
        Owned<Record> rows(static_cast<Record*>(p->getProfileData(false)));
        EXPECT_EQ(names(rows.get()), (std::vector<std::string>{"Main", "F1", "F2"}));
        EXPECT_EQ(field<double>(rows.get(), "# Executions"), (std::vector<double>{1, 3, 6}));
        double share = 0;
        for (const double percent : field<double>(rows.get(), "% Time")) share += percent;
        EXPECT_NEAR(share, 100, 1e-6);

        p = load(callingProgram(m.word));
        EXPECT_EQ(workspace_->runProgram(), 0);
        rows.reset(static_cast<Record*>(p->getProfileData(false)));
        EXPECT_EQ(rows->curNumElements(), 0);
    }
}

// The run tools read what a run leaves: the engine's stack where a step holds, and the
// profile of a finished run.
TEST_F(WorkspaceRun, AtAStepTheCallStackShowsWhereTheRunStands) {
    runToolLinks().callStackInfoAvailable = [] { return theWorkspace->callStackInfoAvailable(); };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        load(callingProgram(m.word));
        EXPECT_EQ(callStackRowsNow().status, " Program is stopped.");
        ASSERT_EQ(workspace_->stepProgram(), 0);
        ASSERT_TRUE(isPaused());
        NPortDevice* next = workspace_->pendingDevice();
        ASSERT_NE(next, nullptr);
        const CallStackRows rows = callStackRowsNow();
        EXPECT_EQ(rows.status, std::string("  Next Object:  ") + next->name() + "  ");
        EXPECT_EQ(rows.lines, std::vector<std::string>{" 0:  main()"});
        EXPECT_EQ(rows.frameObjects, std::vector<NPortDevice*>{next});
        workspace_->stopProgram();
    }
    runToolLinks() = {};
}

// A run that fails inside a user function a formula called stops there: the stack
// runs from the failed object through the function to the main program.
TEST_F(WorkspaceRun, AnErrorInsideAUserFunctionShowsTheFunctionOnTheCallStack) {
    runToolLinks().callStackInfoAvailable = [] { return theWorkspace->callStackInfoAvailable(); };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        load(callingProgram(m.word, "10/(A-2)"));
        EXPECT_NE(raisedCode([&] { (void)workspace_->runProgram(); }), 0);
        ASSERT_TRUE(errorOccurred());
        const CallStackRows rows = callStackRowsNow();
        EXPECT_EQ(rows.status, "  Error Object:  Formula  ");
        ASSERT_EQ(rows.lines.size(), 2u);
        EXPECT_EQ(rows.lines[0], " 1:  F1(A)");
        EXPECT_EQ(rows.lines[1], " 0:  main()");
        errClear();
        workspace_->stopProgram();
    }
    runToolLinks() = {};
}

// A breakpoint inside a user function that a Call Function object calls holds the run
// there in every mode, with the stack running from the function's formula through the
// function to the main program; the run goes on from there to its end.
TEST_F(WorkspaceRun, ABreakpointInAFunctionThatACallObjectCallsHoldsTheRunThere) {
    runToolLinks().callStackInfoAvailable = [] { return theWorkspace->callStackInfoAvailable(); };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        load(callObjectProgram(m.word));
        NPortDevice* body = function(0)->deviceAt(0);
        body->breakpoint(true);
        const Raised r = raised([&] { (void)workspace_->runProgram(); });
        ASSERT_EQ(r.code, 0) << r.message;
        ASSERT_FALSE(isStopped());
        EXPECT_EQ(workspace_->pendingDevice(), body);
        const CallStackRows rows = callStackRowsNow();
        EXPECT_EQ(rows.status, "  Next Object:  Formula  ");
        EXPECT_EQ(rows.lines, (std::vector<std::string>{" 1:  F1(A)", " 0:  main()"}));
        // Held again at the next count's call, then on to the end.
        (void)workspace_->runProgram();
        EXPECT_EQ(workspace_->pendingDevice(), body);
        body->breakpoint(false);
        (void)workspace_->runProgram();
        EXPECT_TRUE(isStopped());
    }
    runToolLinks() = {};
}

// The Watch window reads a declared global as the run left it, and again where a
// breakpoint holds the next run.
TEST_F(WorkspaceRun, AWatchedDeclaredGlobalShowsItsValueAsTheRunGoes) {
    const std::string watched =
        "(device 0 ROOTCONTEXT (deviceList"
        " (device 1 DECLVAR (properties (scope glob) (globalName \"y\")) (implementation (value Real (data 0))))"
        " (device 2 FORCOUNT (properties (count 10)) (interface (output 1 (name \"Count\"))))"
        " (device 3 FORMULA (properties (expr 1 \"A*2\"))"
        "  (interface (input 1 (name \"A\")) (output 1 (name \"Result\"))))"
        " (device 4 TOGLOBAL (properties (globalName \"y\")) (interface (input 1 (name \"Data\") (tag \"Data\"))))"
        " (configuration (connect D1:1 D2:1) (connect D2:1 D3:1))))";
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        load(std::string("(execMode ") + m.word + ")" + watched);
        const Raised r = raised([&] { (void)workspace_->runProgram(); });
        ASSERT_EQ(r.code, 0) << r.message;
        const Container* y = WatchList::valueOf("y");
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(WatchList::rowFor("y").value, "18");
    }
}

// The 3.x mode's trail: a loop that a step leaves at work shows as executing; Stop ends
// the run with the loop shown as executed instead. A program freed after a failed run
// leaves the engine nothing to walk when the next run concludes the last one's trail.
TEST_F(WorkspaceRun, TheExecutionTrailFollowsTheLoopsAtWork) {
    RootContext* p = load(callingProgram("compat"));
    NPortDevice* loop = p->deviceAt(0);
    NPortDevice* formula = p->deviceAt(1);
    for (int steps = 0; steps < 5 && !(isPaused() && workspace_->pendingDevice() == formula); ++steps)
        ASSERT_EQ(workspace_->stepProgram(), 0);
    ASSERT_EQ(workspace_->pendingDevice(), formula);
    EXPECT_TRUE(loop->haveExecutionHighlight());
    EXPECT_FALSE(loop->hasExecutedFlag());
    workspace_->stopProgram();
    EXPECT_EQ(loop->execHighlight(), 1);
    EXPECT_TRUE(loop->hasExecutedFlag());

    // An error ends the run part-way through the loop's third turn: the loop shows as
    // executed, as Stop would show it.
    p = load(callingProgram("compat", "10/(A-2)"));
    loop = p->deviceAt(0);
    EXPECT_NE(raisedCode([&] { (void)workspace_->runProgram(); }), 0);
    ASSERT_TRUE(errorOccurred());
    EXPECT_EQ(loop->execHighlight(), 1);
    EXPECT_TRUE(loop->hasExecutedFlag());
    errClear();

    load(program("compat"));
    const Raised r = raised([&] { (void)workspace_->runProgram(); });
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_TRUE(isStopped());
}

TEST_F(WorkspaceRun, TheProfilerTableListsTheContextsOfAProfiledRun) {
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.word);
        RootContext* p = runProfiled(m.word);
        ASSERT_NE(p, nullptr);
        ProfileTable table;
        table.rows(p->profileRows(false));
        table.clickOnHeader(0);
        std::vector<std::string> shown;
        for (int i = 0; i < int(table.rows().size()); ++i) shown.push_back(table.cell(i, 0) + " " + table.cell(i, 1));
        EXPECT_EQ(shown, (std::vector<std::string>{"F1 3", "F2 6", "Main 1"}));
    }
}

}  // namespace
}  // namespace qel
