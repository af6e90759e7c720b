#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "engine/runcode.h"
#include "kinds/formula.h"
#include "kinds/tests/kindrun.h"
#include "model/inputterm.h"
#include "model/locuflib.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "values/inferredtype.h"

namespace qel {

// Hears the changes a Formula reports to its views.
class ViewsOfRuns : public DepObject {
    QEL_CLASS(ViewsOfRuns, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int) override { heard.push_back(aspectOf(change)); }
    std::vector<int> heard;
};
QEL_DEFINE_CLASS(ViewsOfRuns, nullptr);

namespace {

using Log = std::vector<std::string>;

class Formulas : public KindRunTest {};

// Statements run in order over the inputs; each output takes its own name's value, an
// input's private copy when assigned, and the input itself keeps what arrived.
TEST_P(Formulas, OutputsTakeTheValuesTheirNamesHold) {
    RootContext* program = load("formula.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Show [6, 12, 18] 6 36 3", "-> stop"}));
}

// One Formula F over A (1.5) and B ([1, 2, 3]) with outputs 1 and 2 shown by Show.
TEST_P(Formulas, TextsAndPins) {
    struct Case {
        const char* text;
        const char* out1;
        const char* out2;
        const char* in2;
        Log log;
    };
    const Case cases[] = {
        {"2*A+3", "Result", "A", "B", {"Show 6 1.5", "-> stop"}},
        {"X = A*2; A + 1", "Result", "X", "B", {"Show 2.5 3", "-> stop"}},
        // An input's name assigned: the output of that name gets the private copy.
        {"A = A*10; B[1] + A", "Result", "A", "B", {"Show 17 15", "-> stop"}},
        {"X = B*A; sum(X)", "Result", "X", "B", {"Show 9 [1.5, 3, 4.5]", "-> stop"}},
        // Only the exact name "Result" takes the answer.
        {"X = 1; 2", "result", "X", "B", {"-> error 405"}},
        {"2*A", "Result", "C", "B", {"-> error 405"}},
        {"A + a", "Result", "A", "a", {"-> error 621"}},
        {"2*A +", "Result", "A", "B", {"-> error 601"}},
    };
    for (const Case& c : cases) {
        RootContext* program = load("formulaone.qel");
        ASSERT_NE(program, nullptr);
        auto* f = static_cast<Formula*>(program->deviceAt(2));
        f->function(c.text);
        f->outputAt(1)->name(c.out1);
        f->outputAt(2)->name(c.out2);
        f->inputAt(2)->name(c.in2);
        EXPECT_EQ(run(program), c.log) << c.text;
        // A second run starts from the inputs as they arrived.
        program->uncompile();
        EXPECT_EQ(run(program), c.log) << c.text << " again";
    }
}

// A loop's body assigns the input that arrived once, from outside the loop: each turn
// starts again from that value (15, 16, 17, not 15, 151, 1502).
TEST_P(Formulas, AnAssignedInputStartsEachTurnFromTheValueThatArrived) {
    RootContext* program = load("formulaturns.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Show 15", "Show 16", "Show 17", "-> stop"}));
}

