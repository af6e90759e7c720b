/*
 * Checks the typed register instructions, which create containers, store literals, convert between
 * kinds and do real, complex and polar arithmetic. The usual sequence is a create, which gives the
 * target register a private container of the right kind, followed by an instruction that writes
 * into it. Two rules run through the tests: a write must not reach another register sharing the
 * container, and a register of the wrong kind raises before anything is changed. Unlike the
 * general expression instruction, the typed arithmetic leaves its operands in their registers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tests/valuemachine.h"
#include "runtime/qdc.h"

namespace qel {
namespace {

TEST(ValueInstrRegs, CreateGivesASharedRegisterAContainerOfItsOwn) {
    ValueMachine m;
    m.setReal(1, 4.5);
    m.share(2, 1);
    // Register 2 shares the 4.5 at this point, so create must give it a new container. Otherwise
    // the literal 7.25 would show up in register 1 too.
    m.run("create_real_scalar qdc:2");
    ASSERT_NE(m.reg(2), m.reg(1));
    m.run("xfer_real_lit_to_qdc qdc:2 #7.25");
    EXPECT_EQ(m.real(2), 7.25);
    EXPECT_EQ(m.real(1), 4.5) << "the other register's value changed";
    EXPECT_EQ(m.reg(1)->refCount, 1);
}

TEST(ValueInstrRegs, CreateKeepsAPrivateContainerSoAWarmLoopAllocatesNothing) {
    ValueMachine m;
    m.run("create_real_scalar qdc:1");
    m.run("create_real_scalar qdc:2");
    m.run("create_real_scalar qdc:3");
    // Addresses taken once the registers are warm; the loop must end with the same three
    // containers.
    const QDC* held[] = {m.reg(1), m.reg(2), m.reg(3)};
    m.run("xfer_real_lit_to_qdc qdc:1 #0.5");
    m.run("xfer_real_lit_to_qdc qdc:3 #1");
    for (int i = 0; i < 3; ++i) {
        // Create on a private container of the right kind keeps its value as well as its address.
        // Register 2 goes 0 * 0.5 + 1 = 1, then 1.5, then 1.75; if each create reset it to 0, the
        // loop would end at 1.
        m.run("create_real_scalar qdc:2");
        m.run("math3_real_scalar op#3 qdc:2 qdc:2 qdc:1");
        m.run("math3_real_scalar op#1 qdc:2 qdc:2 qdc:3");
        m.run("assign real l <- r qdc:2 qdc:2");
    }
    EXPECT_EQ(m.real(2), 1.75);
    EXPECT_EQ(m.reg(1), held[0]);
    EXPECT_EQ(m.reg(2), held[1]);
    EXPECT_EQ(m.reg(3), held[2]);
}

TEST(ValueInstrRegs, ATypedResultIsNotWrittenThroughToAnotherHolder) {
    struct Case {
        const char* text;
        double expected;
    };
    // Each row writes register 1 from register 2, which holds 4, from register 3, which holds 8,
    // or from a literal. For example, op#1 adds 4 + 4 = 8.
    const Case cases[] = {
        {"math3_real_scalar op#1 qdc:1 qdc:2 qdc:2", 8},
        {"assign real l <- r qdc:1 qdc:2", 4},
        {"xfer_real_lit_to_qdc qdc:1 #8", 8},
        {"func_real_scalar op#56 qdc:1 qdc:2 qdc:0 ", 2},
        {"int_to_real qdc:1 qdc:3", 8},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setReal(1, 5);
        // Register 4 holds the same 5 as the target, so a result written in place would change it.
        m.share(4, 1);
        m.setReal(2, 4);
        m.setInt(3, 8);
        m.run(c.text);
        EXPECT_EQ(m.real(1), c.expected) << c.text;
        EXPECT_EQ(m.real(4), 5) << c.text;
    }
    ValueMachine m;
    m.setText(5, "kept");
    m.share(6, 5);
    m.run("xfer_string_lit_to_qdc qdc:5 len:3 new");
    EXPECT_STREQ(qdcGetStringScalarValue(m.reg(5)), "new");
    EXPECT_STREQ(qdcGetStringScalarValue(m.reg(6)), "kept");
    m.setComplex(1, 1, 1);
    m.share(4, 1);
    m.setInt(3, 8);
    m.run("int_to_complex qdc:1 qdc:3");
    // The integer becomes the real part with a zero imaginary part, while the other holder keeps
    // (1, 1).
    EXPECT_EQ(m.pair(1), (std::vector<double>{8, 0}));
    EXPECT_EQ(m.pair(4), (std::vector<double>{1, 1}));
}

TEST(ValueInstrRegs, CreateMakesEveryKindWithItsEmptyValue) {
    struct Case {
        const char* op;
        std::int32_t kind;
        std::int32_t elements;
    };
    // Scalars count one element from the start; arrays, waveforms and spectra start with none.
    const Case cases[] = {
        {"create_real_scalar", QEL_DOUBLE, 1},      {"create_int_scalar", QEL_LONG, 1},
        {"create_complex_scalar", QEL_COMPLEX, 1},  {"create_pcomplex_scalar", QEL_PCOMPLEX, 1},
        {"create_cstring_scalar", QEL_STRING, 1},   {"create_real_1darray", QEL_DOUBLE, 0},
        {"create_int_1darray", QEL_LONG, 0},        {"create_waveform", QEL_WAVEFORM, 0},
        {"create_spectrum", QEL_SPECTRUM, 0},       {"create_libCont_scalar", QEL_LIBRARY, 1},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        // A private container of another kind is replaced too: what follows could not read it.
        m.setText(1, "x");
        m.run(std::string(c.op) + " qdc:1");
        ASSERT_NE(m.reg(1), nullptr) << c.op;
        EXPECT_EQ(qdcType(m.reg(1)), c.kind) << c.op;
        EXPECT_EQ(qdcCurNumElements(m.reg(1)), c.elements) << c.op;
    }
    ValueMachine m;
    m.run("create_waveform qdc:1");
    // An empty waveform already has its mapping: linear, with an upper limit of 1.
    EXPECT_EQ(m.reg(1)->vs->mappings->type, QDC_LINEAR);
    EXPECT_EQ(m.reg(1)->vs->mappings->upperLimit, 1);
}

TEST(ValueInstrRegs, TypedInstructionsRaiseOnAContainerOfAnotherKind) {
    // Register 1 holds a Real, register 2 an Int32 and register 3 nothing, so the rows reading
    // register 3 cover an empty operand as well as a mismatched one.
    const char* texts[] = {
        "assign real l <- r qdc:1 qdc:2",
        "assign int l <- r qdc:2 qdc:1",
        "xfer_int_lit_to_qdc qdc:1 #3",
        "math3_real_scalar op#1 qdc:1 qdc:1 qdc:2",
        "real_to_int qdc:2 qdc:3",
        "func_real_scalar op#35 qdc:1 qdc:3 qdc:0 ",
        "int_array_access qdc:2 qdc:1 qdc:2 qdc:0 ",
    };
    for (const char* text : texts) {
        ValueMachine m;
        m.setReal(1, 1);
        m.setInt(2, 2);
        const RaisedInfo r = m.raises(text);
        EXPECT_EQ(r.code, 999) << text;
        EXPECT_NE(r.message.find("p-code register holds"), std::string::npos) << r.message;
        // Both values must survive, which requires the kinds to be checked before the target is
        // written.
        EXPECT_EQ(m.real(1), 1) << text;
        EXPECT_EQ(m.integer(2), 2) << text;
    }
}

TEST(ValueInstrRegs, LiteralsAndConversions) {
    ValueMachine m;
    m.run("create_int_scalar qdc:1");
    m.run("xfer_int_lit_to_qdc qdc:1 #-12");
    // The target is created first so that the conversion finds a container of the kind it writes.
    m.run("create_real_scalar qdc:2");
    m.run("int_to_real qdc:2 qdc:1");
    EXPECT_EQ(m.real(2), -12);
    m.run("create_cstring_scalar qdc:3");
    m.run("xfer_string_lit_to_qdc qdc:3 len:5 hello");
    EXPECT_STREQ(qdcGetStringScalarValue(m.reg(3)), "hello");
    m.run("create_complex_scalar qdc:4");
    m.run("int_to_complex qdc:4 qdc:1");
    EXPECT_EQ(m.pair(4), (std::vector<double>{-12, 0}));
    m.run("create_pcomplex_scalar qdc:5");
    m.run("real_to_pcomplex qdc:5 qdc:2");
    // The polar pair is magnitude and phase. The negative real is stored as it is, -12 with phase
    // 0, and is not turned into 12 at phase pi.
    EXPECT_EQ(m.pair(5), (std::vector<double>{-12, 0}));
}

TEST(ValueInstrRegs, ComplexFromTwoPartsInTheAngleUnit) {
    ValueMachine m;
    // This mode takes angles in degrees: the 90 in register 3 is stored as pi / 2.
    m.trigMode = 2;
    m.setReal(2, 2);
    m.setInt(3, 90);
    m.run("xfer_reals_to_Pcx res:1 real:2 imag:3 ");
    const std::vector<double> p = m.pair(1);
    EXPECT_EQ(p[0], 2);
    EXPECT_NEAR(p[1], M_PI / 2, 1e-15);
    m.run("xfer_reals_to_Cpx res:4 real:3 imag:2 ");
    // Only the polar form converts its second part. The rectangular one takes 90 and 2 as they
    // are, whatever the angle unit.
    EXPECT_EQ(m.pair(4), (std::vector<double>{90, 2}));

    m.setReals(5, {1, 2});
    // Each part has to be a scalar number: an array raises 410 and text raises 464.
    EXPECT_EQ(m.raises("xfer_reals_to_Cpx res:4 real:5 imag:2 ").code, 410);
    m.setText(6, "abc");
    const RaisedInfo r = m.raises("xfer_reals_to_Cpx res:4 real:2 imag:6 ");
    EXPECT_EQ(r.code, 464);
    EXPECT_NE(r.message.find("real"), std::string::npos) << r.message;
}

TEST(ValueInstrRegs, ComplexQuotientPivotsOnTheLargerPartOfTheDivisor) {
    struct Case {
        double a, b, c, d;
        double re, im;
    };
    // In the first row the larger part is 4: the ratio is 3 / 4 = 0.75 and the divisor 4 + 3 *
    // 0.75 = 6.25, so the real part is (0.75 + 2) / 6.25 = 0.44 and the imaginary part (1.5 - 1) /
    // 6.25 = 0.08. The second row has a zero real part, which could not serve as the pivot.
    const Case cases[] = {
        {1, 2, 3, 4, 0.44, 0.08},
        {1, 2, 0, 2, 1, -0.5},
        // The textbook formula would overflow in c*c + d*d.
        {1e300, 1e300, 1e300, 1e300, 1, 0},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setComplex(1, 0, 0);
        m.setComplex(2, c.a, c.b);
        m.setComplex(3, c.c, c.d);
        m.run("math3_complex_scalar op#18 qdc:1 qdc:2 qdc:3");
        const std::vector<double> q = m.pair(1);
        EXPECT_NEAR(q[0], c.re, 1e-15) << c.a << "," << c.b << " / " << c.c << "," << c.d;
        EXPECT_NEAR(q[1], c.im, 1e-15) << c.a << "," << c.b << " / " << c.c << "," << c.d;
    }
    ValueMachine m;
    m.setComplex(1, 9, 9);
    m.setComplex(2, 1, 1);
    // A negative zero counts as zero too, so the divisor (0, -0) raises.
    m.setComplex(3, 0, -0.0);
    EXPECT_EQ(m.raises("math3_complex_scalar op#18 qdc:1 qdc:2 qdc:3").code, 511);
    // The division by zero is found before the target is written, so the old (9, 9) stays.
    EXPECT_EQ(m.pair(1), (std::vector<double>{9, 9}));
}

TEST(ValueInstrRegs, PolarArithmetic) {
    ValueMachine m;
    m.setPComplex(1, 0, 0);
    m.setPComplex(2, 2, M_PI / 2);
    m.setPComplex(3, 4, M_PI / 2);
    m.run("math3_pcomplex_scalar op#21 qdc:1 qdc:2 qdc:3");
    std::vector<double> p = m.pair(1);
    EXPECT_NEAR(p[0], 8, 1e-15);
    // Magnitudes multiply to 8 and phases add up to pi. The absolute value accepts -pi as well,
    // which is the same angle.
    EXPECT_NEAR(std::fabs(p[1]), M_PI, 1e-15);
    // Registers 2 and 3 are used again without being reloaded. Both numbers point along pi / 2, so
    // their sum has magnitude 2 + 4 = 6 and the same phase.
    m.run("math3_pcomplex_scalar op#19 qdc:1 qdc:2 qdc:3");
    p = m.pair(1);
    EXPECT_NEAR(p[0], 6, 1e-14);
    EXPECT_NEAR(p[1], M_PI / 2, 1e-15);
}

}  // namespace
}  // namespace qel
