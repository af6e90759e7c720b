/*
 * Tests the static ExprNode entries that compute on value handles without a tree: operators,
 * built-in functions and casts, and also the one that raises a parse error again. The helpers make
 * handles, a test passes them in an array, and taken turns the answer into text and frees it.
 * Operator and built-in entries take their operands over, so the tests do not free them
 * afterwards. The cast is different: its operand stays with the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/tests/evalfixture.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

QDC* intHandle(std::int32_t v) { return qdcCreateLongScalar(v); }
QDC* realHandle(double v) { return qdcCreateDoubleScalar(v); }

// A Real array of the values, mapped over [from, thru] unless from == thru.
QDC* realQdc(std::vector<double> values, double from = 0, double thru = 0) {
    Real* a = Real::new_();
    // The size has to be set before the values are stored. Elements count from 0 and dimensions
    // from 1. For example, {1, 4, 9, 16} with 0 and 3 spreads the four elements over 0 to 3, while
    // the default 0 and 0 leaves the array unmapped.
    a->numDims(1);
    a->curNumElements(static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) a->realValueAt(values[i], static_cast<std::int32_t>(i));
    if (from != thru) a->atDimPutMapping(1, QDC_LINEAR)->atDimPutRange(1, from, thru);
    QDC* handle = a->writableQdp();
    // Takes the handle out of the wrapper before the wrapper is freed; otherwise free() would take
    // the handle with it and the caller would get a dead pointer.
    a->qdp(nullptr);
    a->free();
    return handle;
}

// The handle's value as "type text", and the handle freed.
std::string taken(QDC* handle) {
    if (!handle) return "nil";
    // The wrapper owns the handle from here on, so freeing the wrapper ends both. The caller must
    // not use the handle again.
    Container* value = ExprNode::makeContainerWrapperFor(handle);
    std::string out = valueText(value);
    value->free();
    return out;
}

// Has to be called before errClear, while the error is still the current one.
std::string infoLines() {
    std::string out;
    for (const std::string& line : errorInfoLines()) out += line + "|";
    return out;
}

TEST(EvalPCode, OperatorKindsComputeOrPassTheirOperands) {
    {
        QDC* h[] = {intHandle(2), intHandle(3)};
        EXPECT_EQ(taken(ExprNode::evalPCodeNumParmsParms(ExprOp::ADD, 2, h)), "Int32 5");
    }
    {
        QDC* h[] = {realHandle(7), intHandle(2)};
        EXPECT_EQ(taken(ExprNode::evalPCodeNumParmsParms(ExprOp::LT, 2, h)), "Int32 0");
    }
    {
        // A nil operand counts as false, so NOT gives 1.
        QDC* h[] = {nullptr};
        EXPECT_EQ(taken(ExprNode::evalPCodeNumParmsParms(ExprOp::LNOT, 1, h)), "Int32 1");
    }
    {
        QDC* h[] = {realHandle(4)};
        EXPECT_EQ(taken(ExprNode::evalPCodeNumParmsParms(ExprOp::UMINUS, 1, h)), "Real -4");
    }
    for (ExprOp passing : {ExprOp::UPLUS, ExprOp::PAREN}) {
        QDC* operand = realHandle(1.5);
        QDC* h[] = {operand};
        QDC* answer = ExprNode::evalPCodeNumParmsParms(passing, 1, h);
        // The answer is the operand itself and not a copy, so it is freed once, through answer.
        EXPECT_EQ(answer, operand);
        qdcFree(answer);
    }
}

// The handles stand in the order condition, true branch, false branch, with both branches already
// computed. A condition other than 0 counts as true: 2.0 picks the first branch and gives Int32 1.
TEST(EvalPCode, TriadicAnswersOneBranchAndFreesTheOther) {
    for (double condition : {0.0, 2.0}) {
        QDC* h[] = {realHandle(condition), intHandle(1), intHandle(2)};
        EXPECT_EQ(taken(ExprNode::evalPCodeNumParmsParms(ExprOp::QUERY, 3, h)), condition ? "Int32 1" : "Int32 2");
    }
}

TEST(EvalPCode, RefusalsFreeEveryHandle) {
    struct Case {
        ExprOp kind;
        int n;
        int code;
        const char* message;
    };
    // Two wrong counts, one count above a limit (11 values where a Coord takes at most 10) and one
    // kind this entry does not compute.
    const Case cases[] = {
        {ExprOp::ADD, 3, 999, "bad numParms for formula pcode"},
        {ExprOp::QUERY, 2, 999, "bad numParms for formula pcode triadic"},
        {ExprOp::BUILDCOORD, 11, 610, "10"},
        {ExprOp::ARRAY_SPLAT, 1, 999, "Unknown generic PCode"},
    };
    for (const Case& c : cases) {
        std::vector<QDC*> h;
        for (int i = 0; i < c.n; ++i) h.push_back(realHandle(i));
        // Nothing is freed after the refusal: the handles belong to the entry from the call on,
        // also when it raises.
        const Raised r = raised([&] { ExprNode::evalPCodeNumParmsParms(c.kind, c.n, h.data()); });
        EXPECT_EQ(r.code, c.code) << static_cast<int>(c.kind);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        errClear();
    }
}

TEST(EvalPCode, CoordBuildsFromTwoValues) {
    QDC* h[] = {realHandle(1), intHandle(2)};
    EXPECT_EQ(taken(ExprNode::evalPCodeNumParmsParms(ExprOp::BUILDCOORD, 2, h)), "Coord (1, 2)");
}

TEST(EvalPCodeBuiltIn, CountsAreCheckedBeforeAnyCall) {
    const FuncNameEntry* sine = funcTableLookup("sin");
    QDC* two[] = {realHandle(1), realHandle(2)};
    Raised r = raised([&] { ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(sine, 2, two, nullptr); });
    EXPECT_EQ(r.code, 611);
    EXPECT_NE(r.message.find("sin"), std::string::npos);
    EXPECT_EQ(infoLines(), "Expected 1 parameter(s), got 2|");
    errClear();
    std::vector<QDC*> many;
    // With 33 arguments the error is 610, not the 611 that two arguments gave, so the general
    // limit of 32 is tested before the count that sin itself expects.
    for (int i = 0; i < 33; ++i) many.push_back(realHandle(i));
    r = raised([&] { ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(sine, 33, many.data(), nullptr); });
    EXPECT_EQ(r.code, 610);
    EXPECT_NE(r.message.find("32"), std::string::npos);
    errClear();
    QDC* one[] = {realHandle(0)};
    EXPECT_EQ(taken(ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(sine, 1, one, nullptr)), "Real 0");
    // The entry clears the slots of the caller's array, so no pointer to a handle it has used up
    // is left behind.
    EXPECT_EQ(one[0], nullptr);
}

TEST(EvalFunction, ArgumentsArePreparedAndMappingsFollowTheFunction) {
    // bitAnd makes a scalar conformal to the array and promotes both to one type.
    const FuncNameEntry* bitAnd = funcTableLookup("bitAnd");
    // The scalar 5 is applied to each element: 3 & 5 = 1, 6 & 5 = 4 and 7 & 5 = 5. The answer is
    // Int32 though both operands were real.
    QDC* mixed[] = {realQdc({3, 6, 7}), realHandle(5)};
    EXPECT_EQ(taken(ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(bitAnd, 2, mixed, nullptr)),
              "Int32 1, 4, 5");
    // Same size and values, but one array is mapped over 0 to 1 and the other over 0 to 5. Such
    // operands do not fit together, and 451 is raised.
    QDC* mapped[] = {realQdc({1, 2}, 0, 1), realQdc({1, 2}, 0, 5)};
    EXPECT_EQ(raisedCode([&] { ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(bitAnd, 2, mapped, nullptr); }),
              451);
    errClear();
    struct Case {
        const char* function;
        bool mapped;  // the result keeps the argument's mapping
    };
    // sqrt answers one value for each element, so the mapping still fits; sum folds the four into
    // the single value 30, which has nothing to map.
    for (const Case& c : {Case{"sqrt", true}, Case{"sum", false}}) {
        QDC* h[] = {realQdc({1, 4, 9, 16}, 0, 3)};
        QDC* answer = ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(funcTableLookup(c.function), 1, h, nullptr);
        Container* value = ExprNode::makeContainerWrapperFor(answer);
        EXPECT_EQ(value->isMapped(), c.mapped) << c.function;
        value->free();
    }
}

TEST(EvalCast, TheOperandStaysWithTheCaller) {
    QDC* operand = realHandle(2.5);
    // A cast to the type the operand already has still gives a new handle, so both have to be
    // freed.
    QDC* same = ExprNode::evalPCodeCastParm(EVAL_REAL, operand);
    EXPECT_NE(same, operand);
    EXPECT_EQ(taken(same), "Real 2.5");
    // 2.5 becomes 3; cutting off the fraction or rounding halves to even would give 2.
    EXPECT_EQ(taken(ExprNode::evalPCodeCastParm(EVAL_INT32, operand)), "Int32 3");
    const Raised r = raised([&] { ExprNode::evalPCodeCastParm(2, operand); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("unknown coercion type"), std::string::npos);
    errClear();
    // The operand is still whole after two casts and a refused one, and is freed here.
    EXPECT_EQ(taken(operand), "Real 2.5");
}

TEST(EvalErrorNode, RaisesTheParsersErrorAgain) {
    const Raised cave = raised([] { ExprNode::evalErrorNode("look xYzZy"); });
    EXPECT_EQ(cave.code, 997);
    EXPECT_NE(cave.message.find("I STILL see no cave here!"), std::string::npos);
    errClear();
    EXPECT_EQ(raisedCode([] { ExprNode::evalErrorNode("1 +* 2"); }), 601);
    errClear();
    EXPECT_EQ(ExprNode::makeContainerWrapperFor(nullptr), nullptr);
}

}  // namespace
}  // namespace qel
