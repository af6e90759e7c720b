/*
 * Reads saved Real values whose text carries an expr block and checks either the computed value or
 * the error raised. Each case goes through read(), which needs the evaluator that SetUp installs
 * and TearDown removes.
 */
#include "expr/constantformula.h"
#include "expr/exprinstall.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/tests/evalfixture.h"
#include "runtime/memstream.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/real.h"
#include "values/savedexpr.h"

namespace qel {
namespace {

class SavedValueFormulas : public ::testing::Test {
protected:
    void SetUp() override { installExpr(); }
    void TearDown() override { setSavedExprEvaluator(nullptr); }

    // Reads the blocks into a new Real: its value text, or the error.
    static std::string read(const std::string& blocks) {
        Owned<Container> value(Real::new_());
        MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(("(value " + blocks + ")").c_str()));
        // Steps onto the value key before getFrom reads the blocks under it.
        in->nextKey();
        // The raise is caught here, so the stream is freed and the error cleared before the next
        // read.
        const Raised r = raised([&] { value->getFrom(in); });
        in->free();
        errClear();
        return r.code ? "error " + std::to_string(r.code) + ": " + r.message : valueText(value.get());
    }
};

TEST_F(SavedValueFormulas, ConstantsOperatorsAndPureFunctionsAreComputed) {
    EXPECT_EQ(read("(expr \"2*sqrt(16) + 1\")"), "Real 9");
    // The formula's answer replaces the 5 from the data block: 1 > 0 picks -1.5.
    EXPECT_EQ(read("(data 5)(expr \"(1 > 0 ? -1.5 : 0)\")"), "Real -1.5");
    // 7.6 rounds to 8 rather than being cut to 7, and the Int32 is stored as a Real.
    EXPECT_EQ(read("(expr \"asInt32(7.6)\")"), "Real 8");
}

TEST_F(SavedValueFormulas, AnythingElseIsARefusedRead) {
    struct Case {
        const char* formula;
        const char* found;
    };
    const Case cases[] = {
        {"x + 1", "'x'"},
        {"NOT flag", "'flag'"},
        {"randomSeed(3)", "the call randomSeed(3)"},
        {"showPanel(\\\"p\\\")", "the call showPanel"},
        {"getEnv(\\\"HOME\\\")", "the call getEnv"},
        {"myFunction(1)", "the call myFunction(1)"},
        {"rec.a", "'rec.a'"},
        {"1, 2", "a list"},
        {"1; 2", "'1; 2'"},
    };
    for (const Case& c : cases) {
        const std::string got = read(std::string("(data 4)(expr \"") + c.formula + "\")");
        // Finding the text at position 0 makes this a prefix test; the next check looks for the
        // offending part anywhere after it.
        EXPECT_EQ(got.rfind("error 640: Mismatch error:  Expected a formula of constants, got ", 0), 0u) << got;
        EXPECT_NE(got.find(c.found), std::string::npos) << got;
    }
    // Assignments do not even parse there.
    for (const char* unparsed : {"(expr \"1 +* 2\")", "(expr \"a = 1\")"})
        EXPECT_EQ(read(unparsed).substr(0, 10), "error 601:") << unparsed;
}

TEST_F(SavedValueFormulas, WithoutTheFormulaLayerTheBlockIsRefused) {
    // Undoes what SetUp installed: even the constant 1 now gives 640, the code of a refused
    // formula, not the 601 of a failed parse.
    setSavedExprEvaluator(nullptr);
    EXPECT_EQ(read("(expr \"1\")").substr(0, 10), "error 640:");
}

}  // namespace
}  // namespace qel
