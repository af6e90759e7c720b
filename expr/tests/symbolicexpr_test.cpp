/*
 * Checks how a formula object stores its text, turns it into a tree and evaluates it. Setting the
 * text parses it at once and stores a normal form, while storeTextAt just stores and leaves the
 * parse to parseFullLine or reparseIsIO. The fixture installs hooks that answer from the globals
 * loading and forced and that count the parse errors shown, so a test steers the parser by setting
 * the flags. Answers of an evaluation stay with the expression, and the tests do not free them.
 */
#include "expr/symbolicexpr.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/exprnode.h"
#include "expr/smplnode.h"
#include "expr/tests/parsecase.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

// The hook lambdas capture nothing, so what they read and write lives at namespace scope; SetUp
// resets the flags and the count for each test.
bool loading = false, forced = false;
int shown = 0;
std::string shownMessage;

class SymbolicExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        loading = forced = false;
        shown = 0;
        FormulaHooks hooks;
        hooks.programLoading = [] { return loading; };
        hooks.force50 = [] { return forced; };
        hooks.showParseError = [] {
            ++shown;
            shownMessage = errorState.errorMessageBuffer;
        };
        // The hooks go in before the expression is made and come out after it is freed, so they
        // are in place for its whole life.
        SymbolicExpr::setHooks(hooks);
        e = SymbolicExpr::new_();
    }
    void TearDown() override {
        e->free();
        SymbolicExpr::setHooks({});
    }

    // The stored text, the tree's kind and its printed form.
    std::string state() const {
        // The number is the tree's op: "a+b | 100 a+b" means stored text a+b, op 100 and the tree
        // printed back. An empty text or a bare comment has no tree and ends in nil.
        const ExprNode* tree = e->exprTree();
        return std::string(e->textAt(0)) + " | " + (tree ? std::to_string(static_cast<int>(tree->op())) + " " + tree->text() : "nil");
    }

    SymbolicExpr* e = nullptr;
};

// A text typed in a mode, with assignment allowed or not, and the state it leaves.
struct TypedCase {
    std::int16_t mode;
    bool guzinta;
    const char* typed;
    const char* state;
};

TEST_F(SymbolicExprTest, StoresTheNormalForm) {
    // The stored text follows the tree's printed form: blanks around + go, mod becomes MOD while
    // names keep their case, and a list written with blanks gets its commas in 4X mode.
    const TypedCase cases[] = {
        {COMPAT_50, false, "a + b", "a+b | 100 a+b"},
        {COMPAT_50, false, "Alpha mod B", "Alpha MOD B | 105 Alpha MOD B"},
        {COMPAT_50, false, "", " | nil"},
        {COMPAT_50, false, "// only a note", "// only a note | nil"},
        {COMPAT_50, true, "x=1", "x = 1 | 3013 x = 1"},
        {COMPAT_4X, false, "[1 2 3]", "[1, 2, 3] | 3081 [1, 2, 3]"},
        {COMPAT_4X, false, "[1, 2]", "[1, 2] | 3081 [1, 2]"},
    };
    for (const auto& c : cases) {
        ModeScope mode(c.mode);
        // Assignment has to be allowed before the text is set, because setting it starts the
        // parse.
        e->allowGuzinta(c.guzinta)->text(c.typed);
        EXPECT_EQ(state(), c.state) << c.typed;
    }
    EXPECT_EQ(shown, 0);
}

