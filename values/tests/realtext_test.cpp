/*
 * Pins down how doubles turn into text and text into doubles, mostly through tables of inputs with
 * exact expected strings, values and error codes. The formatting tests set up the fixture's one
 * Formatter and pass it to conFormatReal or conFormattedRealWidth, while the reading tests call
 * conDeformatNumber and conDeformatReal, which take no formatter. Expected errors are caught by
 * raised or raisedCode, and errClear then resets the error state, either in TearDown or within the
 * test.
 */
#include "values/realtext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"
#include "values/formatter.h"
#include "values/tests/timetesting.h"

namespace qel {
namespace {

using ::testing::HasSubstr;

class RealText : public ::testing::Test {
protected:
    // Several tests end on an error they provoked, so the error state is reset here together with
    // the release of the formatter.
    void TearDown() override {
        f->free();
        errClear();
    }
    // Sets all four number settings on each call, so a case cannot inherit a digit count or
    // exponent from the one before it. Settings it does not touch, such as tsFormat, stay as they
    // were.
    std::string format(double x, int notation, int width, int radix = 4, int sigDigits = 4, int refExpon = 0) {
        f->realNotation(notation)->realRadixSpec(radix)->realSigDigits(sigDigits)->realRefExpon(refExpon);
        return conFormatReal(x, f, width, source());
    }