// The operators and built-in functions of formulas, run through the kind over inputs x
// (2), n (7), word (Text "abc") and v ([1, 2, 3]), all but word Int32.
TEST_P(Formulas, OperatorsAndBuiltIns) {
    struct Case {
        const char* text;
        const char* shown;  // what Show is handed, or the run's error
    };
    const Case cases[] = {
        {"1+2*3", "7"},
        {"7/2", "3.5"},
        {"n DIV 2", "3"},
        {"-n MOD 3", "-1"},
        {"x^3 - 1", "7"},
        {"NOT 0", "1"},
        {"x > 1 AND n < 3", "0"},
        {"x > 1 OR n < 3", "1"},
        {"x != 2", "0"},
        {"n >= 7", "1"},
        {"(n ? 10 : 1/0)", "10"},
        {"(0 ? 1/0 : 20)", "20"},
        {"\"ab\" + word", "\"ababc\""},
        {"(1, 2) * (0, 1)", "(-2, 1)"},
        {"coord(1, 2, 3)", "(1, 2, 3)"},
        {"asInt32(2.5)", "3"},
        {"asReal(n) / 2", "3.5"},
        {"v * x", "[2, 4, 6]"},
        {"v[1:2]", "[2, 3]"},
        {"v[n - 6]", "2"},
        {"sum(v) + totSize(v)", "9"},
        {"sqrt(abs(-16))", "4"},
        // A new program counts angles in degrees.
        {"sin(90)", "1"},
        {"atan2(1, 1)*4", "180"},
        {"min(v) + max(v)", "4"},
        {"ramp(3, 0, 1)", "[0, 0.5, 1]"},
        {"concat(v, x)", "[1, 2, 3, 2]"},
        {"strLen(word)", "3"},
        {"nosuch + 1", "-> error 603"},
        {"n/0", "-> error 511"},
        {"x/0", "-> error 511"},
        {"v[5]", "-> error 431"},
        {"sin(1, 2)", "-> error 611"},
    };
    RootContext* program = load("operators.qel");
    ASSERT_NE(program, nullptr);
    auto* f = static_cast<Formula*>(program->deviceAt(4));
    for (const Case& c : cases) {
        f->function(c.text);
        program->uncompile();
        const std::string shown = c.shown;
        const Log log = shown.starts_with("-> ") ? Log{shown} : Log{"Show " + shown, "-> stop"};
        EXPECT_EQ(run(program), log) << c.text;
    }
}

// A text arriving on the "Formula" control input (before A: a sequence line orders
// them) replaces the text; such a Formula runs through its execute, its outputs typed
// Any.
TEST_P(Formulas, TextFromTheFormulaInput) {
    RootContext* program = load("formulapin.qel");
    ASSERT_NE(program, nullptr);
    auto* f = static_cast<Formula*>(program->deviceAt(2));
    ASSERT_NE(f->formulaInput(), nullptr);
    EXPECT_FALSE(f->canGenOwnPCode());
    EXPECT_EQ(run(program), (Log{"Show 15", "-> stop"}));
    EXPECT_STREQ(f->exprStrs()->strAt(0), "A*10");
    if (GetParam() != COMPAT_3X) {
        EXPECT_TRUE(f->outputInferredTypeAt(1)->isAnyAny());
    }
}

// Views refuse edits while a compiled program runs: they hear a run begin and end.
TEST_P(Formulas, ViewsHearCompiledRunsBeginAndEnd) {
    RootContext* program = load("formula.qel");
    ASSERT_NE(program, nullptr);
    Owned<ViewsOfRuns> views(static_cast<ViewsOfRuns*>(ViewsOfRuns::new_()));
    NPortDevice* mix = program->deviceAt(2);
    mix->addDependent(views.get());
    setCompatMode(GetParam());
    mix->preRun();
    mix->postRun(false);
    mix->removeDependent(views.get());
    EXPECT_EQ(views->heard, GetParam() == COMPAT_3X ? std::vector<int>{} : (std::vector<int>{57, 56}));
}

