#include "expr/callplan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "expr/symbolicexpr.h"
#include "expr/tests/parsecase.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

// A function of one Real that answers twice its argument, telling what it was lent and
// how often it ran whole. Like the model's functions it refuses a lent value of another
// class, and raises 700 on a lent argument of -1.
class LendingCallee : public Object, public FormulaCallee {
    QEL_CLASS(LendingCallee, Object)
public:
    void bindCaller(Object*) override {}
    void unbindCaller(Object*) override {}
    Container* callFromFormula(Object*, Container** area, int count) override {
        ++whole;
        const bool real = count == 1 && area[0] && area[0]->class_() == Real::classRecord();
        return Real::new_()->realValue(real ? 2 * area[0]->realValue() : -1);
    }
    Container* callFromFormulaLent(Container** args, int count, Container* spare) override {
        if (count != 1 || args[0]->class_() != Real::classRecord()) return nullptr;
        if (args[0]->realValue() == -1) errorNumber(700);
        lent.push_back(args[0]);
        static_cast<Real*>(spare)->realValue(2 * args[0]->realValue());
        return spare;
    }
    std::vector<const Container*> lent;
    int whole = 0;
};
QEL_DEFINE_CLASS(LendingCallee, nullptr);

namespace {

class CallPlanTest : public ::testing::Test {
public:
    void SetUp() override {
        f = LendingCallee::new_();
        g = LendingCallee::new_();
        e = SymbolicExpr::new_();
        table = TermSymTab::new_();
        other = TermSymTab::new_();
        put(table, "i", Real::new_()->realValue(3));
        put(other, "a", Real::new_()->realValue(10));
        put(other, "i", Real::new_()->realValue(5));
    }
    void TearDown() override {
        e->free();
        table->free();
        other->free();
        f->free();
        g->free();
    }
    static void put(TermSymTab* names, const char* name, Container* value) {
        names->atNamePutValueOwnedDirty(name, value, 1, 0);
    }
    // The text parsed, its call bound to f, and run on the table twice: the tree's way,
    // which leaves the answer the plan writes into, then the plan's, which finds the
    // names' places and the function (what it lent is forgotten).
    Container* firstRun(const char* text) {
        e->text(text);
        call()->bind(f);
        Container* answer = e->evalWith(table);
        EXPECT_EQ(f->whole, 1);
        EXPECT_EQ(e->evalWith(table), answer);
        EXPECT_EQ(f->lent.size(), 1u);
        f->lent.clear();
        return answer;
    }
    ExprNode* call() const {
        ExprNode* tree = e->exprTree();
        return tree->op() == ExprOp::FUNCTION ? tree : tree->childNode();
    }

    ModeScope mode{COMPAT_3X};
    LendingCallee* f = nullptr;
    LendingCallee* g = nullptr;
    SymbolicExpr* e = nullptr;
    TermSymTab* table = nullptr;
    TermSymTab* other = nullptr;
};

// Run again, a call on a name lends the function the table's own value and takes the
// answer in the last one; each change the plan could miss makes it read or call anew.
TEST_F(CallPlanTest, ACallAgainLendsTheValueItsNameHasNow) {
    const struct {
        const char* change;
        void (*make)(CallPlanTest&);
        const char* table;   // the table the second run is given
        const char* callee;  // the function lent to: f, g, or none
        double answer;
    } cases[] = {
        {"none", [](CallPlanTest&) {}, "table", "f", 6},
        {"a new value", [](CallPlanTest& t) { put(t.table, "i", Real::new_()->realValue(7)); }, "table", "f", 14},
        {"a table of another layout", [](CallPlanTest&) {}, "other", "f", 10},
        {"the call bound anew", [](CallPlanTest& t) { t.call()->bind(t.g); }, "table", "g", 6},
        {"a value the function refuses", [](CallPlanTest& t) { put(t.table, "i", CString::new_()->str("3")); },
         "table", "none", -1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Container* first = firstRun("F(i)");
        c.make(*this);
        TermSymTab* names = std::string(c.table) == "table" ? table : other;
        Container* answer = e->evalWith(names);
        const std::string callee = c.callee;
        LendingCallee* lentTo = callee == "f" ? f : callee == "g" ? g : nullptr;
        if (lentTo) {
            ASSERT_EQ(lentTo->lent.size(), 1u) << c.change;
            EXPECT_EQ(lentTo->lent[0], static_cast<const Object*>(names->atName("i"))) << c.change;
            EXPECT_EQ(answer, first) << c.change;
        }
        EXPECT_EQ(f->lent.size() + g->lent.size(), lentTo ? 1u : 0u) << c.change;
        // A refused value goes the whole way, as the tree evaluator hands it on.
        EXPECT_EQ(f->whole + g->whole, lentTo ? 1 : 2) << c.change;
        EXPECT_EQ(answer->realValue(), c.answer) << c.change;
    }
}

// The compiled modes lend nothing, by the plan or by the tree: every run hands the
// function copies, and it runs whole.
TEST_F(CallPlanTest, OutsideThe3xModeNothingIsLent) {
    for (const std::int16_t compat : {COMPAT_4X, COMPAT_50}) {
        TearDown();
        SetUp();
        ModeScope compiled{compat};
        e->text("F(i)");
        call()->bind(f);
        for (int run = 1; run <= 2; ++run) {
            EXPECT_EQ(e->evalWith(table)->realValue(), 6) << compat;
            EXPECT_EQ(f->whole, run) << compat;
        }
        EXPECT_TRUE(f->lent.empty()) << compat;
    }
}

// Where the tree evaluator would not lend, nothing is called before it raises as ever:
// a name gone from the table, a call no longer bound; and the function's own raise
// comes out.
TEST_F(CallPlanTest, WhatTheTreeRaisesItRaisesAndTheFunctionsRaiseComesOut) {
    const struct {
        const char* text;
        void (*before)(CallPlanTest&);
        void (*between)(CallPlanTest&);
        int code;
    } cases[] = {
        {"F(j)", [](CallPlanTest& t) { put(t.table, "j", Real::new_()->realValue(1)); },
         [](CallPlanTest& t) { (void)t.table->removeSymbol("j"); }, 603},
        {"F(i)", [](CallPlanTest&) {}, [](CallPlanTest& t) { t.call()->unbindFromSymFunc(); }, 602},
        {"F(i)", [](CallPlanTest&) {}, [](CallPlanTest& t) { put(t.table, "i", Real::new_()->realValue(-1)); }, 700},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        c.before(*this);
        (void)firstRun(c.text);
        c.between(*this);
        EXPECT_EQ(raisedCode([&] { (void)e->evalWith(table); }), c.code) << c.text;
        errClear();
        EXPECT_TRUE(f->lent.empty()) << c.text;
        EXPECT_EQ(f->whole, 1) << c.text;
    }
}

}  // namespace
}  // namespace qel