    // A raw pointer: GoogleTest builds a new fixture for each test, so each test gets its own
    // formatter and TearDown must free it exactly once.
    Formatter* f = Formatter::new_();
};

struct FormatCase {
    double x;
    int notation, width, radix, sigDigits, refExpon;
    const char* text;
};

// The width is a limit, not a padding: short texts come back unpadded, and a text that is too long
// becomes "***". 123456.79 has nine characters, so it fits width 9 and fails at 8. In standard
// notation 999999 scales to 999.999k, which rounds to 1000k with four significant digits but needs
// the exponent form 1E+003k with three.
TEST_F(RealText, FormatsInEveryNotation) {
    const FormatCase cases[] = {
        // fixed: at most 15 decimals
        {3.14159, 1, 20, 2, 4, 0, "3.14"},
        {1.5, 1, 20, 20, 4, 0, "1.500000000000000"},
        {-0.125, 1, 20, 1, 4, 0, "-0.1"},
        {123456.789, 1, 8, 2, 4, 0, "***"},
        {123456.789, 1, 9, 2, 4, 0, "123456.79"},
        // a negative count of digits is printf's missing precision: six decimals
        {3.14159, 1, 20, -1, 4, 0, "3.141590"},
        {-2.5, 1, 20, -300, 4, 0, "-2.500000"},
        // scientific: exponents with a sign and three digits
        {12345.678, 2, 20, 3, 4, 0, "1.235E+004"},
        {0.00012, 2, 20, 2, 4, 0, "1.20E-004"},
        {-1e300, 2, 20, 1, 4, 0, "-1.0E+300"},
        {0, 2, 20, 3, 4, 0, "0.000E+000"},
        {12345.678, 2, 9, 3, 4, 0, "***"},
        {12345.678, 2, 20, -1, 4, 0, "1.234568E+004"},
        // engineering: exponents that are multiples of three
        {0.5, 3, 20, 3, 4, 0, "500.000E-3"},
        {0, 3, 20, 3, 4, 0, "0.000E0"},
        {0.001, 3, 20, 3, 4, 0, "1.000E-3"},
        {12346, 3, 20, 2, 4, 0, "12.35E3"},
        {-4.7e-8, 3, 20, 1, 4, 0, "-47.0E-9"},
        {1e-310, 3, 20, 3, 4, 0, "0.000E0"},
        {0.5, 3, 20, -2, 4, 0, "500.000000E-3"},
        // standard: SI prefixes, digits from the width
        {0.05, 4, 10, 4, 4, 0, "50m"},
        {0.1, 4, 10, 4, 4, 0, "100m"},
        {0.10001, 4, 10, 4, 4, 0, "0.1"},
        {0.5, 4, 10, 4, 4, 0, "0.5"},
        {9999, 4, 10, 4, 4, 0, "9999"},
        {12346, 4, 10, 4, 4, 0, "12.35k"},
        {-1234567, 4, 10, 4, 4, 0, "-1.235M"},
        {2.5e-11, 4, 10, 4, 4, 0, "25p"},
        {1.5e20, 4, 10, 4, 4, 0, "150E18"},
        {1e-300, 4, 10, 4, 4, 0, "1E-300"},
        {1e-310, 4, 10, 4, 4, 0, "1E-310"},
        {0, 4, 10, 4, 4, 0, "0"},
        {999999, 4, 10, 4, 4, 0, "1000k"},
        {999999, 4, 10, 4, 3, 0, "1E+003k"},
        {3.14159265, 4, 10, 4, 12, 0, "3.1415927"},
        {3.14159265, 4, 4, 4, 12, 0, "3.14"},
        {2.5, 4, 3, 4, 4, 0, "2.5"},
        {2.5, 4, 2, 4, 4, 0, "***"},
        // reference exponent
        {12346, 5, 20, 2, 4, 3, "12.35E3"},
        {0.5, 5, 20, 2, 4, -2, "50.00E-2"},
        {1e300, 5, 20, 2, 4, -20, "***"},
        {12346, 5, 20, -1, 4, 3, "12.346000E3"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(format(c.x, c.notation, c.width, c.radix, c.sigDigits, c.refExpon), c.text)
            << c.x << " notation " << c.notation << " width " << c.width;
}

// Width 3 would turn a finite number of this length into "***", but the nine characters of an
// infinity come back whole. NaN has no text of its own and reads "+Infinity".
TEST_F(RealText, InfinitiesSkipTheWidthTest) {
    const double inf = std::numeric_limits<double>::infinity();
    for (int notation = 1; notation <= 5; ++notation) {
        EXPECT_EQ(format(inf, notation, 3), "+Infinity");
        EXPECT_EQ(format(-inf, notation, 3), "-Infinity");
        EXPECT_EQ(format(std::nan(""), notation, 3), "+Infinity");
    }
}

// Formatting refuses notations it does not know, whereas conFormattedRealWidth answers 10 for
// notation 9 in DisplayWidths. Notation 6 is not in this list because it takes the time layouts.
TEST_F(RealText, AnUnknownNotationRaises) {
    for (int notation : {0, 7, -1}) {
        const Raised r = raised([&] { format(1.0, notation, 10); });
        EXPECT_EQ(r.code, 999) << notation;
        EXPECT_THAT(r.message, HasSubstr("Unknown notation"));
    }
}

// Floating-point flags are sticky, so they are cleared first. Shifting 1e300 by a reference
// exponent of -20 would need 1e320, beyond the largest double of about 1.8e308, and 1e-310 is
// subnormal; neither may leave a trace for the caller.
TEST_F(RealText, LeavesNoFloatingPointFlag) {
    std::feclearexcept(FE_ALL_EXCEPT);
    format(1e300, 5, 20, 2, 4, -20);
    format(1e-310, 3, 20);
    // Underflow and inexact are not tested; ordinary rounding sets the latter.
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID));
}

// 86400 * 2147483648 seconds is 2^31 days, one more than a signed 32-bit day count can hold. The
// answer is a message rather than an error, and it ignores the width of 5.
TEST_F(RealText, ATimeBeyondTheCalendarIsSaidSo) {
    f->realNotation(Formatter::timeStamp);
    EXPECT_STREQ(conFormatReal(86400.0 * 2147483648.0, f, 5, source()),
                 "Date is too large for conversion: 1.85543E+014");
    // An unknown time layout raises even for the value 0, which is well inside the calendar.
    f->tsFormat(7);
    EXPECT_EQ(raisedCode([&] { conFormatReal(0, f, 40, source()); }), 999);
}

// Widths depend on the settings alone, as no number is passed. For layout 3, changing the hour
// format from 2 to 1 widens the text from 6 to 9; for layout 4, changing the time format from 14
// to 19 widens it from 8 to 11.
TEST_F(RealText, DisplayWidths) {
    struct Case {
        int notation, radix, sigDigits, layout, time, hour, date, width;
    } cases[] = {
        {1, 4, 4, 0, 13, 2, 1, 12}, {2, 6, 4, 0, 13, 2, 1, 14},  {3, 4, 4, 0, 13, 2, 1, 14},
        {4, 4, 7, 0, 13, 2, 1, 13}, {5, 4, 4, 0, 13, 2, 1, 10},  {9, 4, 4, 0, 13, 2, 1, 10},
        {6, 4, 4, 0, 13, 2, 1, 25}, {6, 4, 4, 1, 13, 1, 3, 24},  {6, 4, 4, 2, 13, 2, 3, 12},
        {6, 4, 4, 3, 14, 2, 1, 6},  {6, 4, 4, 3, 14, 1, 1, 9},   {6, 4, 4, 4, 14, 2, 1, 8},
        {6, 4, 4, 4, 19, 2, 1, 11},
    };
    for (const Case& c : cases) {
        f->realNotation(c.notation)->realRadixSpec(c.radix)->realSigDigits(c.sigDigits)->tsFormat(c.layout);
        f->timeFormat(c.time)->hourFormat(c.hour)->dateFormat(c.date);
        EXPECT_EQ(conFormattedRealWidth(f, source()), c.width) << c.notation << " layout " << c.layout;
    }
    // Layouts 0 to 4 have a width; 5 raises.
    f->realNotation(6)->tsFormat(5);
    EXPECT_EQ(raisedCode([&] { conFormattedRealWidth(f, source()); }), 999);
}

// The count is the number of characters consumed, leading blanks and signs included: "  +12.5k"
// gives 8. It takes in the letters k, M and Y but not m, u and y, although those scale the value
// too. Hex digits fill 32 bits, so #HFFFFFFFF is -1. In "#H1Ek" the digit E has the effect of an
// exponent and the k is left unread.
TEST(RealNumberText, ReadsSignsBasesAndScaleLetters) {
    struct Case {
        const char* text;
        double value;
        int count;
    } cases[] = {
        {"  +12.5k", 12500, 8},     {"12.5m", 0.0125, 4},     {"1e3k", 1000, 3},       {"1.5E3M", 1500, 5},
        {"#b101", 5, 5},            {"#Q777", 511, 5},        {"#HFFFFFFFF", -1, 10},  {"#h123456789", -1, 11},
        {"0x1F", 31, 4},            {"-#h10", -16, 5},        {"#HFFk", 255000, 5},    {"#H1Ek", 30, 4},
        {"--5", 5, 3},              {"\t-  7", -7, 5},        {"+ +8", 8, 4},          {"2M", 2e6, 2},
        {"2.5u", 2.5e-6, 3},        {"3x", 3, 1},             {"7 k", 7, 1},           {".5", 0.5, 2},
        {"1e", 1, 1},               {"4e+2", 400, 4},         {"1Y", 1e24, 2},         {"1y", 1e-24, 1},
    };
    for (const Case& c : cases) {
        // Starting at -1, which no successful read yields, shows that the count was really
        // written.
        int count = -1;
        const Raised r = raised([&] { EXPECT_DOUBLE_EQ(conDeformatNumber(c.text, &count, source()), c.value) << c.text; });
        EXPECT_EQ(r.code, 0) << c.text << ": " << r.message;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(RealNumberText, RefusesWhatIsNoNumber) {
    // Scaling beyond the range; a number with an exponent takes no scale letter.
    const std::string huge = "2" + std::string(285, '0') + "Y";
    struct Case {
        const char* text;
        int code;
        const char* message;
    } cases[] = {
        {"", 640, "Mismatch error:  Expected number, got \"\""},
        {"   ", 464, "Unable to convert Text string '   ' to a number"},
        {"-", 464, "Unable to convert Text string '-' to a number"},
        {"abc", 464, "Unable to convert Text string 'abc' to a number"},
        {".", 464, "Text string '.'"},
        {"#Z1", 600, "Syntax error: -- Illegal Base specified: #Z"},
        {"#x1", 600, "Illegal Base specified: #X"},
        {"1e999", 514, "Numeric data overflow in function read real"},
        {"-1e999", 514, "read real"},
        {"1e-999", 515, "Numeric data underflow in function read real"},
        {huge.c_str(), 514, "read real"},
    };
    for (const Case& c : cases) {
        int count = -1;
        const Raised r = raised([&] { conDeformatNumber(c.text, &count, source()); });
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_THAT(r.message, HasSubstr(c.message)) << c.text;
        // A refused text leaves the caller's count untouched.
        EXPECT_EQ(count, -1) << c.text;
        errClear();
    }
}

// The rules differ from conDeformatNumber: a letter scales even after an exponent, so "1e3k" is
// 1e6 and not 1000, Y is ignored, and "1e999" returns infinity without an error.
TEST(RealNumberText, ReadsARealWithTheLetterAfterIt) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1.5k", 1500},  {" 2.5m", 0.0025}, {"3", 3},     {"4 k", 4},    {"1e3k", 1e6},
                 {"5Y", 5},       {"-2u", -2e-6},    {"7a", 7e-18}, {"1e999", HUGE_VAL}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(conDeformatReal(c.text, source()), c.value) << c.text;

    Raised r = raised([&] { conDeformatReal("abc", source()); });
    EXPECT_EQ(r.code, 640);
    EXPECT_THAT(r.message, HasSubstr("Expected real, got abc"));
    // Reading "1e999" above may have set the overflow flag, so it is cleared before checking that
    // the failing scale letter raises 911 without setting it.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(raisedCode([&] { conDeformatReal("1e308X", source()); }), 911);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
    errClear();
}

// The text is edited in place. An exponent is widened when a digit stands before the E and a sign
// after it, so "E+5" and "12.5E3" stay as they are, as do exponents that already have three or
// more digits.
TEST(RealNumberText, ExponentsAreWidenedToThreeDigits) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"1E+20", "1E+020"},       {"2.5e-7", "2.5e-007"},     {"1E+300", "1E+300"},
                 {"1E-1000", "1E-1000"},    {"Value 3E+5 x", "Value 3E+005 x"}, {"E+5", "E+5"},
                 {"12.5E3", "12.5E3"},      {"-1.0E+00", "-1.0E+000"}};
    for (const Case& c : cases) {
        std::string text = c.in;
        conWidenExponents(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

}  // namespace
}  // namespace qel