// A loop calling a user function of one input gives the same values in every mode;
// compiled, with debugging instructions and without them (as the run-only edition
// compiles), the function is one whose calls run whole on doubles: of a typed Real
// input, and of an untyped one, whose generic code a call takes whole only for a Real
// argument and only where the evaluator would answer plainly (else, as for the root of
// a negative, the call's instructions run and raise).
TEST_P(Formulas, AUserFunctionOfOneInput) {
    const struct {
        const char* body;
        bool typed;
        Log log;
        Log log50 = {};  // where the 5.0 mode differs
        bool planned50 = true;
    } cases[] = {
        {"A*0.5 + 1", true, {"Seen 1", "Seen 1.5", "Seen 2", "-> stop"}},
        {"A*0.5 + 1", false, {"Seen 1", "Seen 1.5", "Seen 2", "-> stop"}},
        {"sqrt(A)*0.5 + 1", false, {"Seen 1", "Seen 1.5", "Seen 1.70710678118655", "-> stop"}},
        // In degrees, the trigonometric unit a program starts with.
        {"abs(A - 1)/2 + sin(A) - cos(A)",
         false,
         {"Seen -0.5", "Seen -0.982395288719108", "Seen -0.464491330316595", "-> stop"}},
        {"sqrt(A - 1)", false, {"-> error 500"}},
        // Copies and literals the plan takes out: the input as the output, a value read
        // twice, Int32 literals, a literal's register read by two steps.
        {"A", true, {"Seen 0", "Seen 1", "Seen 2", "-> stop"}},
        {"A", false, {"Seen 0", "Seen 1", "Seen 2", "-> stop"}},
        {"A*A + A", false, {"Seen 0", "Seen 2", "Seen 6", "-> stop"}},
        {"2*A + 2", false, {"Seen 2", "Seen 4", "Seen 6", "-> stop"}},
        {"(A + 0.5)*(A - 0.5)", true, {"Seen -0.25", "Seen 0.75", "Seen 3.75", "-> stop"}},
        // Parentheses pass their value on; a zero divisor inside them raises as the tree does.
        {"(A + 1)*(A + 2) + (A + 3)*(A + 4)", false, {"Seen 14", "Seen 26", "Seen 42", "-> stop"}},
        {"A*2 - (A - 1)*3", false, {"Seen 3", "Seen 2", "Seen 1", "-> stop"}},
        {"2/(A - 1) + (+A)", false, {"Seen -2", "-> error 511"}},
        // A unary minus turns a Real's zero -0. A literal takes the sign itself, but in
        // the 5.0 mode an integral one is an Int32 that the minus negates: its zero has
        // no sign, and the most negative one overflows: that body is left to the tree.
        {"-A*0.5 + 1", false, {"Seen 1", "Seen 0.5", "Seen 0", "-> stop"}},
        {"-(A - 1)", false, {"Seen 1", "Seen -0", "Seen -1", "-> stop"}},
        {"A*-(-3) + -2", false, {"Seen -2", "Seen 1", "Seen 4", "-> stop"}},
        {"-0*A", false, {"Seen -0", "Seen -0", "Seen -0", "-> stop"}, {"Seen 0", "Seen 0", "Seen 0", "-> stop"}},
        {"A + -MININT*A", false, {"Seen 0", "Seen 2147483649", "Seen 4294967298", "-> stop"}, {"-> error 514"}, false},
        // A built-in function over arithmetic.
        {"sqrt(A*A + 1)", true, {"Seen 1", "Seen 1.4142135623731", "Seen 2.23606797749979", "-> stop"}},
        {"sqrt(A*A + 1)", false, {"Seen 1", "Seen 1.4142135623731", "Seen 2.23606797749979", "-> stop"}},
    };
    for (const auto& c : cases)
        for (const bool debugging : {true, false}) {
            engineSession().debuggingEnabledForCompiler = debugging;
            RootContext* program = load(c.typed ? "userfunccall.qel" : "userfunccallany.qel");
            ASSERT_NE(program, nullptr);
            auto* half = dynamic_cast<Context*>(program->localFunctions()->getFunctionNamed("Half"));
            ASSERT_NE(half, nullptr);
            static_cast<Formula*>(half->deviceAt(0))->function(c.body);
            const std::string what = std::string(c.body) + (c.typed ? " typed" : "") + (debugging ? "" : " run-only");
            EXPECT_EQ(run(program), GetParam() == COMPAT_50 && !c.log50.empty() ? c.log50 : c.log) << what;
            if (GetParam() == COMPAT_3X) continue;
            const auto* code = static_cast<const PCode*>(half->pCode());
            ASSERT_NE(code, nullptr) << what;
            static const void* const noHandlers[RunCode::numHandlers] = {};
            const RunCode decoded(code->words(), RegisterCounts{code->numReals(), code->numBytes(), code->numQDCs()},
                                  code->refs(), true, noHandlers);
            EXPECT_EQ(decoded.quickBody() != nullptr, GetParam() != COMPAT_50 || c.planned50) << what;
        }
}

INSTANTIATE_TEST_SUITE_P(Modes, Formulas, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
