/*
 * Checks how names in a formula are bound, read and assigned in the three compatibility modes. The
 * fixture fills a table of names and a scope of declared variables, constants and functions, and
 * makes that scope the root. Most tests then evaluate formulas and compare the value or error as
 * text, while others look at the bound tree directly. Assignments change the fixture's values, so
 * the order of cases within a test matters.
 */
#include <gtest/gtest.h>

#include "expr/tests/evalfixture.h"
#include "runtime/collection.h"
#include "values/hal.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

// GoogleTest builds a new fixture for each test, so values assigned in one test do not reach the
// next through these members.
class NameBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        names.set("x", Real::new_()->realValue(2));
        // A name present without a value reads as Real 0, unlike an absent name, which raises
        // error 603.
        names.set("pin", nullptr);
        // Shares its name with a built-in function, to show which of the two a call finds in each
        // mode.
        names.set("abs", LongInt::new_()->longValue(-3));
        scope->declared["setVar"] = Real::new_()->realValue(10);
        // Declared but not yet set: reading it raises error 445 instead of giving 0.
        scope->declared["unsetVar"] = nullptr;
        scope->constants["volts"] = Real::new_()->realValue(1.5);
        scope->functions["userFn"] = userFunction;
        // The same object sits under two names, one of them a built-in's, so a call to sqrt can be
        // told apart by the object it binds to.
        scope->functions["sqrt"] = userFunction;
    }
    void TearDown() override {
        scope->free();
        // Freed once, apart from the scope, although the scope lists it twice.
        userFunction->free();
    }

    // Cases run in order against the same table and scope, so a later case sees what an earlier
    // one stored.
    void expectAll(std::initializer_list<FormulaCase> cases) {
        for (const FormulaCase& c : cases) EXPECT_EQ(evaluated(c.mode, c.formula, names.table()), c.expected) << c.formula;
    }

    // The tree of the formula, bound in the mode; the caller frees it.
    ExprNode* bound(std::int16_t mode, const char* formula) {
        // The old mode comes back on return, so only the parsing and binding happen in the
        // requested mode.
        ModeScope m(mode);
        auto* tree = static_cast<ExprNode*>(SymbolicExpr::parseIsIOAllowGuzinta(formula, false, true));
        tree->findAndBindToSymFunc(names.table());
        return tree;
    }

    EvalNames names;
    EvalScope* scope = EvalScope::new_();
    // Must stay declared after scope, since members are initialised in order of declaration and
    // this one takes the pointer.
    ScopeAsRoot root{scope};
    Object* userFunction = Real::new_();  // stands in for a user function object
};

TEST_F(NameBindingTest, UserFunctionsShadowBuiltInsOnlyIn3x) {
    struct BindCase {
        std::int16_t mode;
        bool user;
    };
    // The user function wins in COMPAT_3X and COMPAT_50, and the built-in wins in COMPAT_4X.
    for (const BindCase& c : {BindCase{COMPAT_3X, true}, BindCase{COMPAT_4X, false}, BindCase{COMPAT_50, true}}) {
        ExprNode* tree = bound(c.mode, "sqrt(4)");
        EXPECT_EQ(tree->symFunc() == userFunction, c.user) << c.mode;
        // A call bound to the user function has no table row, so this check expects the opposite
        // of the one above.
        EXPECT_EQ(tree->funcRow() != nullptr, !c.user) << c.mode;
        tree->free();
    }
    expectAll({
        {COMPAT_4X, "sqrt(4)", "Real 2"},
        // The stand-in is bound but cannot be called: only a fault of ours leaves a call unbound.
        {COMPAT_3X, "sqrt(4)",
         "error 999: Internal Error:  in doFuncGuts with no symFunc|This is a fault in Qel itself, not in the program "
         "or its files."},
        // In Standard mode the symbol table comes first: a pin named abs is no function.
        {COMPAT_50, "abs(1)",
         "error 440: Invalid operation for data type Local Input/Output Terminal, expected type ActiveX Object or "
         "Function|'obj(params)' requires a type ActiveX Automation for 'obj'"},
        {COMPAT_4X, "abs(-1)", "Real 1"},
    });
}

