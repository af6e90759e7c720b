#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extcall/compiledservices.h"
#include "kinds/importlib.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "values/runsession.h"

namespace qel {

const char* testFuncsLibrary();
const char* testFuncsHeader();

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

INSTANTIATE_TEST_SUITE_P(Modes, CompiledLibraries, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
