/*
 * Checks the arithmetic fast path of formula nodes: a text is parsed in a language mode, its tree
 * is run against a symbol table, and the number, array or error message that comes out is compared
 * with the expected one. The fixture fills a table before each test and frees it afterwards, and
 * the tests reach it through testSymbols(). A tree made by a parse belongs to the test, which
 * frees it, and so does an array answer written to a SimpleValue. Mode matters both at the parse
 * and at the run, so eval() uses the same one for both.
 */
#include "expr/smplnode.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/tests/parsecase.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

// Names of the tests' formulas; the table owns their values.
TermSymTab*& testSymbols() {
    // Null outside a test: SetUp makes the table, and TearDown clears the pointer after freeing
    // it.
    static TermSymTab* table = nullptr;
    return table;
}

class SmplNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testSymbols() = TermSymTab::new_();
        // The 1 gives the value to the table, so the tests do not free what they put in.
        auto put = [](const char* name, Container* value) { testSymbols()->atNamePutValueOwnedDirty(name, value, 1, 0); };
        // This is the largest 32-bit signed integer, so adding 1 overflows, while big-1+1, taken
        // left to right, stays in range.
        put("big", LongInt::new_()->longValue(2147483647));
        put("m7", LongInt::new_()->longValue(-7));
        put("two", LongInt::new_()->longValue(2));
        put("half", Real::new_()->realValue(0.5));
        // A name without a value is still found: none+1 gives real 1, where the unknown nothere
        // raises.
        put("none", nullptr);
        Real* ramp = Real::new_();
        ramp->numDims(1);
        ramp->curNumElements(3);
        for (int i = 0; i < 3; ++i) ramp->realValueAt(i + 1.0, i);
        put("ramp", ramp);
    }
    void TearDown() override {
        testSymbols()->free();
        testSymbols() = nullptr;
    }

    // Parses in the mode and runs the fast path; kind and number, or the error.
    static std::string eval(std::int16_t mode, const char* text) {
        ParseOutcome parsed = parseWith({mode, false, false}, text);
        // The cast gives null both for a parse that left no tree and for a tree of another class,
        // so both answer "not simple".
        auto* node = dynamic_cast<SmplNode*>(parsed.tree);
        if (!node) {
            if (parsed.tree) parsed.tree->free();
            return "not simple";
        }
        ModeScope scope(mode);
        SimpleValue v;
        // The error is caught here so that the node is freed and the error state cleared before
        // the result is looked at.
        const Raised r = raised([&] { node->simpleEvalWithResult(testSymbols(), &v); });
        node->free();
        errClear();
        if (r.code) return r.message;
        char out[80];
        // Seventeen significant digits tell any two doubles apart. For an array the first and
        // third elements are summed: ramp+ramp is 2, 4, 6, giving 8, so that branch needs a Real
        // of at least three elements.
        if (v.kind == SimpleValue::Int32) std::snprintf(out, sizeof out, "int %d", v.i);
        else if (v.kind == SimpleValue::Double) std::snprintf(out, sizeof out, "real %.17g", v.d);
        else std::snprintf(out, sizeof out, "value %s[%d] sum %g", v.value->typeStr(), v.value->curNumElements(),
                           static_cast<Real*>(v.value)->realValueAt(0) + static_cast<Real*>(v.value)->realValueAt(2));
        if (v.value) v.value->free();
        return out;
    }
};

TEST_F(SmplNodeTest, FastPath) {
    // m7-big-big overflows at its first step: -7-2147483647 is -2147483654, below the 32-bit
    // minimum of -2147483648. Integer division drops the fraction towards zero, so -7/2 gives -3,
    // not -4.
    const struct {
        std::int16_t mode;
        const char* text;
        const char* result;
    } cases[] = {
        {COMPAT_50, "2+3", "int 5"},
        {COMPAT_50, "2+3.5", "real 5.5"},
        {COMPAT_50, "7/2", "real 3.5"},
        // Literals are reals outside 5.0 mode; Int32 operands divide as integers there.
        {COMPAT_4X, "7/2", "real 3.5"},
        {COMPAT_50, "m7/two", "real -3.5"},
        {COMPAT_4X, "m7/two", "int -3"},
        {COMPAT_3X, "m7/(two)", "int -3"},
        // An operand the fast path does not know is evaluated in full.
        {COMPAT_50, "asInt32(7)/2", "real 3.5"},
        {COMPAT_50, "(2+3)*4-1", "int 19"},
        {COMPAT_50, "half*4", "real 2"},
        {COMPAT_50, "none+1", "real 1"},
        {COMPAT_50, "big+1", "Numeric data overflow in function +"},
        {COMPAT_50, "big*2", "Numeric data overflow in function *"},
        {COMPAT_50, "m7-big-big", "Numeric data overflow in function -"},
        {COMPAT_50, "big-1+1", "int 2147483647"},
        {COMPAT_50, "7/0", "Division/Modulo by zero"},
        {COMPAT_50, "7.0/0", "Division/Modulo by zero"},
        {COMPAT_50, "7/-0.0", "Division/Modulo by zero"},
        {COMPAT_50, "nothere+1", "Variable was not found: nothere"},
        {COMPAT_50, "ramp+ramp", "value Real[3] sum 8"},
        {COMPAT_50, "2*ramp", "value Real[3] sum 8"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.mode, c.text), c.result) << c.mode << " " << c.text;
}