TEST_F(NameBindingTest, CalleesAndNamesOfATree) {
    ExprNode* tree = bound(COMPAT_3X, "userFn(userFn(X)) + sqrt(userFn(1)) + cos(0)");
    // Three userFn calls and the shadowed sqrt make four; cos stays a built-in and is not counted.
    EXPECT_EQ(tree->numCallees(), 4);
    Collection* callees = tree->allCalleesInto(Collection::new_());
    // The four calls share one function object, which is collected once.
    EXPECT_EQ(callees->size(), 1);
    callees->free();
    // The formula spells it X, so the match ignores case.
    EXPECT_TRUE(tree->referencesVariable("x"));
    EXPECT_FALSE(tree->referencesVariable("y"));
    tree->free();
    ExprNode* call = ExprNode::new_()->op(ExprOp::FUNCTION)->opStr("lib.fn");
    call->child(ExprNode::new_()->op(ExprOp::NAMECONST)->opStr("arg"));
    // The dotted name is tested part by part, and each part the predicate rejects is listed with a
    // space after it. Rejecting everything gives all three names; rejecting only those starting
    // with f leaves "fn ".
    EXPECT_EQ(call->invalidNamesFor([](const char*) { return false; }), "lib fn arg ");
    EXPECT_EQ(call->invalidNamesFor([](const char* n) { return n[0] != 'f'; }), "fn ");
    call->free();
}

TEST_F(NameBindingTest, ReadingNamesByMode) {
    expectAll({
        {COMPAT_50, "pin", "Real 0"},
        {COMPAT_4X, "pin * 3", "Real 0"},
        {COMPAT_3X, "setVar + 1", "Real 11"},
        {COMPAT_50, "setVar + 1", "Real 11"},
        {COMPAT_4X, "unsetVar", "error 445: Attempted access to Declared Variable unsetVar which has not yet been initialized "},
        {COMPAT_50, "unsetVar", "error 445: Attempted access to Declared Variable unsetVar which has not yet been initialized "},
        {COMPAT_50, "userFn + 1", "error 440: Invalid operation for data type UserFunction, expected a container"},
        {COMPAT_50, "volts * 2", "Real 3"},
        {COMPAT_4X, "nothing", "error 603: Variable was not found: nothing"},
    });
}

TEST_F(NameBindingTest, AssignmentStoresACopyWhereTheNameLives) {
    // setVar goes from 10 to 4 and then to 8 because the second assignment reads what the first
    // stored. Swapping those two cases would give 20 and then 4.
    expectAll({
        {COMPAT_50, "x = 5; x + 1", "Int32 6"},
        {COMPAT_4X, "pin = 2; pin", "Real 2"},
        {COMPAT_4X, "setVar = 4", "Real 4"},
        {COMPAT_50, "setVar = setVar * 2", "Real 8"},
        // An assignment creates no variable.
        {COMPAT_4X, "fresh = 1", "error 603: Variable was not found: fresh"},
        {COMPAT_50, "fresh = 1", "error 603: Variable was not found: fresh"},
        {COMPAT_50, "volts = 2",
         "error 440: Invalid operation for data type Built-in Constant for assignment to volts|Variable Name volts is "
         "already defined as a Built-In Constant with value 1.5|Built-In Constants are read-only"},
        {COMPAT_50, "userFn = 2",
         "error 440: Invalid operation for data type UserFunction, expected type Container for lhs of assignment: "
         "userFn"},
        {COMPAT_50, "SET x = 2", "error 313: 'SET x=a' is not supported for 'a' not an Object, don't use SET"},
    });
    // Reads the stored values themselves: x is still 5 after the refused SET, and volts keeps 1.5
    // after the refused assignment.
    EXPECT_EQ(names.at("x")->longValue(), 5);
    EXPECT_EQ(scope->declared["setVar"]->realValue(), 8);
    EXPECT_EQ(scope->constants["volts"]->realValue(), 1.5);
    // The globals of the compatibility modes take assignments once they exist.
    ScopeAsRoot noContext(nullptr);
    Container* one = LongInt::new_()->longValue(1);
    Hal::atGlobalSymbolPutValue("aGlobal", one);
    // The global must still read as 1 once this object is freed, since the next formula adds 41 to
    // it and expects 42.
    one->free();
    EXPECT_EQ(evaluated(COMPAT_4X, "aGlobal = aGlobal + 41", names.table()), "Real 42");
    // Reads the global directly, to show that the assignment changed it and did not merely answer
    // 42.
    EXPECT_EQ(Hal::atGlobalSymbol("aGlobal")->realValue(), 42);
}

}  // namespace
}  // namespace qel
