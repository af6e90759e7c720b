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
const char* testDataDir();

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

INSTANTIATE_TEST_SUITE_P(Modes, CompiledLibraries, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