TEST_F(SmplNodeTest, EvalAnswersAValue) {
    ParseOutcome parsed = parseWith({COMPAT_50, false, false}, "5");
    ModeScope scope(COMPAT_50);
    // A literal looks up no name, so no table is needed.
    Container* five = static_cast<SmplNode*>(parsed.tree)->evalWith(nullptr);
    EXPECT_STREQ(five->typeStr(), "Int32");
    EXPECT_EQ(five->longValue(), 5);
    five->free();
    parsed.tree->free();
}

// A formula run again finds each name where its table holds it now: after earlier
// entries went, after the name left and came back at the end, in another table, and
// not at all once it is gone. An assignment stores where the name is now.
TEST_F(SmplNodeTest, NamesAreFoundWhereTheTableHoldsThemNow) {
    ModeScope scope(COMPAT_3X);
    ParseOutcome read = parseWith({COMPAT_3X, false, false}, "half*4+two");
    ParseOutcome assign = parseWith({COMPAT_3X, false, true}, "two = half + 1");
    ASSERT_NE(dynamic_cast<SmplNode*>(read.tree), nullptr);
    ASSERT_EQ(assign.code, 0) << assign.message;
    auto run = [&](TermSymTab* table) {
        SimpleValue v;
        const Raised r = raised([&] { static_cast<SmplNode*>(read.tree)->simpleEvalWithResult(table, &v); });
        errClear();
        char out[40];
        // Both arms become double, so %g fits an Int32 answer as well.
        std::snprintf(out, sizeof out, "%g", v.kind == SimpleValue::Int32 ? v.i : v.d);
        return r.code ? r.message : std::string(out);
    };
    auto stored = [&](TermSymTab* table) {
        // The assignment is run for its effect on the table; its answer, if there is one, is freed
        // and the stored value is read back by name.
        if (Container* answer = static_cast<ExprNode*>(assign.tree)->evalWith(table)) answer->free();
        return static_cast<Container*>(table->atName("two"))->realValue();
    };
    Owned<TermSymTab> other(TermSymTab::new_());
    other->atNamePutValueOwnedDirty("two", LongInt::new_()->longValue(1), 1, 0);
    other->atNamePutValueOwnedDirty("half", Real::new_()->realValue(2.5), 1, 0);

    EXPECT_EQ(run(testSymbols()), "4");
    // big and m7 were put in ahead of two and half; with them gone the answer must still be
    // 0.5*4+2 = 4.
    testSymbols()->removeSymbol("big");
    testSymbols()->removeSymbol("m7");
    EXPECT_EQ(run(testSymbols()), "4");
    EXPECT_EQ(stored(testSymbols()), 1.5);
    testSymbols()->removeSymbol("half");
    // The name comes back in capitals and is still found as half, so lookup ignores case: 3*4+1.5
    // = 13.5, with the 1.5 that the assignment stored.
    testSymbols()->atNamePutValueOwnedDirty("HALF", Real::new_()->realValue(3), 1, 0);
    EXPECT_EQ(run(testSymbols()), "13.5");
    EXPECT_EQ(run(other.get()), "11");
    EXPECT_EQ(stored(other.get()), 3.5);
    // Each table keeps its own two: 3+1 = 4 goes in here, though the run before wrote 3.5 to the
    // other, and the next read gives 3*4+4 = 16.
    EXPECT_EQ(stored(testSymbols()), 4);
    EXPECT_EQ(run(testSymbols()), "16");
    testSymbols()->removeSymbol("half");
    EXPECT_EQ(run(testSymbols()), "Variable was not found: half");
    read.tree->free();
    assign.tree->free();
}

// A chain of a hundred thousand additions neither overflows the stack when it is
// evaluated, printed, copied or freed.
TEST_F(SmplNodeTest, LongChains) {
    std::string text = "1";
    // Each pass adds one operator, so the sum is 1+100000 = 100001, and a walk that recursed at
    // each operator would go a hundred thousand calls deep.
    for (int i = 0; i < 100000; ++i) text += "+1";
    ParseOutcome parsed = parseWith({COMPAT_50, false, false}, text.c_str());
    ASSERT_EQ(parsed.code, 0) << parsed.message;
    auto* tree = static_cast<SmplNode*>(parsed.tree);
    SimpleValue v;
    tree->simpleEvalWithResult(nullptr, &v);
    EXPECT_EQ(v.i, 100001);
    EXPECT_EQ(tree->text(), text);
    // The two trees are freed separately below, so the copy must share no nodes with the original.
    Object* twin = tree->copy();
    EXPECT_EQ(static_cast<ExprNode*>(twin)->text(), text);
    EXPECT_STREQ(tree->helpLink(), "add");
    twin->free();
    tree->free();
}

}  // namespace
}  // namespace qel
