#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "expr/realplan.h"
#include "expr/symbolicexpr.h"
#include "expr/tests/parsecase.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/hal.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

constexpr double none = NAN;  // nil expected

double realOf(Container* value) { return value ? value->realValue() : none; }

// Main declares g and y, Outer (in Main) y, x and w, Inner (in Outer) x without value
// and z without value; the local function Scale declares u. Two globals exist, one
// without value.
class ContextLookup : public KindTableTest {
protected:
    void SetUp() override {
        KindTableTest::SetUp();
        root = make<RootContext>();
        outer = Context::new_();
        root->addDevice(outer);
        inner = Context::new_();
        outer->addDevice(inner);
        function = UserFunc::new_();
        function->name("Scale");
        root->addLocalUF(function);
        declare(root, "g", 1);
        declare(root, "y", 1);
        declare(outer, "y", 2);
        declare(outer, "x", 2);
        declare(outer, "w", 3);
        declare(inner, "x", none);
        declare(inner, "z", none);
        declare(function, "u", 4);
        Owned<Container> global(realScalar(9));
        Hal::atGlobalSymbolPutValue("lookupGlobal", global.get());
        Hal::atGlobalSymbolPutValue("lookupEmptyGlobal", nullptr);
    }
    static void declare(Context* c, const char* name, double v) {
        c->declareVariableScope(named(realScalar(0), name), NPortDevice::contextScope);
        if (!std::isnan(v)) c->setDeclaredVariableValue(name, realScalar(v));
    }
    RootContext* root = nullptr;
    Context* outer = nullptr;
    Context* inner = nullptr;
    UserFunc* function = nullptr;
};

TEST_F(ContextLookup, StandardModeFindsTheNearestName) {
    ModeScope mode(COMPAT_50);
    struct Case {
        const char* from;
        const char* name;
        bool found;
        std::int16_t type;
        bool isSet;
        double value;
    };
    const Case cases[] = {
        {"inner", "Y", true, NS_CONTEXT_DECLARED, true, 2},          // the nearest of two
        {"inner", "x", true, NS_CONTEXT_DECLARED, false, none},      // the nearest, without value
        {"inner", "g", true, NS_CONTEXT_DECLARED, true, 1},          // the main program's
        {"inner", "lookupGlobal", true, NS_UNDECLARED_GLOBAL, true, 9},
        {"inner", "lookupEmptyGlobal", true, NS_UNDECLARED_GLOBAL, false, none},
        {"inner", "nothing", false, 0, false, none},
        {"function", "u", true, NS_CONTEXT_DECLARED, true, 4},
        {"function", "y", true, NS_CONTEXT_DECLARED, true, 1},       // the program's names
        {"function", "w", false, 0, false, none},                    // not a caller's
    };
    for (const Case& k : cases) {
        Context* from = std::string(k.from) == "inner" ? inner : static_cast<Context*>(function);
        NsItem item;
        item.found = true;  // stale
        const std::string what = std::string(k.from) + " " + k.name;
        EXPECT_EQ(from->findClosestItemNamedInto(k.name, &item), k.found) << what;
        EXPECT_EQ(item.found, k.found) << what;
        EXPECT_EQ(item.type, k.type) << what;
        EXPECT_EQ(item.isSet, k.isSet) << what;
        EXPECT_EQ(item.overWritable, k.found) << what;
        const double v = realOf(dynamic_cast<Container*>(item.value));
        if (std::isnan(k.value)) EXPECT_TRUE(std::isnan(v)) << what;
        else EXPECT_EQ(v, k.value) << what;
    }
    NsItem item;
    ASSERT_TRUE(inner->findClosestItemNamedInto("SCALE", &item));
    EXPECT_EQ(item.type, NS_USER_FUNCTION);
    EXPECT_EQ(item.value, function);
    EXPECT_FALSE(item.overWritable);
}

