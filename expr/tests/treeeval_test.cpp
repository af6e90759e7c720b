/*
 * Runs whole formulas through parse and evaluation and compares the printed type and value, or the
 * error number and text, with what is expected. The fixture builds named values: scalars, a text,
 * an array, a record and a record within a record. A case is a mode, a formula and its outcome;
 * evaluated() handles one, and expectAll() runs a list of them in order on the same names, so what
 * one case assigns the next one sees. The names are built again for each test, so nothing carries
 * over between tests.
 */
#include <gtest/gtest.h>

#include "expr/tests/evalfixture.h"
#include "runtime/collection.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {

// This stands in qel, ahead of the unnamed namespace, since names defined inside that one would be
// local to this source.
QEL_DEFINE_CLASS(EvalScope, nullptr);

namespace {

class TreeEvalTest : public ::testing::Test {
protected:
    void SetUp() override {
        names.set("x", Real::new_()->realValue(2));
        names.set("n", LongInt::new_()->longValue(7));
        // pin is a name without a value, which is not the same as an unknown name: pin + 1 gives
        // 1, while nosuch + 1 raises.
        names.set("pin", nullptr);
        names.set("big", LongInt::new_()->longValue(2147483647));
        names.set("word", CString::new_()->str("abc"));
        Real* v = Real::new_();
        v->numDims(1);
        const std::int32_t three[1] = {3};
        // There is one size for each dimension, so numDims comes before dimSizes, and the cells
        // are written once the sizes are set.
        v->dimSizes(three);
        for (int i = 0; i < 3; ++i) static_cast<double*>(v->writableBits())[i] = 10.0 * (i + 1);
        Container* fields[] = {Real::new_()->realValue(1.5), CString::new_()->str("volts"), v};
        const char* fieldNames[] = {"a", "unit", "v"};
        // The count must match both arrays. The loop below gives up the test's hold on the fields,
        // so the record has to keep what it needs by itself.
        names.set("rec", Record::buildRecordScalar(3, fields, fieldNames));
        for (Container* f : fields) f->free();
        // This value still belongs to names, so unlike the fields above it is not freed after the
        // build.
        Container* inner[] = {names.at("rec")};
        const char* innerNames[] = {"sub"};
        names.set("outer", Record::buildRecordScalar(1, inner, innerNames));
        Real* m = Real::new_();
        m->numDims(2);
        const std::int32_t sizes[2] = {2, 3};
        m->dimSizes(sizes);
        auto* cells = static_cast<double*>(m->writableBits());
        // Cells lie row by row, so m[1, 2] is cell 1*3+2 = 5 and holds 6.
        for (int i = 0; i < 6; ++i) cells[i] = i + 1.0;
        names.set("m", m);
    }

    void expectAll(std::initializer_list<FormulaCase> cases) {
        // A failed comparison does not stop the list, so the later cases still run.
        for (const FormulaCase& c : cases) EXPECT_EQ(evaluated(c.mode, c.formula, names.table()), c.expected) << c.formula;
    }

