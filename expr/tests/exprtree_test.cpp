/*
 * Tests what a parsed tree can tell about itself (help topic, lists, inputs and outputs), how
 * owners and functions are tied to its nodes, and how the parser deals with deep nesting,
 * transaction lines and failing allocations. Most tests get their tree from Tree, which parses a
 * text and frees the root when it goes out of scope. Some tests change state that the whole
 * process shares: the lexer's assignment flag, the transaction factory and the workspace hooks.
 * They set it back at their end, and a new test has to do the same.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "expr/exprparser.h"
#include "expr/transactionfactory.h"
#include "expr/tests/parsecase.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "expr/symbolicexpr.h"

namespace qel {
namespace {

// Owns the root of one parsed text. A refused text leaves node nil and reports nothing, so a test
// whose text may fail has to look at node first. The default settings allow assignments, which
// texts such as "x = 1" need.
struct Tree {
    explicit Tree(const char* text, ParseSettings s = v50a) : node(static_cast<ExprNode*>(parseWith(s, text).tree)) {}
    ~Tree() {
        if (node) node->free();
    }
    // Not copyable, since two copies would free the same root.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ExprNode* node;
};

// The topic is not simply that of the topmost operator. "sin(x)+1" answers the function and not
// the addition, and "(abs(x))" is looked at through its brackets, while "1+2*3" answers add for
// the operator at the root. Another spelling leads to the same page: dmy2date gives dmyToDate. A
// bare name or number has no topic.
TEST(ExprTree, HelpTopics) {
    const struct {
        const char* text;
        const char* topic;  // nil: none
    } cases[] = {{"sin(x)+1", "sin"}, {"1+2", "add"},     {"1+2*3", "add"},         {"a<b", "less-than"},
                 {"dmy2date(1,2,3)", "dmyToDate"},       {"myFunc(1)", "Formula_Object"},
                 {"asInt32(x)", "asInt32"},              {"(a ? b : c)", "Triadic-Operator"},
                 {"x = 1", "Assignment"},                {"a.b", "Get_Field"}, {"-a", "Formula_Object"},
                 {"(abs(x))", "abs"},                    {"a", nullptr},       {"5", nullptr},
                 {"NOT a", "NOT"},                       {"a:b", nullptr},     {"coord(1,2)", "Build-Coord"}};
    for (const auto& c : cases) {
        Tree t(c.text);
        if (!t.node) continue;  // a:b is no formula
        if (c.topic) EXPECT_STREQ(t.node->helpLink(), c.topic) << c.text;
        else EXPECT_EQ(t.node->helpLink(), nullptr) << c.text;
    }
}

TEST(ExprTree, Lists) {
    Tree seq("a, b, c");
    EXPECT_EQ(seq.node->numOpsInSequence(), 3);
    Tree stmts("a; b");
    // Statements are not a comma sequence; -1 tells them apart from a count.
    EXPECT_EQ(stmts.node->numOpsInSequence(), -1);
    Collection* list = stmts.node->exprSeqList();
    ASSERT_EQ(list->size(), 2);
    EXPECT_STREQ(static_cast<ExprNode*>(list->at(1))->opStr(), "b");
    // Frees the list only. Its entries are the tree's own nodes, which Tree frees at the end of
    // the test.
    list->free();
    Tree one("a+b");
    Collection* alone = one.node->exprSeqList();
    // A formula that is no list answers a list holding just its root.
    EXPECT_EQ(alone->at(0), one.node);
    alone->free();
    // The count includes the node asked: a and b make 2.
    EXPECT_EQ(one.node->childNode()->numSiblings(), 2);
    EXPECT_EQ(one.node->childNode()->rightmostSibling()->opStr(), std::string("b"));
}

TEST(ExprTree, OwnerReachesEveryNode) {
    Tree t("f(a, [1, 2])*(b ? c : d) + e.g[1:*]");
    Object* owner = Object::new_();
    // Set on the root only; the walk below checks that it was passed down.
    t.node->owningNPort(owner);
    // A node links to its first child and its next sibling, so following these two from each node
    // reaches the whole tree. The stack replaces recursion.
    std::vector<const ExprNode*> pending{t.node};
    int seen = 0;
    while (!pending.empty()) {
        const ExprNode* n = pending.back();
        pending.pop_back();
        EXPECT_EQ(n->owningNPort(), owner) << static_cast<int>(n->op());
        ++seen;
        if (const ExprNode* c = n->childNode()) pending.push_back(c);
        if (n->sibling()) pending.push_back(n->sibling());
    }
    // Guards the walk itself: had it ended at the root, the checks above would have passed with
    // one node seen.
    EXPECT_GT(seen, 15);
    owner->free();
}

// An input is an operand and need not be a name: "a+b*c" has the inputs a and b*c, while constants
// are left out, so "[1, 2]" has none. In the outputs the first number says whether the result is
// wanted, and the names follow their count. "f(ByRef x, y, ByRef z)" wants its result and also
// gives x and z back, hence "1:2:x,z,", whereas the assignment "x = y" wants only x.
TEST(ExprTree, PinQueries) {
    const struct {
        const char* text;
        const char* inputs;   // numFuncParams, then each name
        const char* outputs;  // wantsResultOutput, numOutputsWanted, then each name
    } cases[] = {
        {"a+b*c", "2:a,b*c,", "1:0:"},
        {"NOT x", "1:x,", "1:0:"},
        {"asReal(x+1)", "1:x+1,", "1:0:"},
        {"arr[2]", "1:arr,", "1:0:"},
        {"5", "0:", "1:0:"},
        {"(p ? q : r)", "3:p,q,r,", "1:0:"},
        {"tmp=a;a=b;b=tmp", "1:a,", "0:2:a,tmp,"},
        {"a, b", "2:a,b,", "0:3:a,b,tmp,"},
        {"f(ByRef x, y, ByRef z)", "3:x,y,z,", "1:2:x,z,"},
        {"helpLink(1)", "0:", "1:0:"},
        {"x = y", "2:x,y,", "0:1:x,"},
        {"globalA = 2*b+3", "1:b,", "0:0:"},
        {"rec.field = b", "2:rec,b,", "0:1:rec,"},
        {"[a, b, c]", "3:a,b,c,", "1:0:"},
        {"[1, 2]", "0:", "1:0:"},
        {"obj.m(p, ByRef q)", "3:obj,p,q,", "1:1:q,"},
        {"rec.field", "1:rec,", "1:0:"},
    };
    for (const auto& c : cases) {
        Tree t(c.text);
        ASSERT_NE(t.node, nullptr) << c.text;
        const int n = t.node->numFuncParams();
        std::string inputs = std::to_string(n) + ":";
        // Inputs count from 0, but the outputs below count from 1.
        for (int i = 0; i < n; ++i) inputs += t.node->nameOfFuncParamAt(i) + ",";
        EXPECT_EQ(inputs, c.inputs) << c.text;
        const int m = t.node->numOutputsWanted();
        std::string outputs = std::to_string(t.node->wantsResultOutput()) + ":" + std::to_string(m) + ":";
        for (int k = 1; k <= m; ++k) outputs += t.node->nameOfOutputWantedAt(k) + ",";
        EXPECT_EQ(outputs, c.outputs) << c.text;
    }
    Tree string("\"s\"");
    // Unlike the number 5, which answers 0 inputs, a string on its own raises an error.
    EXPECT_EQ(raised([&] { string.node->numFuncParams(); }).message, "Internal Error:  Can't handle this case");
    Tree field("rec.field");
    // rec.field has the one input rec at index 0, so index 1 is refused.
    EXPECT_EQ(raised([&] { field.node->nameOfFuncParamAt(1); }).message,
              "Internal Error:  dotSlice non-zero nameOfFuncParm");
    errClear();
}

// Too many open brackets must end in an ordinary syntax error. 200 levels are too many, while 40
// levels of "(-" still have to parse.
TEST(ExprTree, NestingLimit) {
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "(";
    deep += "1";
    for (int i = 0; i < 200; ++i) deep += ")";
    const ParseOutcome out = parseWith(v50a, deep.c_str());
    // rfind from position 0 can match only at the start, so this compares the beginning of the
    // message and leaves the column open.
    EXPECT_EQ(out.message.rfind("Invalid expression: Parser stack overflow on or before line 1, col ", 0), 0u)
        << out.message;
    std::string fine = "-";
    for (int i = 0; i < 40; ++i) fine += "(-";
    fine += "1";
    for (int i = 0; i < 40; ++i) fine += ")";
    Tree t(fine.c_str());
    EXPECT_NE(t.node, nullptr);
}

// A factory that records what the parser hands it.
class StubFactory : public TransactionFactory {
public:
    // The word has to be saved before the list is parsed, because value() moves on with the
    // tokens. release() gives the tree away as the result of the parse; the pointer kept in list
    // serves only for comparison and must not be freed through the factory.
    Object* parseTransaction(ExprParser& parser) override {
        parser.next();
        word = parser.value().text;
        list = parser.parseExprList().release();
        return list;
    }
    void markBogus(Object*) override { bogus = true; }
    void disable(Object*) override { disabled = true; }

    std::string word;
    ExprNode* list = nullptr;
    bool bogus = false, disabled = false;
};

TEST(ExprTree, TransactionLines) {
    StubFactory factory;
    setTransactionFactory(&factory);
    constexpr ParseSettings io{COMPAT_50, true, false};
    const struct {
        const char* text;
        const char* word;
        bool bogus, disabled;
    } cases[] = {{"WRITE a+1, b", "WRITE", false, false},
                 {"/ERR/ read x", "read", true, false},
                 {"/NOP/ SEND 5", "SEND", false, true}};
    for (const auto& c : cases) {
        // Clears what the last case recorded. The object is assigned in place, so the pointer
        // given to the parser stays valid.
        factory = StubFactory();
        ParseOutcome out = parseWith(io, c.text);
        ASSERT_EQ(out.code, 0) << c.text << ": " << out.message;
        EXPECT_EQ(out.tree, factory.list);
        EXPECT_EQ(factory.word, c.word);
        EXPECT_EQ(factory.bogus, c.bogus);
        EXPECT_EQ(factory.disabled, c.disabled);
        out.tree->free();
    }
    EXPECT_EQ(parseWith(io, "/XX/ READ x").message, "Invalid expression: Syntax error on or before line 1, col 3");
    // "WRITE a" is complete, so the second name without a comma is the error, at column 9.
    EXPECT_EQ(parseWith(io, "WRITE a b").message, "Invalid expression: Syntax error on or before line 1, col 9");
    // Outside transaction mode the /ERR/ prefix is a plain syntax error, even with a factory set.
    EXPECT_EQ(parseWith({COMPAT_50, false, false}, "/ERR/ READ x").code, 601);
    // The factory is a local object, so the parser must not keep its address after the test.
    setTransactionFactory(nullptr);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// Every allocation of a parse, a copy or a formula text failing in turn raises 910 and
// leaks nothing.
TEST(ExprTree, AllocationFailures) {
    // One text with many kinds of node, so that failures strike in as many places as possible: a
    // call, an array, a choice, a string, a field with a range, an assignment and a coordinate.
    const char* text = "f(a, [1, 2.5]) + (b ? \"s\" : c.d[1:*]); x = -y; coord(1, pi)";
    ModeScope mode(COMPAT_50);
    exprLexer().assignmentAllowed = true;
    EXPECT_GT(expectEachAllocationFailureRaises([&] {
                  // The input is set inside the function because it runs again for each failing
                  // allocation, and a parse broken off half way leaves the text partly read.
                  parserSetInput(text);
                  ioParse()->free();
              }),
              20);
    parserSetInput(text);
    // Parsed outside the failure runs, so that in the next one only the copy's allocations fail.
    Object* tree = ioParse();
    exprLexer().assignmentAllowed = false;
    expectEachAllocationFailureRaises([&] { tree->copy()->free(); });
    tree->free();
    expectEachAllocationFailureRaises([] {
        // Owned frees the formula also when text() raises after new_() has succeeded.
        Owned<SymbolicExpr> formula(SymbolicExpr::new_());
        formula->allowGuzinta(true)->text("a = b * 2");
        EXPECT_STREQ(formula->textAt(0), "a = b*2");
    });
}

}  // namespace
}  // namespace qel

namespace qel {

// An owner that counts what its formula asks of it.
class FormulaOwner : public Object {
    QEL_CLASS(FormulaOwner, Object)
public:
    Object* context() { return this; }
    Object* uncompile() {
        ++uncompiled;
        return this;
    }
    int uncompiled = 0;
};

// A function object that hears of its callers going.
class BoundFunction : public Object, public FormulaCallee {
    // Counts its unbinds; the other two calls are there only because FormulaCallee asks for them.
    QEL_CLASS(BoundFunction, Object)
public:
    void bindCaller(Object*) override {}
    void unbindCaller(Object*) override { ++unbound; }
    Container* callFromFormula(Object*, Container**, int) override { return nullptr; }
    int unbound = 0;
};

// Registers the two methods under their names, through which a node can ask an owner whose class
// it does not know.
QEL_DEFINE_CLASS(FormulaOwner, nullptr, QEL_METHOD("context", &FormulaOwner::context),
                 QEL_METHOD("uncompile", &FormulaOwner::uncompile));
QEL_DEFINE_CLASS(BoundFunction, nullptr);

namespace {

// The hooks are functions without captures, so what they answer has to live outside the test.
Object* rootContext = nullptr;
bool running = false;

TEST(ExprTree, ContextsAndBinding) {
    rootContext = Object::new_();
    ExprNode::setWorkspaceHooks([] { return rootContext; }, [] { return running; });
    ExprNode* call = ExprNode::new_()->op(ExprOp::FUNCTION)->opStr("uf");
    // Without an owner the search for a context ends at the workspace's root.
    EXPECT_EQ(call->closestContext(), rootContext);
    FormulaOwner* owner = FormulaOwner::new_();
    BoundFunction* function = BoundFunction::new_();
    call->owningNPort(owner);
    EXPECT_EQ(call->context(), owner);
    EXPECT_EQ(call->devCarrier(), nullptr);
    call->bind(function)->unbind();
    running = true;
    // The same bind and unbind again, now with the second hook answering that something is
    // running.
    call->bind(function)->unbind();
    running = false;
    call->bind(function);
    call->free();  // unbinds too
    // Three bindings ended: one while idle, one while running and one through free(). Just one of
    // them made the owner uncompile.
    EXPECT_EQ(function->unbound, 3);
    EXPECT_EQ(owner->uncompiled, 1);
    // The hooks go before rootContext is freed, or they would answer a dead object. The call node
    // was freed first, because its unbinding still reaches the function.
    ExprNode::setWorkspaceHooks(nullptr, nullptr);
    function->free();
    owner->free();
    rootContext->free();
}

}  // namespace
}  // namespace qel
