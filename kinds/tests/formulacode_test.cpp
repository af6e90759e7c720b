#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/codelister.h"
#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/testpaths.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {
namespace {

// The lines of one turn of the listing's loop: from its for_test to its branch back.
int linesPerTurn(const std::string& listing) {
    std::istringstream lines(listing);
    int n = 0;
    bool inLoop = false;
    for (std::string line; std::getline(lines, line);) {
        inLoop = inLoop || line.find(": for_test ") != std::string::npos;
        if (!inLoop) continue;
        ++n;
        if (line.find(": branch br:-") != std::string::npos) return n;
    }
    return 0;
}

class FormulaCode : public KindTest {};

// The Formula kind compiles For Count feeding x = x*0.5 + i (x a Real declared in the
// main program, not set yet) as the compiler's own tests have it, no longer per turn:
// the declaration alone types x.
TEST_F(FormulaCode, ForCountFeedingAFormulaCompilesToTheEnginesLoop) {
    setCompatMode(COMPAT_50);
    RootContext* program = load("forcountformula.qel");
    ASSERT_NE(program, nullptr);
    engineSession().debuggingEnabledForCompiler = false;
    program->inferContext();
    program->compile();
    auto* code = static_cast<PCode*>(program->pCode());
    ASSERT_NE(code, nullptr);
    const std::string listing = listCode(code->words(), code->refs());
    expectGolden(std::string(testDataDir()) + "/code_forcountformula.txt", listing);
    std::ifstream engineFile(std::string(testDataDir()) + "/../../../engine/tests/data/code_forcountformula.txt");
    ASSERT_TRUE(engineFile) << "the compiler's own listing";
    const std::string engineListing((std::istreambuf_iterator<char>(engineFile)), std::istreambuf_iterator<char>());
    ASSERT_GT(linesPerTurn(engineListing), 0);
    EXPECT_LE(linesPerTurn(listing), linesPerTurn(engineListing));
}

// The loop runs to the value the formula gives in C++.
TEST_F(FormulaCode, TheLoopComputesX) {
    for (CompatMode mode : {COMPAT_4X, COMPAT_50}) {
        dropPrograms();
        RootContext* program = load("forcountformula.qel");
        ASSERT_NE(program, nullptr);
        program->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(3));
        EXPECT_EQ(runInMode(program, mode), 0);
        bool notSet = false, found = false;
        const Container* x = program->declaredVariableWithNameNotSetYetFound("x", &notSet, &found);
        ASSERT_NE(x, nullptr) << mode;
        double expected = 3;
        for (int i = 0; i < 10; ++i) expected = expected * 0.5 + i;
        EXPECT_EQ(const_cast<Container*>(x)->realValue(), expected) << mode;
    }
}

}  // namespace
}  // namespace qel