TEST_F(ContextLookup, CompatibilityModesFindTheNearestValue) {
    ModeScope mode(COMPAT_4X);
    struct Case {
        const char* from;
        const char* name;
        double value;
        bool notSetYet;
        bool found;
    };
    const Case cases[] = {
        {"inner", "x", 2, true, true},  // past the declaration without value
        {"inner", "y", 2, false, true},
        {"inner", "g", 1, false, true},
        {"inner", "z", none, true, false},
        {"inner", "lookupGlobal", 9, false, false},
        {"inner", "lookupEmptyGlobal", none, false, true},
        {"inner", "nothing", none, false, false},
        {"function", "u", 4, false, true},
        {"function", "g", none, false, false},  // a function's walk ends at itself
    };
    for (const Case& k : cases) {
        Context* from = std::string(k.from) == "inner" ? inner : static_cast<Context*>(function);
        bool notSetYet = true, found = true;  // stale
        const std::string what = std::string(k.from) + " " + k.name;
        const double v = realOf(from->findClosestVariableWithNameNotSetYetFound(k.name, &notSetYet, &found));
        if (std::isnan(k.value)) EXPECT_TRUE(std::isnan(v)) << what;
        else EXPECT_EQ(v, k.value) << what;
        EXPECT_EQ(notSetYet, k.notSetYet) << what;
        EXPECT_EQ(found, k.found) << what;
    }
    ModeScope standard(COMPAT_50);
    bool notSetYet = false, found = false;
    const Raised r = raised([&] { inner->findClosestVariableWithNameNotSetYetFound("x", &notSetYet, &found); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("shouldnt be in findClosestVar in 50"), std::string::npos) << r.message;
    errClear();
}

TEST_F(ContextLookup, TheDeclaringContextIsFoundOutwards) {
    EXPECT_EQ(inner->findClosestContextDeclaringVariable("X"), inner);
    EXPECT_EQ(inner->findClosestContextDeclaringVariable("y"), outer);
    EXPECT_EQ(inner->findClosestContextDeclaringVariable("g"), root);
    EXPECT_EQ(function->findClosestContextDeclaringVariable("g"), root);  // past the function
    EXPECT_EQ(inner->findClosestContextDeclaringVariable("nothing"), nullptr);
    EXPECT_EQ(inner->declaredValueOf("z")->evaltype(), EVAL_REAL);  // the type, without value
    EXPECT_EQ(inner->declaredValueOf("y")->realValue(), 2);
    EXPECT_EQ(inner->declaredValueOf("nothing"), nullptr);

    ModeScope standard(COMPAT_50);
    EXPECT_EQ(inner->findClosestContextWithLocConVar("g"), root);
    Raised r = raised([&] { inner->findClosestContextWithLocConVar("nothing"); });
    EXPECT_EQ(r.code, 603);
    EXPECT_NE(r.message.find("nothing"), std::string::npos) << r.message;
    errClear();
    ModeScope compatible(COMPAT_4X);
    r = raised([&] { inner->findClosestContextWithLocConVar("g"); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("shouldnt be in findClosestContWV in non-50"), std::string::npos) << r.message;
    errClear();
}

// The nearest declaration takes the value; the value stays the caller's when this
// answers false or raises (freeing it here would be caught as a second free).
TEST_F(ContextLookup, AnAssignmentGoesToTheNearestDeclaration) {
    EXPECT_TRUE(inner->setClosestDeclaredVariable("Y", realScalar(5)));
    EXPECT_EQ(outer->valueAtOffset(0)->realValue(), 5);
    EXPECT_EQ(root->valueAtOffset(1)->realValue(), 1);
    EXPECT_TRUE(inner->setClosestDeclaredVariable("x", longScalar(6)));  // converted
    EXPECT_TRUE(inner->isVariableSetAtOffset(0));
    EXPECT_EQ(inner->valueAtOffset(0)->evaltype(), EVAL_REAL);
    EXPECT_EQ(inner->valueAtOffset(0)->realValue(), 6);
    EXPECT_EQ(outer->valueAtOffset(1)->realValue(), 2);

    Container* mine = value(realScalar(1));
    EXPECT_FALSE(inner->setClosestDeclaredVariable("nothing", mine));
    Container* wrongShape = value(realArray({1, 2}));
    EXPECT_EQ(raisedCode([&] { inner->setClosestDeclaredVariable("y", wrongShape); }), 444);
    errClear();
    EXPECT_EQ(outer->valueAtOffset(0)->realValue(), 5);
    Container* control = value(named(realScalar(0), "control"));
    outer->declareVariableByRefScope(control, true, NPortDevice::contextScope);
    EXPECT_EQ(raisedCode([&] { inner->setClosestDeclaredVariable("control", mine); }), 444);
    errClear();
    outer->removeDeclaredVariableScope("control", NPortDevice::contextScope);
}

TEST_F(ContextLookup, UserFunctionsAreTheMainProgramsOwn) {
    EXPECT_EQ(inner->symFuncNamed("scale"), function);
    EXPECT_EQ(function->symFuncNamed("Scale"), function);
    // "local" names the program's own library.
    EXPECT_EQ(inner->symFuncNamed("LOCAL.Scale"), function);
    EXPECT_EQ(inner->symFuncNamed("other.Scale"), nullptr);
    EXPECT_EQ(inner->symFuncNamed("Other"), nullptr);
    EXPECT_EQ(make<Context>()->symFuncNamed("Scale"), nullptr);
}

// What a context turns into when it changes kind.
class LookupOtherKind : public Context {
    QEL_CLASS(LookupOtherKind, Context)
};
QEL_DEFINE_CLASS(LookupOtherKind, nullptr);

Object* formulaScope = nullptr;
Object* answerFormulaScope() { return formulaScope; }

// A formula in Inner assigning w, which Outer declares: what the expression layer
// and the compiled code ask of the scope.
TEST_F(ContextLookup, FormulasReadAndAssignDeclaredVariables) {
    formulaScope = inner;
    ExprNode::setWorkspaceHooks(answerFormulaScope, nullptr);
    for (const std::int16_t m : {COMPAT_50, COMPAT_4X}) {
        ModeScope mode(m);
        outer->setDeclaredVariableValue("w", realScalar(3));
        for (const double expected : {2.5, 2.25}) {
            Owned<Object> tree(SymbolicExpr::parseIsIOAllowGuzinta("w = w*0.5 + 1", false, true));
            auto* formula = dynamic_cast<ExprNode*>(tree.get());
            ASSERT_NE(formula, nullptr);
            Owned<Container> result(formula->evalSingleExprWith(nullptr));
            EXPECT_EQ(outer->valueAtOffset(2)->realValue(), expected) << "mode " << m;
        }
        // Reading a variable without value is refused.
        Owned<Object> tree(SymbolicExpr::parseIsIOAllowGuzinta("z + 1", false, true));
        auto* reading = dynamic_cast<ExprNode*>(tree.get());
        ASSERT_NE(reading, nullptr);
        EXPECT_EQ(raisedCode([&] { Owned<Container> value(reading->evalSingleExprWith(nullptr)); }), 445) << "mode " << m;
        errClear();
    }
    ExprNode::setWorkspaceHooks(nullptr, nullptr);
    formulaScope = nullptr;

    // Compiled code names the declaring context and reads its table by selector.
    auto* scope = dynamic_cast<NameScope*>(static_cast<Object*>(inner));
    ASSERT_NE(scope, nullptr);
    Object* owner = scope->findClosestContextDeclaringVariable("w");
    ASSERT_TRUE(owner && owner->respondsTo("declaredVars"));
    auto* table = dynamic_cast<DeclSymTab*>(reinterpret_cast<Object*>(owner->perform("declaredVars")));
    ASSERT_NE(table, nullptr);
    const int i = table->offsetOfNameEvenIfNotSet("w");
    EXPECT_TRUE(table->setYetAtOffset(i));
    EXPECT_EQ(table->valueAtOffset(i)->realValue(), 2.25);
}

// One formula evaluated again and again, as a running program does, while the
// declarations it found change between evaluations.
TEST_F(ContextLookup, AFormulaEvaluatedAgainFollowsChangedDeclarations) {
    formulaScope = inner;
    ExprNode::setWorkspaceHooks(answerFormulaScope, nullptr);
    ModeScope mode(COMPAT_4X);
    auto evalOnce = [](Object* tree) {
        Owned<Container> result(static_cast<ExprNode*>(tree)->evalSingleExprWith(nullptr));
        return result ? result->realValue() : none;
    };
    Owned<Object> readX(SymbolicExpr::parseIsIOAllowGuzinta("x", false, true));
    Owned<Object> readY(SymbolicExpr::parseIsIOAllowGuzinta("y", false, true));
    // Inner's x has no value: Outer's answers, until Inner's gets one.
    EXPECT_EQ(evalOnce(readX.get()), 2);
    EXPECT_EQ(evalOnce(readX.get()), 2);
    inner->setDeclaredVariableValue("x", realScalar(7));
    EXPECT_EQ(evalOnce(readX.get()), 7);
    inner->removeDeclaredVariableScope("x", NPortDevice::contextScope);
    EXPECT_EQ(evalOnce(readX.get()), 2);
    // Inner moved from Outer into Main reads Main's y.
    EXPECT_EQ(evalOnce(readY.get()), 2);
    outer->removeDevice(inner);
    root->addDevice(inner);
    EXPECT_EQ(evalOnce(readY.get()), 1);

    // Assignments stored again in the same declaration: a Real in place, an Int32
    // converted, and a Real once more.
    Owned<Object> assign(SymbolicExpr::parseIsIOAllowGuzinta("y = y*0.5 + 1", false, true));
    Owned<Object> assignInt(SymbolicExpr::parseIsIOAllowGuzinta("y = 4", false, true));
    for (const double expected : {1.5, 1.75}) {
        evalOnce(assign.get());
        EXPECT_EQ(root->valueAtOffset(1)->realValue(), expected);
    }
    evalOnce(assignInt.get());
    evalOnce(assignInt.get());
    EXPECT_EQ(root->valueAtOffset(1)->evaltype(), EVAL_REAL);
    evalOnce(assign.get());
    EXPECT_EQ(root->valueAtOffset(1)->realValue(), 3);
    EXPECT_EQ(root->valueAtOffset(0)->realValue(), 1);  // g untouched
    ExprNode::setWorkspaceHooks(nullptr, nullptr);
    formulaScope = nullptr;
}

// A formula owned by an object, evaluated turn after turn as a running 3.x program
// does: through the Real plan where it answers, else the tree evaluator.
struct PlannedFormula {
    PlannedFormula(const char* text, NPortDevice* owner)
        : tree(SymbolicExpr::parseIsIOAllowGuzinta(text, false, true)), formula(dynamic_cast<ExprNode*>(tree.get())) {
        if (!formula) return;
        formula->owningNPort(owner);
        plan = RealPlan::of(formula);
    }
    void turns(int n) {
        for (int i = 0; i < n; ++i) {
            if (plan->run(table.get(), answer.get())) {
                ++planned;
                continue;
            }
            Container* value = formula->evalSingleExprInto(table.get(), answer.get());
            if (value != answer.get()) answer.reset(value);
        }
    }
    Owned<Object> tree;
    ExprNode* formula;
    std::unique_ptr<RealPlan> plan;
    Owned<TermSymTab> table{TermSymTab::new_()};
    Owned<Container> answer;
    int planned = 0;  // turns the plan answered
};

// A formula assigning y, evaluated turn after turn as a running 3.x program does (the
// Real plan where it answers), follows its object into another context, and follows
// the formula handed to another object.
TEST_F(ContextLookup, APlannedFormulaAssignsWhereItsObjectIsNow) {
    ModeScope mode(COMPAT_3X);
    enum class Change { objectMoved, formulaHandedOn };
    for (const Change change : {Change::objectMoved, Change::formulaHandedOn}) {
        SCOPED_TRACE(change == Change::objectMoved ? "object moved" : "formula handed on");
        outer->setDeclaredVariableValue("y", realScalar(2));
        root->setDeclaredVariableValue("y", realScalar(1));
        NPortDevice* first = NPortDevice::new_();
        outer->addDevice(first);
        NPortDevice* second = NPortDevice::new_();
        root->addDevice(second);
        PlannedFormula f("y = y + 0.5", first);
        ASSERT_NE(f.plan, nullptr);
        f.turns(3);
        EXPECT_EQ(outer->valueAtOffset(0)->realValue(), 3.5);
        const int plannedBefore = f.planned;
        if (change == Change::objectMoved) {
            outer->removeDevice(first);
            root->addDevice(first);
        } else {
            f.formula->owningNPort(second);
        }
        f.turns(3);
        EXPECT_EQ(root->valueAtOffset(1)->realValue(), 2.5);
        EXPECT_EQ(outer->valueAtOffset(0)->realValue(), 3.5);
        // The plan answered on both sides of the change.
        EXPECT_GT(plannedBefore, 0);
        EXPECT_GT(f.planned, plannedBefore);
    }
}

// A formula assigning y (reading no other name) in a context that then changes kind,
// and so address, assigns there; y's data shared, so that it is not stored in place.
TEST_F(ContextLookup, APlannedFormulaAssignsInAContextThatChangedKind) {
    ModeScope mode(COMPAT_3X);
    Context* box = Context::new_();
    outer->addDevice(box);
    declare(box, "y", 5);
    NPortDevice* owner = NPortDevice::new_();
    box->addDevice(owner);
    PlannedFormula f("y = 0.5 + 1", owner);
    ASSERT_NE(f.plan, nullptr);
    f.turns(2);
    Context* changed = box->transformIntoKind(LookupOtherKind::classRecord());
    changed->setDeclaredVariableValue("y", realScalar(5));
    const int plannedBefore = f.planned;
    Owned<Container> sharer(
        Container::makeContainerWrapperFor(qdcRetain(const_cast<QDC*>(changed->valueAtOffset(0)->qdp()))));
    f.turns(2);
    EXPECT_EQ(changed->valueAtOffset(0)->realValue(), 1.5);
    EXPECT_EQ(sharer->realValue(), 5);
    EXPECT_GT(f.planned, plannedBefore);
}

}  // namespace
}  // namespace qel
