#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pcodeengine.h"
#include "extcall/compiledservices.h"
#include "extcall/dllfunc.h"
#include "kinds/callfunc.h"
#include "kinds/importlib.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "model/runengine.h"
#include "runtime/classrecord.h"
#include "values/container.h"
#include "values/runsession.h"

namespace qel {

const char* testFuncsLibrary();
const char* testFuncsHeader();
const char* testDataDir();

// Records the objects woken, in order.
class WakeOrder : public PCodeEngine {
    QEL_CLASS(WakeOrder, PCodeEngine)
public:
    void unblockDevice(NPortDevice* device) override { woken.emplace_back(device->name()); }
    std::vector<std::string> woken;
};

QEL_DEFINE_CLASS(WakeOrder, nullptr);

namespace {

using Log = std::vector<std::string>;

class CompiledLibraries : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        installCompiledFunctionServices();
    }
    void TearDown() override {
        processSession().program = nullptr;
        KindRunTest::TearDown();
    }
    // The program of the file, importing the test library.
    RootContext* importing(const char* file) {
        RootContext* program = load(file);
        if (!program) return nullptr;
        auto* import = static_cast<Import*>(program->deviceAt(0));
        import->fileNameStr(testFuncsLibrary());
        import->defnFileNameStr(testFuncsHeader());
        // The open program, in which the compiled code finds libraries by name.
        processSession().program = program;
        return program;
    }
};

TEST_P(CompiledLibraries, FormulasAndCallObjectsCallCompiledFunctions) {
    RootContext* program = importing("compiledcall.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Twice 2.5", "Add 1", "Greet \"hello from C\"", "Upper \"MIXED CASE\"", "Lo -1",
                                 "Hi 9", "-> stop"}));
    // A second run finds the library imported and loaded already.
    EXPECT_EQ(run(program).size(), 7u);
}

TEST_P(CompiledLibraries, AnErrorRaisedThroughTheServicesStopsTheProgram) {
    RootContext* program = importing("compiledraise.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), Log{"-> error 77"});
}

// The user functions of another program file: called by plain and dotted name and by a
// Call Function object, then gone once Delete Library frees them.
TEST_P(CompiledLibraries, AProgramFilesUserFunctionsAreImportedAndDeleted) {
    RootContext* program = load("ufimport.qel");
    ASSERT_NE(program, nullptr);
    static_cast<Import*>(program->deviceAt(0))->fileNameStr((std::string(testDataDir()) + "/userfunccall.qel").c_str());
    processSession().program = program;
    const Log expected{"Half 2.5", "Dotted 3.5", "Called 4.5", "-> error 602"};
    EXPECT_EQ(run(program), expected);
    EXPECT_EQ(program->getLibraryNamed("ufs"), nullptr);
    // The next run imports the file again.
    EXPECT_EQ(run(program), expected);
}

TEST_P(CompiledLibraries, ImportingAFileWithoutUserFunctionsLeavesNoLibrary) {
    RootContext* program = load("ufimport.qel");
    ASSERT_NE(program, nullptr);
    static_cast<Import*>(program->deviceAt(0))->fileNameStr((std::string(testDataDir()) + "/delvar.qel").c_str());
    EXPECT_EQ(run(program), Log{"-> error 730"});
    EXPECT_EQ(program->getLibraryNamed("ufs"), nullptr);
}

// A compiled function's pins: an input array of reals and a count, two outputs; a text
// parameter is an output too only where the object counts char * parameters so.
TEST_P(CompiledLibraries, CallPinsFollowACompiledPrototype) {
    RootContext* program = importing("compiledcall.qel");
    ASSERT_NE(program, nullptr);
    run(program);
    auto* minMax = dynamic_cast<Call*>(deviceNamed(program, "MinMax"));
    ASSERT_NE(minMax, nullptr);
    minMax->inputNamed("n")->name("count");
    minMax->configurePinout();
    ASSERT_EQ(minMax->numDataInputs(), 2);
    ASSERT_NE(minMax->inputNamed("n"), nullptr) << "a renamed pin takes the parameter's name";
    EXPECT_EQ(minMax->inputNamed("a")->requiredType(), 21);
    EXPECT_EQ(minMax->inputNamed("a")->requiredShape(), SHAPE_ANY);
    EXPECT_EQ(minMax->inputNamed("n")->requiredType(), 15);
    EXPECT_EQ(minMax->inputNamed("n")->requiredShape(), SHAPE_SCALAR);
    EXPECT_NE(minMax->outputNamed("lo"), nullptr);
    EXPECT_NE(minMax->outputNamed("hi"), nullptr);

    auto* upper = dynamic_cast<Call*>(deviceNamed(program, "Upper"));
    ASSERT_NE(upper, nullptr);
    const struct {
        const char* mode;
        int outputs;
    } cases[] = {{"rev2x_22rules", 0}, {"rev2x_30rules", 1}, {"rev30", 1}};
    for (const auto& c : cases) {
        upper->parmModeStr(c.mode);
        upper->configurePinout();
        EXPECT_EQ(upper->numDataOutputs(), c.outputs) << c.mode;
        EXPECT_EQ(upper->numDataInputs(), 1) << c.mode;
    }
}

// Three threads call one compiled function through their Call objects, one step to a
// slice, so that each meets the function held by another: each waits its turn, gets
// its answer, and the function is left free.
TEST_P(CompiledLibraries, ThreadsCallingOneCompiledFunctionTakeTurns) {
    RootContext* program = importing("compiledturns.qel");
    ASSERT_NE(program, nullptr);
    // The three branches start at once, with the library already there.
    static_cast<Import*>(program->deviceAt(0))->loadLib();
    stepsPerSlice = 1;
    const Log expected{"-> stop", "UpA \"FIRST\"", "UpB \"SECOND\"", "UpC \"THIRD\""};
    EXPECT_EQ(sortedRun(program), expected);
    // The second run's code is made with the library loaded, the calls bound.
    EXPECT_EQ(sortedRun(program), expected);
    auto* f = dynamic_cast<DLLFunc*>(static_cast<Call*>(deviceNamed(program, "CallA"))->symFunc());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lockCount(), 0);
}

// Callers that meet the function held queue in the order they came, each woken when
// the one before lets go.
TEST_P(CompiledLibraries, ACallerThatMeetsAHeldCompiledFunctionWaitsItsTurn) {
    RootContext* program = importing("compiledturns.qel");
    ASSERT_NE(program, nullptr);
    run(program);
    auto* wakes = WakeOrder::new_();
    installExecuteEngine(wakes);
    auto* a = static_cast<Call*>(deviceNamed(program, "CallA"));
    auto* b = static_cast<Call*>(deviceNamed(program, "CallB"));
    auto* c = static_cast<Call*>(deviceNamed(program, "CallC"));
    ASSERT_TRUE(a->waitsItsTurn());
    EXPECT_EQ(a->executeAsyncStart(), 2);
    EXPECT_EQ(b->executeAsyncStart(), 3);
    EXPECT_EQ(c->executeAsyncStart(), 3);
    a->executeAsyncStop();
    EXPECT_EQ(wakes->woken, Log{"CallB"});
    b->executeAsyncStop();
    EXPECT_EQ(wakes->woken, (Log{"CallB", "CallC"}));
    c->executeAsyncStop();
    EXPECT_EQ(wakes->woken.size(), 2u);
    EXPECT_EQ(static_cast<DLLFunc*>(a->symFunc())->lockCount(), 0);
    installExecuteEngine(nullptr);
    wakes->free();
}

INSTANTIATE_TEST_SUITE_P(Modes, CompiledLibraries, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
