/*
 * Runs p-code instructions given as text through a ValueMachine and checks the registers, holder
 * counts and raised errors they leave. The usual path is to load numbered registers with the set
 * methods, call run for an instruction that should succeed or raises for one that should fail,
 * then read the register the text names as its result. The expression instruction may empty its
 * operand registers, so tests that run it again load them again first. Casts, slices and built
 * arrays leave their operands in place, and later steps of the same test rely on that. For branch
 * instructions the value of run tells whether the jump is taken.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tests/valuemachine.h"
#include "expr/exprnode.h"
#include "runtime/escapeframe.h"
#include "runtime/qdc.h"
#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "values/functable.h"
#include "values/exprop.h"
#include "values/runsession.h"

namespace qel {
namespace {

// The general path takes both parameter registers' containers; the scalar rule takes
// the left one for the answer and leaves a right one that nothing else holds where it
// is, for the next copy into that register to write in place.
TEST(ValueInstrExpr, GenericArithmeticEmptiesTheParameterRegistersItDoesNotKeep) {
    struct Case {
        const char* text;
        double a, b;
        double expected;
        // True for the + - * rows, where register 3 must still hold b after the run. False for /
        // and ^, where both operand registers must end up empty.
        bool keepsRight;
    };
    const Case cases[] = {
        {"eval_expr_node: op#100 + resQdc:1 numParms:2 qdc:2 qdc:3 ", 1.5, 2, 3.5, true},
        {"eval_expr_node: op#101 - resQdc:1 numParms:2 qdc:2 qdc:3 ", 1.5, 2, -0.5, true},
        {"eval_expr_node: op#102 * resQdc:1 numParms:2 qdc:2 qdc:3 ", 1.5, 2, 3, true},
        {"eval_expr_node: op#103 / resQdc:1 numParms:2 qdc:2 qdc:3 ", 1.5, 2, 0.75, false},
        {"eval_expr_node: op#104 ^ resQdc:1 numParms:2 qdc:2 qdc:3 ", 1.5, 2, 2.25, false},
    };
    for (const Case& c : cases) {
        // A new machine for each row, so that a register kept or emptied by one row cannot affect
        // the next.
        ValueMachine m;
        // The result register starts with text, so the Real answer has to replace a value of
        // another kind.
        m.setText(1, "old");
        m.setReal(2, c.a);
        m.setReal(3, c.b);
        m.run(c.text);
        // Exact comparison works because these operands and answers are exact in binary, such as
        // 1.5 / 2 = 0.75 and 1.5 ^ 2 = 2.25.
        EXPECT_EQ(m.real(1), c.expected) << c.text;
        EXPECT_EQ(m.reg(2), nullptr) << c.text;
        if (!c.keepsRight) {
            EXPECT_EQ(m.reg(3), nullptr) << c.text;
            continue;
        }
        ASSERT_NE(m.reg(3), nullptr) << c.text;
        EXPECT_EQ(m.real(3), c.b) << c.text;
    }
}

TEST(ValueInstrExpr, TheScalarRuleGivesWhatTheDispatcherGives) {
    ValueMachine m;
    // A neutral operand leaves the left one as it is: -0 + 0 stays -0.
    m.setReal(2, -0.0);
    m.setReal(3, 0);
    m.run("eval_expr_node: op#100 + resQdc:1 numParms:2 qdc:2 qdc:3 ");
    // The sign bit is tested because -0.0 == 0.0 holds, so an equality check could not tell the
    // two apart. Really adding -0 and +0 would give +0 under the default rounding.
    EXPECT_TRUE(std::signbit(m.real(1)));
    // An Int32 beside a Real is taken as a Real.
    m.setInt(2, 3);
    m.setReal(3, 0.5);
    m.run("eval_expr_node: op#102 * resQdc:1 numParms:2 qdc:2 qdc:3 ");
    EXPECT_EQ(m.real(1), 1.5);
    m.setInt(2, 7);
    m.setInt(3, -2);
    // Two Int32 operands give an Int32: 7 - (-2) = 9, read back with integer and not with real.
    m.run("eval_expr_node: op#101 - resQdc:1 numParms:2 qdc:2 qdc:3 ");
    EXPECT_EQ(m.integer(1), 9);
}

// A Real beside an Int32 under + - *: the instruction's answer against the dispatcher's
// for the same pair.
TEST(ValueInstrExpr, ARealBesideAnInt32GivesWhatTheDispatcherGives) {
    // The value is kept as a double for both kinds. A double holds every Int32 exactly,
    // -2147483648 included, so the casts back to Int32 below lose nothing.
    struct Operand {
        bool integer;
        double value;
    };
    struct Case {
        ExprOp op;
        Operand a, b;
    };
    // No expected answers are listed: the dispatcher is run on the same pair and supplies the
    // value, the kind and the error code.
    const Case cases[] = {
        {ExprOp::MULTIPLY, {false, 1.5}, {true, 2}},
        {ExprOp::MULTIPLY, {true, 3}, {false, 0.5}},
        {ExprOp::SUBTRACT, {true, 7}, {false, 0.25}},
        {ExprOp::ADD, {false, 2.5}, {true, -2147483648.0}},
        // Neutral operands: a -0 on the left stays -0, one on the right does not.
        {ExprOp::ADD, {false, -0.0}, {true, 0}},
        {ExprOp::ADD, {true, 0}, {false, -0.0}},
        {ExprOp::MULTIPLY, {false, -0.0}, {true, 1}},
        {ExprOp::SUBTRACT, {false, -0.0}, {true, 0}},
        // Out of the double range.
        {ExprOp::MULTIPLY, {false, 1e308}, {true, 10}},
        {ExprOp::SUBTRACT, {true, -2}, {false, -1.7976931348623157e308}},
    };
    // Builds a handle of the same kind that setInt or setReal gives the register below, so both
    // paths see the same pair of types.
    const auto make = [](const Operand& x) {
        return x.integer ? qdcCreateLongScalar(static_cast<std::int32_t>(x.value)) : qdcCreateDoubleScalar(x.value);
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(static_cast<int>(c.op)) + " " + std::to_string(c.a.value) + " " +
                                 std::to_string(c.b.value);
        QDC* handles[2] = {make(c.a), make(c.b)};
        // If the dispatcher raises, expected stays null and expectedCode takes the code. If it
        // returns, the code stays 0. The checks below use these two to tell the outcomes apart.
        QDC* expected = nullptr;
        int expectedCode = 0;
        escGuard([&] { expected = ExprNode::evalPCodeNumParmsParms(c.op, 2, handles); },
                 [&](int code) { expectedCode = code; });
        // Clears what a raise in the dispatcher may have recorded, before the instruction runs and
        // is judged by its own error.
        errClear();
        ValueMachine m;
        if (c.a.integer) m.setInt(2, static_cast<std::int32_t>(c.a.value));
        else m.setReal(2, c.a.value);
        if (c.b.integer) m.setInt(3, static_cast<std::int32_t>(c.b.value));
        else m.setReal(3, c.b.value);
        // The text is built from the same ExprOp as the direct call, so the number, the symbol and
        // the dispatcher's operator cannot drift apart.
        const std::string text =
            "eval_expr_node: op#" + std::to_string(static_cast<int>(c.op)) + " " + exprOpText(c.op) + " resQdc:1 numParms:2 qdc:2 qdc:3 ";
        // raises also serves the rows that succeed; the code it reports must then be 0, like
        // expectedCode.
        EXPECT_EQ(m.raises(text).code, expectedCode) << what;
        // A raise empties both; an operand kept is never the answer's container.
        EXPECT_TRUE(expectedCode ? !m.reg(2) : !m.reg(2) || m.reg(2) != m.reg(1)) << what;
        EXPECT_TRUE(expectedCode ? !m.reg(3) : !m.reg(3) || m.reg(3) != m.reg(1)) << what;
        if (expected) {
            ASSERT_NE(m.reg(1), nullptr) << what;
            EXPECT_EQ(m.reg(1)->vs->kind, expected->vs->kind) << what;
            // Reading the data as a double relies on the answer being a Real, which follows from
            // one operand of each row being a Real.
            const double value = *static_cast<const double*>(expected->data);
            EXPECT_EQ(m.real(1), value) << what;
            // Equality treats -0 and 0 as the same, so the neutral operand rows need the sign
            // compared separately.
            EXPECT_EQ(std::signbit(m.real(1)), std::signbit(value)) << what;
        }
        qdcFree(expected);
    }
}

TEST(ValueInstrExpr, AnInt32OverflowRaisesAndLeavesTheRegistersAsTheGeneralPathWould) {
    ValueMachine m;
    // Register 1 starts with a value, so finding it null afterwards shows that the raise released
    // it and that it was not merely never filled. The sum 2147483647 + 1 is one past the largest
    // Int32.
    m.setInt(1, 0);
    m.setInt(2, 2147483647);
    m.setInt(3, 1);
    const RaisedInfo r = m.raises("eval_expr_node: op#100 + resQdc:1 numParms:2 qdc:2 qdc:3 ");
    EXPECT_EQ(r.code, 514);
    EXPECT_EQ(m.reg(1), nullptr);
    EXPECT_EQ(m.reg(2), nullptr);
    EXPECT_EQ(m.reg(3), nullptr);
}

TEST(ValueInstrExpr, APrivateOperandCarriesTheResultWithoutANewContainer) {
    ValueMachine m;
    m.setReal(2, 2);
    m.setReal(3, 5);
    // Only the address is kept. Register 1 is still empty here, so finding this address there
    // after the run means that the left operand's container was moved and no new one was made.
    const QDC* first = m.reg(2);
    m.run("eval_expr_node: op#102 * resQdc:1 numParms:2 qdc:2 qdc:3 ");
    EXPECT_EQ(m.reg(1), first);
    EXPECT_EQ(m.real(1), 10);
    // A shared operand is left to its other holder.
    m.setReal(2, 2);
    // Register 4 becomes a second holder of register 2's container, so the product may not be
    // written into it.
    m.share(4, 2);
    m.setReal(3, 5);
    // Register 1 still holds the 10 of the first run. With the left operand shared, this private
    // container is the one to be written, so its address must not change.
    const QDC* result = m.reg(1);
    m.run("eval_expr_node: op#102 * resQdc:1 numParms:2 qdc:2 qdc:3 ");
    EXPECT_EQ(m.reg(1), result);
    EXPECT_EQ(m.real(1), 10);
    EXPECT_EQ(m.real(4), 2);
    // Back to one holder: register 2 has given up its share and register 4 keeps the 2.
    EXPECT_EQ(m.reg(4)->refCount, 1);
    // Private operands beside a private answer stay apart from it: the next turn's
    // copies into their registers, made in place, leave the answer as it is.
    m.setReal(1, 0);
    m.setReal(2, 2);
    m.setReal(3, 5);
    m.run("eval_expr_node: op#102 * resQdc:1 numParms:2 qdc:2 qdc:3 ");
    // Both pointers are written through below, so a null one has to end the test here.
    ASSERT_NE(m.reg(2), nullptr);
    ASSERT_NE(m.reg(3), nullptr);
    *static_cast<double*>(m.reg(2)->data) = 7;
    *static_cast<double*>(m.reg(3)->data) = 11;
    // If the answer shared a container with either operand, it would now read 7 or 11.
    EXPECT_EQ(m.real(1), 10);
}

TEST(ValueInstrExpr, ABuiltInCallThroughItsRow) {
    RunSession radians;
    radians.angleUnit = 1;
    // The scope has to be alive while the instruction runs, since the session's angle unit decides
    // how sin takes its argument. With this unit, sin of pi / 2 is 1.
    RunSessionScope scope(radians);
    ValueMachine m;
    // refNames and refs are filled in step: the quoted name in the instruction text is entry 0
    // here, and the function's row is entry 0 of refs.
    m.refNames = {"sin"};
    m.refs.add(funcRowNamed("SIN"));
    m.setReal(2, M_PI / 2);
    m.run("eval_expr_node: op#3010 Function op 26 'sin' resQdc:1 numParms:1 qdc:2 ");
    EXPECT_DOUBLE_EQ(m.real(1), 1);
    EXPECT_EQ(m.reg(2), nullptr);
}

TEST(ValueInstrExpr, CastsSlicesAndBuiltArrays) {
    ValueMachine m;
    m.setReal(2, 2.75);
    // The cast must leave 2.75 in register 2, because the scalar slice and the array build further
    // down read it again.
    m.run("eval_cast <15> res:1 oper:2");
    EXPECT_EQ(qdcType(m.reg(1)), QEL_LONG);
    EXPECT_EQ(m.real(2), 2.75) << "the operand stays";

    m.setReals(3, {10, 20, 30, 40});
    m.setInt(4, 1);
    // The 4 is a register, not an index. It holds 1, and indices count from 0, so the slice to the
    // end starts at 20.
    m.run("eval_array_slice res:1 array:3 numDims:1 4 - *");
    EXPECT_EQ(m.reals(1), (std::vector<double>{20, 30, 40}));
    // A single index gives a scalar: register 4 holds 1, which selects 20.
    m.run("eval_array_slice res:1 array:3 numDims:1 val 4");
    EXPECT_EQ(m.real(1), 20);

    // Register 2 holds a scalar, so one requested dimension meets zero dimensions.
    const RaisedInfo r = m.raises("eval_array_slice res:1 array:2 numDims:1 val 4");
    EXPECT_EQ(r.code, 432);
    ASSERT_EQ(r.info.size(), 1u);
    EXPECT_EQ(r.info[0], "Requested sub-array syntax specifies 1 dim, data has 0 dims (scalar)");

    m.setReal(5, 1);
    m.setInt(6, 2);
    // A Real, an Int32 and a Real build a Real array, with the Int32 2 converted to 2.0.
    m.run("eval_build_array res:1 numVals:3 qdc:5 qdc:6 qdc:2 ");
    EXPECT_EQ(m.reals(1), (std::vector<double>{1, 2, 2.75}));
    EXPECT_EQ(m.real(5), 1) << "the elements stay";
    // Register 9 was never set, and an empty element raises instead of being skipped.
    EXPECT_EQ(m.raises("eval_build_array res:1 numVals:2 qdc:5 qdc:9 ").code, 400);
}

TEST(ValueInstrExpr, ARecordSliceNeedsARecordOrObject) {
    ValueMachine m;
    m.setReal(2, 1);
    RaisedInfo r = m.raises("eval_record_slice qdc:1 orig rec:2 len:1 a");
    EXPECT_EQ(r.code, 440);
    EXPECT_NE(r.message.find("Real, a Record or Object is required for operation 'Rec.field'"), std::string::npos)
        << r.message;
    // Register 3 was never set. The code is the same as for a Real, but the message must say nil
    // where it named the type before.
    r = m.raises("eval_record_slice qdc:1 orig rec:3 len:1 a");
    EXPECT_EQ(r.code, 440);
    EXPECT_NE(r.message.find("nil"), std::string::npos) << r.message;
}

TEST(ValueInstrExpr, FormulaErrorsByTheCodesTheGeneratorsWrite) {
    // inMessage may stand anywhere in the message, while info must match whole and in order.
    struct Case {
        const char* text;
        int code;
        const char* inMessage;
        std::vector<std::string> info;
    };
    // Rows 4 to 6 share code 313, so only the message tells them apart. 9 is not a known number
    // and must fall through to the internal fault with code 999.
    const Case cases[] = {
        {"eval_error 1 len:3 out",
         405,
         "for output terminal name  out",
         {"Value must be set in formula or be an input.", "Bad combination of Formula expression and output terminals"}},
        {"eval_error 2 len:1 a", 621, "Duplicate symbol name a", {"Multiple Input Terminals with the same name are not allowed"}},
        {"eval_error 3 len:3 tmp",
         400,
         "tmp",
         {"The Formula expression 'a=tmp', 'tmp[2]=3' or 'tmp.a=2' is not legal for tmp",
          "being an output (local) which has not yet been assigned a value,",
          "or for tmp being an input with a nil value."}},
        {"eval_error 4", 313, "Using SET", {}},
        {"eval_error 5", 313, "'obj.prop1().prop2' syntax", {}},
        {"eval_error 6", 313, "'obj.prop1()=b' syntax", {}},
        {"eval_error 9", 999, "Unknown error code 9", {internalFaultInfo}},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        const RaisedInfo r = m.raises(c.text);
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_NE(r.message.find(c.inMessage), std::string::npos) << c.text << ": " << r.message;
        EXPECT_EQ(r.info, c.info) << c.text;
    }
}

TEST(ValueInstrExpr, AFormulaThatDidNotParseRaisesItsText) {
    ValueMachine m;
    // len:5 counts the characters of the formula with its spaces, and the message must repeat that
    // text.
    const RaisedInfo r = m.raises("formula yacc error: len:5 a + )");
    EXPECT_EQ(r.code, 601);
    EXPECT_NE(r.message.find("a + )"), std::string::npos) << r.message;
}

TEST(ValueInstrExpr, BranchOnAContainerJumpsOnZeroAndRefusesAMixedValue) {
    ValueMachine m;
    m.setReals(1, {0, 0});
    // run returns true when the jump is taken. An array jumps if all its elements are zero and
    // goes on if none is; a mixture such as {0, 1} has no single answer and raises.
    EXPECT_TRUE(m.run("branch_if_container_false br:3 qdc:1 (dest:3)"));
    m.setReals(1, {1, 2});
    EXPECT_FALSE(m.run("branch_if_container_false br:3 qdc:1 (dest:3)"));
    EXPECT_TRUE(m.run("branch_if_container_false br:3 qdc:2 (dest:3)")) << "an empty register";
    m.setText(1, "");
    EXPECT_TRUE(m.run("branch_if_container_false br:3 qdc:1 (dest:3)"));
    m.setReals(1, {0, 1});
    const RaisedInfo r = m.raises("branch_if_container_false br:3 qdc:1 (dest:3)");
    EXPECT_EQ(r.code, 631);
    EXPECT_EQ(r.info, (std::vector<std::string>{"Return value is a Record or Array of mixed zero/non-zero values",
                                                "Try '(expr) != 0'"}));
    m.setInt(1, 0);
    // The triadic test follows the same sense for an Int32: 0 jumps, 4 goes on.
    EXPECT_TRUE(m.run("eval triadic expr:1 br:3  (dest:3)"));
    m.setInt(1, 4);
    EXPECT_FALSE(m.run("eval triadic expr:1 br:3  (dest:3)"));
}

TEST(ValueInstrExpr, TheDefaultPropertyOfANonObjectIsTheValueShared) {
    ValueMachine m;
    m.setReal(1, 3);
    m.run("comObjGetProp or addRef qdcNew:2 qdcOld:1");
    // A Real has no default property to fetch, so register 2 receives the same container, which
    // then counts two holders.
    EXPECT_EQ(m.reg(2), m.reg(1));
    EXPECT_EQ(m.reg(1)->refCount, 2);
    m.run("create_libCont_scalar qdc:3");
    const RaisedInfo r = m.raises("comObjGetProp or addRef qdcNew:4 qdcOld:3");
    EXPECT_EQ(r.code, 440);
    EXPECT_NE(r.message.find("Library"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