    EvalNames names;
};

// The branch that ? : does not choose is left unevaluated, so its 1/0 raises nothing. MOD takes
// its sign from the dividend: with n at 7, -n MOD 3 is -1, not 2. asInt32 rounds 2.5 up to 3. The
// complex product is (1*0-2*1, 1*1+2*0) = (-2, 1). The empty pin counts as 0.
TEST_F(TreeEvalTest, OperatorsConstantsAndNames) {
    expectAll({
        {COMPAT_50, "1+2*3", "Int32 7"},
        {COMPAT_50, "7/2", "Real 3.5"},
        {COMPAT_4X, "n/2", "Real 3.5"},
        {COMPAT_50, "n DIV 2", "Int32 3"},
        {COMPAT_50, "-n MOD 3", "Int32 -1"},
        {COMPAT_50, "x^3 - 1", "Real 7"},
        {COMPAT_50, "NOT 0", "Int32 1"},
        {COMPAT_50, "NOT pin", "Int32 1"},
        {COMPAT_50, "pin + 1", "Real 1"},
        {COMPAT_50, "pin", "Real 0"},
        {COMPAT_50, "x > 1 AND n < 3", "Int32 0"},
        {COMPAT_50, "(n ? 10 : 1/0)", "Int32 10"},
        {COMPAT_50, "(0 ? 1/0 : 20)", "Int32 20"},
        {COMPAT_50, "\"ab\" + \"cd\"", "Text abcd"},
        {COMPAT_50, "(1, 2) * (0, 1)", "Complex (-2, 1)"},
        {COMPAT_50, "coord(1, 2, 3)", "Coord (1, 2, 3)"},
        {COMPAT_50, "[1, 2, 3]", "Int32 1, 2, 3"},
        {COMPAT_50, "asInt32(2.5)", "Int32 3"},
        {COMPAT_50, "nosuch + 1", "error 603: Variable was not found: nosuch"},
        {COMPAT_4X, "nosuch", "error 603: Variable was not found: nosuch"},
    });
}

// 2147483647+1 passes the 32-bit range and raises instead of turning into a real; 1e308*10 passes
// the largest double, about 1.8e308. Division by zero raises for reals too, rather than giving an
// infinity.
TEST_F(TreeEvalTest, ArithmeticErrorsAreTheSameOnEveryPath) {
    // The fast path (plain + - * / on names and numbers) and the general one (a cast
    // operand forces it) agree.
    expectAll({
        {COMPAT_50, "big + 1", "error 514: Numeric data overflow in function +"},
        {COMPAT_50, "asInt32(big) + 1", "error 514: Numeric data overflow in function +"},
        {COMPAT_50, "big*big", "error 514: Numeric data overflow in function *"},
        {COMPAT_50, "asInt32(big)*big", "error 514: Numeric data overflow in function *"},
        {COMPAT_50, "1e308*10", "error 911: Floating-point exception, possible overflow/underflow"},
        {COMPAT_50, "1e308*asInt32(10)", "error 911: Floating-point exception, possible overflow/underflow"},
        {COMPAT_4X, "n/0", "error 511: Division/Modulo by zero"},
        {COMPAT_4X, "asInt32(n)/0", "error 511: Division/Modulo by zero"},
        {COMPAT_50, "x/0", "error 511: Division/Modulo by zero"},
        {COMPAT_50, "asReal(x)/0", "error 511: Division/Modulo by zero"},
    });
}

TEST_F(TreeEvalTest, TrigonometryFollowsTheAngleUnit) {
    struct UnitCase {
        // Unit 1 is radians, 2 degrees and 3 gradians, as the quarter turns PI/2, 90 and 100 show.
        std::int16_t unit;
        const char* formula;
        const char* expected;
    };
    const UnitCase cases[] = {
        {1, "sin(PI/2)", "Real 1"}, {2, "sin(90)", "Real 1"},   {3, "sin(100)", "Real 1"},
        {2, "asin(1)", "Real 90"},  {3, "acos(0)", "Real 100"}, {1, "atan2(1, 1)*4", "Real 3.141592653589793"},
        {2, "(1, @90)", "PComplex (1, @90)"},
    };
    for (const UnitCase& c : cases) {
        // The scope covers the parse as well as the run, since the phase of a polar literal is
        // read in the current unit.
        TrigScope unit(c.unit);
        EXPECT_EQ(evaluated(COMPAT_50, c.formula, names.table()), c.expected) << c.formula << " in unit " << c.unit;
    }
    // The polar literal keeps its phase in radians whatever unit it was written in.
    TrigScope degrees(2);
    // Magnitude 2 at a quarter turn gives (2*cos, 2*sin) = (0, 2).
    EXPECT_EQ(evaluated(COMPAT_50, "asComplex((2, @90))", names.table()), "Complex (0, 2)");
}

// The calls go one past the limit: coord gets 11 arguments where 10 is the maximum, and totSize 33
// where it is 32. For lib.f the error names the library that is missing, not the function f. In an
// expected error the | sets off the details from the main message.
TEST_F(TreeEvalTest, BuiltInCallsCheckTheirArguments) {
    expectAll({
        {COMPAT_50, "sin(1, 2)", "error 611: Wrong number of parameters supplied to function sin|Expected 1 parameter(s), got 2"},
        {COMPAT_50, "atan2(1)", "error 611: Wrong number of parameters supplied to function atan2|Expected 2 parameter(s), got 1"},
        {COMPAT_50, "nosuchfunction(1)", "error 602: Function was not found: nosuchfunction"},
        {COMPAT_3X, "lib.f(2)", "error 602: Function was not found: no Library named lib"},
        {COMPAT_50, "coord(1,2,3,4,5,6,7,8,9,10,11)", "error 610: Too many arguments supplied (maximum=10) for function coord()"},
        {COMPAT_50, "totSize(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33)",
         "error 610: Too many arguments supplied (maximum=32)"},
    });
    // Ten characters take in just "error 500:", so the wording after it is left unchecked.
    EXPECT_EQ(evaluated(COMPAT_50, "log(0)", names.table()).substr(0, 10), "error 500:");
}

// Indices start at 0 and ranges include both ends: m[n - 6, 0:1] + 1 takes row 7-6 = 1, cells 4
// and 5, and gives 5, 6. A lone * takes the whole dimension, and 1:* runs from 1 to the end. Field
// names match in either case, as rec.V and outer.SUB show.
TEST_F(TreeEvalTest, SubscriptsAndFields) {
    // In a chain of fields the error names the step that could not be taken: x.a.b stops at a,
    // since x is a Real, while outer.sub.a.b gets as far as b. The wording follows the mode: 4X
    // asks for a Record, 5.0 for a Record or Object.
    expectAll({
        {COMPAT_50, "x[1]", "error 432: Values for array/subarray  indices are inappropriate|Requested sub-array syntax specifies 1 dim, data has 0 dims (scalar)"},
        {COMPAT_4X, "pin[0]", "error 400: Value pin is nil or empty (could be zero-element array) "},
        {COMPAT_4X, "nosuch[0]", "error 603: Variable was not found: nosuch"},
        {COMPAT_50, "m[1, 2]", "Real 6"},
        {COMPAT_4X, "m[1, 2]", "Real 6"},
        {COMPAT_50, "m[*, 2]", "Real 3, 6"},
        {COMPAT_50, "m[0, 1:*]", "Real 2, 3"},
        {COMPAT_50, "m[n - 6, 0:1] + 1", "Real 5, 6"},
        {COMPAT_50, "m[2, 0]", "error 431: Value 2 for an array index is out of range 0 1|For Dimension 0"},
        {COMPAT_50, "m[0, 0, 0]",
         "error 432: Values for array/subarray  indices are inappropriate|Requested sub-array specifies 3 dims, data has 2 dims"},
        {COMPAT_50, "rec.a * 2", "Real 3"},
        {COMPAT_4X, "rec.unit", "Text volts"},
        {COMPAT_50, "outer.sub.a", "Real 1.5"},
        {COMPAT_4X, "outer.SUB.v[2]", "Real 30"},
        {COMPAT_50, "outer.nope.a", "error 405: Record field was not found with name \"nope\" "},
        {COMPAT_50, "outer.sub.nope[0]", "error 405: Record field was not found with name \"nope\" "},
        {COMPAT_4X, "x.a.b", "error 440: Invalid operation for data type Real, a Record is required for Rec.a"},
        {COMPAT_4X, "outer.sub.a.b", "error 440: Invalid operation for data type Real, a Record is required for Rec.b"},
        {COMPAT_50, "rec.nope", "error 405: Record field was not found with name \"nope\" "},
        {COMPAT_50, "rec.v[1]", "Real 20"},
        {COMPAT_4X, "rec.V[1:*] + 1", "Real 21, 31"},
        {COMPAT_50, "rec.v[3]", "error 431: Value 3 for an array index is out of range 0 2|For Dimension 0"},
        {COMPAT_50, "rec.nope[0]", "error 405: Record field was not found with name \"nope\" "},
        {COMPAT_50, "rec.a[0]", "error 432: Values for array/subarray  indices are inappropriate|Requested sub-array syntax specifies 1 dim, data has 0 dims (scalar)"},
        {COMPAT_4X, "x.a", "error 440: Invalid operation for data type Real, a Record is required for Rec.a"},
        {COMPAT_50, "x.a", "error 440: Invalid operation for data type Real, a Record or Object is required for Rec.a"},
        {COMPAT_50, "pin.a", "error 400: Value for Record or Object pin is nil or empty (could be zero-element array) "},
    });
}

// An assignment into part of a name changes the formula's copy, which the name then
// holds (each case sees the names as the cases before left them); the value assigned
// is converted to the part's type.
TEST_F(TreeEvalTest, AssignmentsIntoParts) {
    // After m[1, 2] = 9, writing 7, 8 from column 1 onwards leaves row 1 as 4, 7, 8. The text
    // field unit turns 3 into "3", and the Int32 7 becomes a Real in a. outer.sub was built from
    // rec but stays apart from it: its a becomes 7 while rec.a is still 4. In the last list x
    // holds 5, 20 when rec.v becomes 1, 2, 3, so the sum is 6, 22; outer.sub.v still starts at 10,
    // and 10-1 = 9.
    expectAll({
        {COMPAT_50, "m[1, 2] = 9; m", "Real 1, 2, 3, 4, 5, 9"},
        {COMPAT_4X, "m[0, *] = [0, 0, 0]; m", "Real 0, 0, 0, 4, 5, 9"},
        {COMPAT_50, "m[1, 1:*] = [7, 8]; m[1, *]", "Real 4, 7, 8"},
        {COMPAT_50, "m[0, 0] = 2.5", "Real 2.5"},
        {COMPAT_50, "rec.a = 4; rec.a + 1", "Real 5"},
        {COMPAT_4X, "rec.unit = 3; rec.unit", "Text 3"},
        {COMPAT_50, "outer.sub.a = n; outer.sub.a", "Real 7"},
        {COMPAT_50, "m[5, 0] = 1", "error 431: Value 5 for an array index is out of range 0 1|For Dimension 0"},
        {COMPAT_50, "rec.nope = 1", "error 405: Record field was not found nope "},
        {COMPAT_50, "nosuch[0] = 1", "error 603: Variable was not found: nosuch"},
        {COMPAT_50, "pin[0] = 1",
         "error 400: Value pin is nil or empty (could be zero-element array) |Must initialize entire variable (Array or Record)|Cannot initialize part of an empty variable"},
    });
    // The table holds the changed copy.
    EXPECT_EQ(evaluated(COMPAT_50, "rec.a", names.table()), "Real 4");
    // What was read from a field before the record changed keeps its value.
    expectAll({
        {COMPAT_50, "x = rec.v; rec.v[0] = 5; x", "Real 10, 20, 30"},
        {COMPAT_4X, "x = rec.v[0:1]; rec.v[*] = [1, 2, 3]; x + rec.v[0:1]", "Real 6, 22"},
        {COMPAT_50, "x = outer.sub.v; outer.sub.v[0] = 1; x - outer.sub.v", "Real 9, 0, 0"},
    });
}

}  // namespace
}  // namespace qel