// An interactive edit keeps the text as typed with an error node and shows the error;
// while a program loads the same text raises to the reader.
TEST_F(SymbolicExprTest, FailedParses) {
    ModeScope mode(COMPAT_50);
    // Assignment is off in a new expression, so the parse stops at the = in column 3.
    e->text("x = 1");
    EXPECT_EQ(state(), "x = 1 | 3100 x = 1");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownMessage, "Invalid expression: Syntax error on or before line 1, col 3");
    e->text("[1 2 3]");
    EXPECT_EQ(state(), "[1 2 3] | 3100 [1 2 3]");
    loading = true;
    // The text and its error node are kept although the call raises. The raise takes the place of
    // the display, so shown stays at 2.
    const Raised r = raised([&] { e->text("a +"); });
    EXPECT_EQ(r.message, "Invalid expression: Syntax error on or before line 1, col 3");
    errClear();
    EXPECT_EQ(state(), "a + | 3100 a +");
    EXPECT_EQ(shown, 2);
    // With loading still on, this makes the parse accept blanks between list items even in 5.0
    // mode.
    forced = true;
    e->text("[1 2 3]");
    EXPECT_EQ(state(), "[1, 2, 3] | 3081 [1, 2, 3]");
    // exprNoError never raises, even while loading.
    e->exprNoError("a *");
    EXPECT_EQ(state(), "a * | 3100 a *");
}

// A text parsed again gets the tree of its own mode and setting, each time its own: the
// same texts, in turn, twice over; a text that failed shows its error again, and one
// that parsed only with commas added while loading fails when typed.
TEST_F(SymbolicExprTest, TextsParsedAgainGetTheTreeOfTheirModeAndSetting) {
    const TypedCase cases[] = {
        {COMPAT_50, true, "x=2", "x = 2 | 3013 x = 2"},
        {COMPAT_50, false, "x=2", "x=2 | 3100 x=2"},
        {COMPAT_50, false, "2", "2 | 3003 2"},
        {COMPAT_4X, false, "2", "2 | 3002 2"},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            // The mode lasts for one case, so the same text 2 gets op 3003 in one mode and 3002 in
            // the next.
            ModeScope mode(c.mode);
            e->allowGuzinta(c.guzinta)->exprNoError(c.typed);
            EXPECT_EQ(state(), c.state) << c.typed << " pass " << pass;
        }
    // One of the four cases fails, once in each pass, which makes two.
    EXPECT_EQ(shown, 2);

    ModeScope mode(COMPAT_50);
    loading = forced = true;
    e->exprNoError("[1 2 3]");
    EXPECT_EQ(state(), "[1, 2, 3] | 3081 [1, 2, 3]");
    // Text and mode are the same as before and just the flags differ, so the tree made with them
    // on must not be reused.
    loading = forced = false;
    e->exprNoError("[1 2 3]");
    EXPECT_EQ(state(), "[1 2 3] | 3100 [1 2 3]");
}

// A tree already owned and run is never handed out again: each later parse of its text
// gets a tree of its own, which outlives the first.
TEST_F(SymbolicExprTest, ATreeParsedAgainIsNotTheOneInUse) {
    ModeScope mode(COMPAT_50);
    Owned<TermSymTab> symbols(TermSymTab::new_());
    Owned<Container> x(Real::new_()->realValue(3));
    // The 0 leaves the value with x, which frees it; the table merely refers to it.
    symbols->atNamePutValueOwnedDirty("x", x.get(), 0, 0);
    SymbolicExpr* first = SymbolicExpr::new_();
    // This expression gets an owner and is run before e parses the same text; the tree e gets must
    // come without that owner.
    first->owningNPort(symbols.get());
    first->exprNoError("x*2+1");
    ASSERT_NE(first->evalWith(symbols.get()), nullptr);
    e->exprNoError("x*2+1");
    ASSERT_NE(e->exprTree(), nullptr);
    EXPECT_NE(e->exprTree(), first->exprTree());
    EXPECT_EQ(e->exprTree()->owningNPort(), nullptr);
    // After this e's tree must still print and evaluate, to 3*2+1 = 7.
    first->free();
    EXPECT_EQ(e->exprTree()->text(), "x*2+1");
    Container* value = e->evalWith(symbols.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->realValue(), 7);
    Owned<SymbolicExpr> again(SymbolicExpr::new_());
    again->exprNoError("x*2+1");
    EXPECT_NE(again->exprTree(), e->exprTree());
}

