/*
 * Runs value instructions, written as text, on a ValueMachine and checks what they leave in
 * register 1 or which error they raise. Operands go into numbered registers first, then run() or
 * raises() executes the text, and the result is read back with the accessor for its type.
 * Table-driven tests build a new machine for each row, so no register or angle unit carries over
 * to the next. Where a raise is expected, register 1 usually starts with a marker that must still
 * be there afterwards, because an instruction has to finish its checks before it stores.
 */
#include "engine/valueinstr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/tests/valuemachine.h"

namespace qel {
namespace {

// Ends each info line with a newline, so comparing the joined text with one expected line also
// proves that no second line was attached.
std::string infoText(const RaisedInfo& r) {
    std::string all;
    for (const std::string& line : r.info) all += line + "\n";
    return all;
}

TEST(ValueInstr, RealToIntRoundsHalfAwayFromZeroAndRefusesWhatInt32CannotHold) {
    struct Case {
        const char* op;
        double x;
        std::int32_t expected;  // when raising is false
        bool raises;
    };
    // NaN compares false with everything, so a range check written as "below the minimum or above
    // the maximum" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and taking the floor would
    // give 1, because the sum itself rounds up to 1.0. The truncating form does not judge the
    // range by the cut value: 2147483647.5 and -2147483648.6 raise although cutting them would
    // give numbers that fit, while -2147483648.5 is still accepted.
    const Case cases[] = {
        {"real_to_int", 2.5, 3, false},
        {"real_to_int", -2.5, -3, false},
        {"real_to_int", 0.49999999999999994, 0, false},
        {"real_to_int", 2147483647.4, 2147483647, false},
        {"real_to_int", -2147483648.4, -2147483647 - 1, false},
        {"real_to_int", 2147483647.5, 0, true},
        // Half away from zero would give -2147483649.
        {"real_to_int", -2147483648.5, 0, true},
        {"real_to_int", nan, 0, true},
        {"real_to_int_truncate", -2.7, -2, false},
        {"real_to_int_truncate", 2147483647.4, 2147483647, false},
        {"real_to_int_truncate", -2147483648.5, -2147483647 - 1, false},
        {"real_to_int_truncate", 2147483647.5, 0, true},
        {"real_to_int_truncate", -2147483648.6, 0, true},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setInt(1, 77);
        m.setReal(2, c.x);
        // raises() serves the successful rows too: code 0 means that nothing was raised.
        const RaisedInfo r = m.raises(std::string(c.op) + " qdc:1 qdc:2");
        if (c.raises) {
            EXPECT_EQ(r.code, 403) << c.op << " " << c.x;
            EXPECT_NE(r.message.find("Int32"), std::string::npos) << r.message;
            EXPECT_EQ(m.integer(1), 77) << "the destination changed before the raise";
        } else {
            EXPECT_EQ(r.code, 0) << c.op << " " << c.x << ": " << r.message;
            EXPECT_EQ(m.integer(1), c.expected) << c.op << " " << c.x;
        }
    }
}

TEST(ValueInstr, RealArithmeticFollowsTheDivAndModRulesAndRaisesBeforeStoring) {
    struct Case {
        int op;
        double a, b;
        double expected;
        int error;
    };
    // Op 81 cuts the quotient toward zero, so -7 and 2 give -3, not -4. Op 80 is the matching
    // remainder and takes the sign of the dividend: -7 - 2 * -3 = -1. Negative zero counts as a
    // zero divisor. A power with a negative base and a fractional exponent raises 512, zero to a
    // negative exponent raises 513, and 0 to the power 0 is 1.
    const Case cases[] = {
        {1, 2, 3, 5, 0},
        {2, 2, 3, -1, 0},
        {3, 2, 3, 6, 0},
        {4, 1, 4, 0.25, 0},
        {81, -7, 2, -3, 0},
        {81, 7, -2, -3, 0},
        {80, -7, 2, -1, 0},
        {80, 7, -2, 1, 0},
        {82, 0, 0, 1, 0},
        {82, -8, 3, -512, 0},
        {82, 2, -1, 0.5, 0},
        {4, 1, 0, 0, 511},
        {4, 1, -0.0, 0, 511},
        {80, 1, 0, 0, 511},
        {81, 1, 0, 0, 511},
        {82, -8, 1.0 / 3, 0, 512},
        {82, 0, -1, 0, 513},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setReal(1, 99);
        m.setReal(2, c.a);
        m.setReal(3, c.b);
        const std::string text = "math3_real_scalar op#" + std::to_string(c.op) + " qdc:1 qdc:2 qdc:3";
        const RaisedInfo r = m.raises(text);
        EXPECT_EQ(r.code, c.error) << text << " a=" << c.a << " b=" << c.b << ": " << r.message;
        // Exact comparison works here because the expected results, such as 0.25 and -512, have
        // exact binary forms.
        EXPECT_EQ(m.real(1), c.error ? 99 : c.expected) << text << " a=" << c.a << " b=" << c.b;
    }
}

TEST(ValueInstr, ThePowerErrorsNameTheExponent) {
    ValueMachine m;
    m.setReal(1, 0);
    m.setReal(2, -8);
    m.setReal(3, 0.5);
    const RaisedInfo r = m.raises("math3_real_scalar op#82 qdc:1 qdc:2 qdc:3");
    EXPECT_EQ(r.code, 512);
    EXPECT_NE(r.message.find("0.5"), std::string::npos) << r.message;
}

TEST(ValueInstr, ComparisonsAndLogicAnswerInt32OneOrZero) {
    struct Case {
        int op;
        double a, b;
        std::int32_t expected;
    };
    // Op 11 is equality within a relative tolerance: 1 and 1.00000001 match, 1 and 1.001 do not.
    // Zero and 1e-300 do not match either, which an absolute tolerance of any useful size would
    // accept. The logical ops 12 to 14 treat any nonzero operand as true, including -1 and -2.
    const Case cases[] = {
        {5, 1, 1, 1},   {5, 1, 2, 0},   {6, 1, 2, 1},     {7, 2, 1, 1},           {7, 1, 1, 0},
        {8, 1, 1, 1},   {9, 1, 2, 1},   {10, 2, 1, 0},    {11, 1, 1.00000001, 1}, {11, 0, 1e-300, 0},
        {11, 1, 1.001, 0}, {12, 2, 0, 0}, {12, -1, 3, 1}, {13, 0, 0, 0},          {13, 0, -2, 1},
        {14, 1, 1, 0},  {14, 0, 5, 1},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        // 42 is neither 0 nor 1, so an instruction that stores nothing fails the check.
        m.setInt(1, 42);
        m.setReal(2, c.a);
        m.setReal(3, c.b);
        m.run("math3_int_scalar op#" + std::to_string(c.op) + " qdc:1 qdc:2 qdc:3");
        EXPECT_EQ(m.integer(1), c.expected) << "op " << c.op << " a=" << c.a << " b=" << c.b;
    }
}

TEST(ValueInstr, BitOperationsOnInt32) {
    struct Case {
        int op;
        std::int32_t x, n;
        std::int32_t expected;
    };
    // For op 54 a positive count shifts left and a negative one right, keeping the sign: -8 by -1
    // gives -4. A count of 32 either way gives 0, even for -5, where a sign-filling shift would
    // end at -1. C++ shifts by 32 or by a negative count are undefined for Int32, so these rows
    // need handling of their own. Setting bit 31 of 0 reaches the sign bit and gives the Int32
    // minimum.
    const Case cases[] = {
        {49, 0, 31, std::numeric_limits<std::int32_t>::min()},
        {49, 1, 3, 9},
        {50, -1, 0, -2},
        {51, 12, 10, 8},
        {52, 12, 10, 14},
        {53, 12, 10, 6},
        {54, 1, 4, 16},
        {54, -8, -1, -4},
        {54, 1, 31, std::numeric_limits<std::int32_t>::min()},
        {54, 5, 32, 0},
        {54, -5, -32, 0},
        {55, 0, 0, -1},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setInt(1, 0);
        m.setInt(2, c.x);
        m.setInt(3, c.n);
        // Op 55 takes a single operand; in both forms qdc:0 closes the argument list.
        const std::string args = c.op == 55 ? "qdc:2 qdc:0 " : "qdc:2 qdc:3 qdc:0 ";
        m.run("func_int_scalar op#" + std::to_string(c.op) + " qdc:1 " + args);
        EXPECT_EQ(m.integer(1), c.expected) << "op " << c.op << " x=" << c.x << " n=" << c.n;
    }
}

TEST(ValueInstr, SetBitAndClearBitRefuseABitOutsideTheWord) {
    struct Case {
        int op;
        std::int32_t n;
        const char* function;
    };
    // 32 and -1 are the nearest bit numbers outside 0..31, one beyond each end.
    for (const Case& c : {Case{49, 32, "setbit"}, Case{50, -1, "clearbit"}}) {
        ValueMachine m;
        m.setInt(1, 5);
        m.setInt(2, 1);
        m.setInt(3, c.n);
        const RaisedInfo r = m.raises("func_int_scalar op#" + std::to_string(c.op) + " qdc:1 qdc:2 qdc:3 qdc:0 ");
        EXPECT_EQ(r.code, 500);
        EXPECT_NE(r.message.find(c.function), std::string::npos) << r.message;
        EXPECT_EQ(infoText(r), "Second argument must be in range [0..31]\n");
        EXPECT_EQ(m.integer(1), 5);
    }
}

TEST(ValueInstr, TheElementCountOfAnyValue) {
    ValueMachine m;
    m.setInt(1, 0);
    m.setReals(2, {1, 2, 3});
    m.run("func_int_scalar op#30 qdc:1 qdc:2 qdc:0 ");
    EXPECT_EQ(m.integer(1), 3);
    // A text counts as one element, whatever its length, so "abc" gives 1 and not 3.
    m.setText(2, "abc");
    m.run("func_int_scalar op#30 qdc:1 qdc:2 qdc:0 ");
    EXPECT_EQ(m.integer(1), 1);
}

TEST(ValueInstr, TrigonometryWorksInTheFramesAngleUnit) {
    struct Case {
        int op;
        int mode;  // 1 radians, 2 degrees, 3 gradians
        double x;
        double expected;
    };
    // Forward functions read x in the frame's unit, and inverse ones answer in it: op 39 of 1 is a
    // quarter turn, 100 in gradians. The rows from op 56 on do not involve angles. The rounding
    // ops differ on negative input: -2.5 goes to -3 with 75 (half away from zero) and 76 (down)
    // but to -2 with 77 (up), while 78 cuts -2.7 to -2 and 79 keeps the sign of the fraction.
    const Case cases[] = {
        {35, 2, 90, 1},
        {36, 3, 200, -1},
        {37, 2, 45, 1},
        {38, 2, 45, 1},
        {35, 1, M_PI / 2, 1},
        {39, 3, 1, 100},
        {40, 2, 0, 90},
        {41, 1, 1, M_PI / 4},
        {41, 2, 1, 45},
        {42, 2, 1, 45},
        {44, 1, 0, 1},
        {56, 1, 9, 3},
        {57, 1, -27, -3},
        {58, 1, 4, 0.25},
        {60, 1, 1000, 3},
        {62, 1, 2, 100},
        {75, 1, -2.5, -3},
        {75, 1, 2.5, 3},
        {76, 1, -2.5, -3},
        {77, 1, -2.5, -2},
        {78, 1, -2.7, -2},
        {79, 1, -2.75, -0.75},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        // The unit belongs to the machine, not to the instruction text, so it must be set before
        // run().
        m.trigMode = c.mode;
        m.setReal(1, 0);
        m.setReal(2, c.x);
        m.run("func_real_scalar op#" + std::to_string(c.op) + " qdc:1 qdc:2 qdc:0 ");
        EXPECT_NEAR(m.real(1), c.expected, 1e-12) << "op " << c.op << " mode " << c.mode << " x=" << c.x;
    }
}

TEST(ValueInstr, UndefinedFunctionValuesRaiseWithTheirReason) {
    struct Case {
        int op;
        double x;
        int code;
        const char* function;
        const char* info;
    };
    // Op 58 is the reciprocal, and at 0 it raises 511, the code that scalar division by zero
    // gives, rather than the 500 of the other rows.
    const Case cases[] = {
        {38, 0, 500, "cot", "cotangent of 0 is undefined\n"},
        {59, 0, 500, "log", "Natural log of 0 is undefined\n"},
        {60, 0, 500, "log10", "Common log of 0 is undefined\n"},
        {58, 0, 511, "", ""},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setReal(1, 7);
        m.setReal(2, c.x);
        const RaisedInfo r = m.raises("func_real_scalar op#" + std::to_string(c.op) + " qdc:1 qdc:2 qdc:0 ");
        EXPECT_EQ(r.code, c.code) << c.op;
        EXPECT_NE(r.message.find(c.function), std::string::npos) << r.message;
        EXPECT_EQ(infoText(r), c.info);
        EXPECT_EQ(m.real(1), 7);
    }
}

TEST(ValueInstr, ComplexPartsAndPolarPhaseInTheAngleUnit) {
    ValueMachine m;
    m.trigMode = 2;
    m.setReal(1, 0);
    m.setComplex(2, 3, -4);
    m.run("func_complex_scalar op#32 qdc:1 qdc:2 qdc:0 ");
    EXPECT_EQ(m.real(1), -4);
    // The phase is stored in radians whatever the angle unit is; op 34 converts it on reading, so
    // pi/2 comes back as 90. The magnitude read by op 33 is not converted.
    m.setPComplex(3, 2, M_PI / 2);
    m.run("func_pcomplex_scalar op#34 qdc:1 qdc:3 qdc:0 ");
    EXPECT_NEAR(m.real(1), 90, 1e-12);
    m.run("func_pcomplex_scalar op#33 qdc:1 qdc:3 qdc:0 ");
    EXPECT_EQ(m.real(1), 2);
}

}  // namespace
}  // namespace qel