TEST_F(SymbolicExprTest, MultiLineValues) {
    ModeScope mode(COMPAT_50);
    e->allowGuzinta(true);
    e->numDims(1);
    e->curNumElements(2);
    // storeTextAt does not parse; parseFullLine joins the elements and parses them as one formula.
    e->storeTextAt("a=", 0);
    e->storeTextAt("1", 1);
    ASSERT_EQ(e->curNumElements(), 2);
    e->parseFullLine();
    EXPECT_EQ(e->exprTree()->text(), "a = 1");
    // The two stored elements stay as typed, while the tree prints the normal form.
    EXPECT_STREQ(e->textAt(0), "a=");
    e->storeTextAt("1 +", 1);
    loading = true;
    const Raised r = raised([&] { e->parseFullLine(); });
    EXPECT_EQ(r.message, "Invalid expression: Syntax error on or before line 2, col 3");
    errClear();
    EXPECT_EQ(e->exprTree()->op(), ExprOp::ERROR_NODE);
    // The joined text ends each element with a carriage return, the last one too.
    EXPECT_STREQ(e->exprTree()->opStr(), "a=\r1 +\r");
}

TEST_F(SymbolicExprTest, ValidNames) {
    const std::string long257(257, 'n');
    const struct {
        const char* text;
        bool dotted, valid;
    } cases[] = {{"rec.field", true, true}, {"a.b.c", true, false}, {"a.", true, false}, {".b", true, false},
                 {"rec", true, true},       {"rec.field", false, false}, {long257.c_str(), false, false}};
    // A dotted name may have one dot with text on both sides, so a.b.c, a. and .b fail; the plain
    // check refuses the dot itself.
    for (const auto& c : cases) {
        const bool valid = c.dotted ? SymbolicExpr::isValidDotNameIsIO(c.text, false)
                                    : SymbolicExpr::isValidNameIsIO(c.text, false);
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    // With true as the second argument count is refused as a name; transaction lines use COUNT as
    // a keyword. The refusal leaves no error behind.
    EXPECT_FALSE(SymbolicExpr::isValidNameIsIO("count", true));
    EXPECT_EQ(errorState.errorInfo, nullptr);
}

TEST_F(SymbolicExprTest, AddCommas) {
    const struct {
        const char* text;
        const char* commas;
    } cases[] = {{"[1 2 3]", "[1 ,2 ,3]"},       {"[a \"b c\" d]", "[a ,\"b c\" ,d]"}, {"[1, 2]", "[1, 2]"},
                 {"[1 ,2]", "[1 ,,2]"},          {"[1 2", "[1 2"},                     {"a b", "a b"},
                 {"['x y'  z]", "['x y' ,z]"},   {"[x[i + 1]]", "[x[i ,+ ,1]]"}};
    // A run of blanks between two items becomes one blank and a comma, blanks inside quotes are
    // kept, and a text without a closed bracket comes back as it was. The pass does not know
    // operators, so i + 1 is split as well.
    for (const auto& c : cases) EXPECT_STREQ(SymbolicExpr::addCommas(c.text), c.commas) << c.text;
    const std::string huge = "[" + std::string(2000, '1') + " 2]";
    // This compares pointers, not characters: a text this long is handed back itself, not a copy.
    EXPECT_EQ(SymbolicExpr::addCommas(huge.c_str()), huge.c_str());
}

TEST_F(SymbolicExprTest, CopiesAndTrees) {
    ModeScope mode(COMPAT_50);
    e->text("sin(x)+1");
    // The help name comes from the call inside the sum, not from the + at the root.
    EXPECT_STREQ(e->helpLinkName(), "sin");
    auto* twin = static_cast<SymbolicExpr*>(e->copy());
    EXPECT_NE(twin->exprTree(), e->exprTree());
    EXPECT_EQ(twin->exprTree()->text(), "sin(x)+1");
    twin->free();
    ExprNode* made = ExprNode::new_()->op(ExprOp::NAMECONST)->opStr("late");
    // The expression takes over the tree, so made is not freed here, and its printed form becomes
    // the stored text.
    e->expr(made);
    EXPECT_EQ(state(), "late | 3006 late");
    e->storeTextAt("A+B", 0);
    e->reparseIsIO(false);
    EXPECT_STREQ(e->textAt(0), "A+B");
    e->storeTextAt("a  +  b", 0);
    e->reparseIsIO(false);
    EXPECT_STREQ(e->textAt(0), "a+b");
    SymbolicExpr* other = SymbolicExpr::new_();
    other->copyFrom(e);
    EXPECT_EQ(other->exprTree()->text(), "a+b");
    other->free();
}

TEST_F(SymbolicExprTest, SimpleEvaluationOwnsItsValue) {
    ModeScope mode(COMPAT_50);
    e->text("7/2");
    SimpleValue v;
    e->simpleEvalWithResult(nullptr, &v);
    EXPECT_EQ(v.kind, SimpleValue::Double);
    EXPECT_EQ(v.d, 3.5);
    // Literals are reals outside 5.0 mode, so the answer is in v.d although 20 is whole.
    setCompatMode(COMPAT_4X);
    e->text("(2+3)*4");
    e->simpleEvalWithResult(nullptr, &v);
    EXPECT_EQ(v.d, 20);
    // An array answer stays the expression's until the next evaluation, which frees it.
    Real* ramp = Real::new_();
    ramp->numDims(1);
    ramp->curNumElements(2);
    TermSymTab* names = TermSymTab::new_();
    names->atNamePutValueOwnedDirty("ramp", ramp, 1, 0);
    e->text("ramp+1");
    // The second round is the one that finds an earlier array answer to free.
    for (int i = 0; i < 2; ++i) {
        e->simpleEvalWithResult(names, &v);
        ASSERT_EQ(v.kind, SimpleValue::Value);
        EXPECT_NE(v.value, ramp);
        EXPECT_EQ(v.value->curNumElements(), 2);
    }
    names->free();
}

// A formula run again answers in its last answer, set in place, only when that is a
// plain number of the new answer's kind; the variable assigned stays a value apart, and
// a failed assignment leaves the last answer the expression's.
TEST_F(SymbolicExprTest, RunAgainAnswersInPlaceOnlyInAPlainNumber) {
    ModeScope mode(COMPAT_3X);
    TermSymTab* names = TermSymTab::new_();
    auto setB = [&](Container* value) { names->atNamePutValueOwnedDirty("b", value, 1, 0); };
    // The pointer returned is the expression's own answer, which the next evaluation may set anew
    // or free, so its value is read before that.
    auto evaluate = [&](const char* text) {
        e->allowGuzinta(true);
        e->storeTextAt(text, 0);
        e->parseFullLine();
        return e->evalWith(names);
    };
    names->atNamePutValueOwnedDirty("a", Real::new_()->realValue(0), 1, 0);
    setB(Real::new_()->realValue(1.5));
    Container* first = evaluate("a = b*2");
    EXPECT_EQ(first->realValue(), 3);
    setB(Real::new_()->realValue(4));
    Container* second = e->evalWith(names);
    // 1.5*2 = 3 and 4*2 = 8 are both plain reals, so the same object serves again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->realValue(), 8);
    auto* a = dynamic_cast<Container*>(names->atName("a"));
    EXPECT_NE(a, second);
    EXPECT_EQ(a->realValue(), 8);

    setB(LongInt::new_()->longValue(5));
    Container* third = evaluate("a = b*b");
    EXPECT_EQ(third->evaltype(), SimpleValue::Int32);
    EXPECT_EQ(third->longValue(), 25);
    // With a name the answer is more than a plain number, so the next run has to answer in an
    // object without that name.
    third->name("kept");
    Container* fourth = e->evalWith(names);
    EXPECT_STRNE(fourth->name(), "kept");
    EXPECT_EQ(fourth->longValue(), 25);

    // zz is not in the table, so the assignment raises. The evaluation after it shows the
    // expression still works: 6*6 = 36.
    EXPECT_EQ(raisedCode([&] { (void)evaluate("zz = b*b"); }), 603);
    errClear();
    setB(LongInt::new_()->longValue(6));
    EXPECT_EQ(evaluate("a = b*b")->longValue(), 36);
    names->free();
}

}  // namespace
}  // namespace qel
