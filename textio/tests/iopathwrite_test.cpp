/*
 * Checks what the write methods of IOPath produce on an in-memory path: numbers, texts and time
 * stamps as text, array layouts, binary images, blocks with a header, whole containers and control
 * lines. A test hands a new value and a closure to wrote(), which builds a path, sets plain
 * defaults, lets configure change them, and answers the output of the write. Where a raise is
 * expected, run() is called directly and answers the code with its lines. run() owns the value it
 * is given, so a value serves for one write. The session's angle unit is shared, and tests that
 * change it set it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/memstream.h"
#include "runtime/sctext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "textio/tests/memoryiopath.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/record.h"
#include "values/runsession.h"
#include "values/trigmode.h"
#include "values/tsformat.h"

namespace qel {
namespace {

using namespace std::string_literals;

// Time stamps are shown in the local zone: fix it before any test runs.
const bool utcZone = [] {
    // Runs during static initialisation, ahead of main; the constant exists to get this lambda
    // called.
    setenv("TZ", "UTC0", 1);
    tzset();
    return true;
}();

Container* wrapped(QDC* qdc) { return Container::makeContainerWrapperFor(qdc); }
// Takes the list by value to have a plain pointer to hand on. An empty list makes an array of no
// elements, which the block header test relies on.
Container* realList(std::vector<double> xs) {
    return wrapped(qdcCreateDouble1DArray(static_cast<int>(xs.size()), xs.data()));
}
Container* real(double x) { return wrapped(qdcCreateDoubleScalar(x)); }
// The elements are 32 bits wide, so binary tests with narrower encodings see the conversion at
// work.
Container* longList(std::vector<std::int32_t> ns) {
    return wrapped(qdcCreateLong1DArray(static_cast<int>(ns.size()), ns.data()));
}
Container* integer(std::int32_t n) { return wrapped(qdcCreateLongScalar(n)); }
Container* texts(std::vector<const char*> ts) {
    return wrapped(qdcCreateString1DArray(static_cast<int>(ts.size()), ts.data()));
}
Container* text(const char* t) { return wrapped(qdcCreateStringScalar(t)); }
Container* complexPair(double re, double im) { return wrapped(qdcCreateComplexScalar(re, im)); }
Container* polarPair(double mag, double phase) { return wrapped(qdcCreatePComplexScalar(mag, phase)); }
// The number of fields is the length of the list.
Container* coord(std::vector<double> fields) {
    return wrapped(qdcCreateCoordScalar(static_cast<std::int16_t>(fields.size()), fields.data()));
}

// The lines a raise added, then its message.
struct Outcome {
    // Stays 0 when the write raised nothing.
    int code = 0;
    std::string info;
};

class IOPathWrite : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }

    // Runs the write with a fresh value on a fresh path; the path keeps what was written.
    Outcome run(Container* value, const std::function<void(IOPath*, Container*)>& write) {
        // Frees the value on return, whether or not the write raised. A Container pointer in a
        // table can therefore be used once.
        Owned<Container> v(value);
        Outcome out;
        escGuard([&] { write(path.get(), v.get()); },
                 [&](int code) {
                     out.code = code;
                     // The lines and the message are joined into one text, so a test can look for
                     // a phrase without knowing which of the two holds it.
                     for (const std::string& line : errorInfoLines()) out.info += line;
                     out.info += errorState.errorMessageBuffer;
                 });
        return out;
    }
    std::string wrote(Container* value, const std::function<void(IOPath*, Container*)>& write) {
        // A new path for each write, so that the output answered holds nothing from an earlier
        // one.
        path.reset(MemoryIOPath::new_());
        path->arraySep(",");
        path->arrayFormat(false);
        // Has to come after the defaults above, or they would undo what the test asked for.
        configure(path.get());
        const Outcome out = run(value, write);
        // Here a raise is a failure of the test, and the collected lines say why; tests that
        // expect one use run().
        EXPECT_EQ(out.code, 0) << out.info;
        return path->written();
    }

    // Applied to each path that wrote() makes. Once assigned it stays in force until the end of
    // the test or the next assignment.
    std::function<void(MemoryIOPath*)> configure = [](MemoryIOPath*) {};
    Owned<MemoryIOPath> path{MemoryIOPath::new_()};
};

// Binds the formatting arguments and leaves path and value open, so a table can hold a ready-made
// write. Width and digits each come with a flag that says whether the number was given.
auto realText(int encoding, int notation, int sign, bool widthGiven, int width, bool digitsGiven, int digits,
              int justify = JUSTIFY_RIGHT, int units = ANGLE_RAD) {
    // Captures by value, because the closure runs long after the parameters of this function are
    // gone. The count is the full size of whatever value it gets.
    return [=](IOPath* p, Container* v) {
        p->writeRealValueEncodePrefixAngleUnitsFieldWidthPrecisionJustifyCount(
            v, encoding, notation, sign, units, widthGiven, width, digitsGiven, digits, justify, v->size());
    };
}

// The prefix is kept as a bare pointer, so it must still be good when the closure runs; the string
// literals passed below are.
auto intText(int encoding, int sign, int prefixKind, const char* prefix, bool widthGiven = false, int width = 0,
             bool digitsGiven = false, int digits = 0, int justify = JUSTIFY_RIGHT) {
    return [=](IOPath* p, Container* v) {
        p->writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(v, encoding, sign, prefixKind, prefix, widthGiven,
                                                                    width, digitsGiven, digits, justify, v->size());
    };
}

// The width is the least the field takes up, padded with blanks; the maximum cuts the text itself.
auto strText(int encoding, bool widthGiven, int width, bool maxGiven, int most, int justify = JUSTIFY_RIGHT) {
    return [=](IOPath* p, Container* v) {
        p->writeStrValueEncodeFieldWidthPrecisionJustifyCount(v, encoding, widthGiven, width, maxGiven, most, justify,
                                                              v->size());
    };
}

TEST_F(IOPathWrite, RealsInEveryNotation) {
    struct Case {
        const char* label;
        Container* value;
        std::function<void(IOPath*, Container*)> write;
        std::string expected;
    };
    // A quarter turn: 90 degrees or 100 gradians, the phases expected in the polar cases.
    const double quarter = std::numbers::pi / 2;
    // The sign choice concerns numbers that are not negative: SIGN_BLANK puts a blank before 2 but
    // leaves -2 its minus, and "-2.0" in a field of seven gets three blanks. In a coordinate the
    // sign applies to each field. Exponents have three digits, as in 1.23E+003. A real written as
    // complex gets 0 as its second part.
    const Case cases[] = {
        {"standard", real(0.1), realText(ENCODING_REAL, NOTATION_STANDARD, SIGN_MINUS_ONLY, false, 0, false, 0), "0.1"},
        {"exponent", real(1e20), realText(ENCODING_REAL, NOTATION_STANDARD, SIGN_MINUS_ONLY, false, 0, false, 0),
         "1E+020"},
        {"fixed", real(2.5), realText(ENCODING_REAL, NOTATION_FIXED, SIGN_MINUS_ONLY, false, 0, false, 3), "2.500"},
        {"scientific", real(1234), realText(ENCODING_REAL, NOTATION_SCIENTIFIC, SIGN_MINUS_ONLY, false, 0, true, 2),
         "1.23E+003"},
        {"plus, left", real(1.5),
         realText(ENCODING_REAL, NOTATION_STANDARD, SIGN_PLUS, true, 8, false, 0, JUSTIFY_LEFT), "+1.5    "},
        {"blank, right", real(-2), realText(ENCODING_REAL, NOTATION_FIXED, SIGN_BLANK, true, 7, true, 1), "   -2.0"},
        {"blank positive", real(2), realText(ENCODING_REAL, NOTATION_STANDARD, SIGN_BLANK, false, 0, false, 0), " 2"},
        {"array", realList({1, 2, 3}), realText(ENCODING_REAL, NOTATION_STANDARD, SIGN_MINUS_ONLY, false, 0, false, 0),
         "1,2,3"},
        {"complex", complexPair(1, 2), realText(ENCODING_CPX, NOTATION_STANDARD, SIGN_MINUS_ONLY, false, 0, false, 0),
         "(1, 2)"},
        {"polar in degrees", polarPair(2, quarter),
         realText(ENCODING_PCX, NOTATION_FIXED, SIGN_MINUS_ONLY, false, 0, true, 0, JUSTIFY_RIGHT, ANGLE_DEG),
         "(2, @90)"},
        {"polar in gradians", polarPair(2, quarter),
         realText(ENCODING_PCX, NOTATION_FIXED, SIGN_MINUS_ONLY, false, 0, true, 0, JUSTIFY_RIGHT, ANGLE_GRAD),
         "(2, @100)"},
        {"coord", coord({1, 2.5, -3}), realText(ENCODING_COORD, NOTATION_STANDARD, SIGN_PLUS, false, 0, false, 0),
         "(+1, +2.5, -3)"},
        {"real as complex", real(4), realText(ENCODING_CPX, NOTATION_STANDARD, SIGN_MINUS_ONLY, false, 0, false, 0),
         "(4, 0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrote(c.value, c.write), c.expected) << c.label;
}

TEST_F(IOPathWrite, DefaultEncodingOfEachType) {
    struct Case {
        const char* label;
        Container* value;
        std::string expected;
    };
    // Reals are written with enough digits to tell them apart from their neighbours: 1/3 comes out
    // with sixteen. The polar value is made with its phase in radians whatever the session's unit
    // is, so pi turns into 180 only in the writing.
    const Case cases[] = {
        {"int16", wrapped(qdcCreateShortScalar(-12)), "-12"},
        {"int32 array", longList({1, -2}), "1,-2"},
        {"real", real(1.0 / 3), "0.3333333333333333"},
        {"tiny real", real(2.5e-300), "2.5E-300"},
        {"text array", texts({"a b", "c"}), "a b,c"},
        {"coord", coord({1, 2}), "(1, 2)"},
        {"complex", complexPair(-1, 0.5), "(-1, 0.5)"},
        {"polar in the program's unit", polarPair(1, std::numbers::pi), "(1, @180)"},
    };
    // The default write has no units argument and takes them from the session, so the unit must be
    // set before the loop.
    runSession().angleUnit = ANGLE_DEG;
    for (const Case& c : cases)
        EXPECT_EQ(wrote(c.value, [](IOPath* p, Container* v) { p->writeValueCount(v, v->size()); }), c.expected)
            << c.label;
    // The session outlives this test; later ones expect radians.
    runSession().angleUnit = ANGLE_RAD;
}

TEST_F(IOPathWrite, MultiFieldValuesWithoutTheirSyntax) {
    // Set through configure, as wrote() replaces the path and a setting made on the present one
    // would be lost.
    configure = [](MemoryIOPath* p) { p->multiFieldSyntax(false); };
    const auto standard = [](int encoding, int units = ANGLE_RAD) {
        return realText(encoding, NOTATION_STANDARD, SIGN_MINUS_ONLY, false, 0, false, 0, JUSTIFY_RIGHT, units);
    };
    // Without the syntax the parentheses and the "@" go. The two parts of a complex number are
    // then joined by the array separator, ",", while the fields of a coordinate keep ", " between
    // them.
    EXPECT_EQ(wrote(complexPair(1, 2), standard(ENCODING_CPX)), "1,2");
    EXPECT_EQ(wrote(polarPair(2, std::numbers::pi), standard(ENCODING_PCX, ANGLE_DEG)), "2,180");
    EXPECT_EQ(wrote(coord({1, 2}), standard(ENCODING_COORD)), "1, 2");
    // The count is in elements, not parts: a count of 1 still writes both halves of the pair.
    EXPECT_EQ(wrote(complexPair(1, 2), [](IOPath* p, Container* v) { p->writeValueCount(v, 1); }), "1,2");
}

TEST_F(IOPathWrite, IntegersWithPrefixesSignsAndDigits) {
    struct Case {
        const char* label;
        std::int32_t value;
        std::function<void(IOPath*, Container*)> write;
        std::string expected;
    };
    // The default prefix is 0x for hexadecimal and 0 for octal, so 8 is written as 010. A prefix
    // of the caller's own is copied as text and not used as a format, which is why "%s%n%x" comes
    // out unchanged. Given digits pad with zeros: three digits of 5 with a plus make +005. Zero
    // digits of the value zero write no character.
    const Case cases[] = {
        {"hex, default prefix", 255, intText(ENCODING_HEX, SIGN_MINUS_ONLY, PREFIX_DEFAULT, nullptr), "0xff"},
        {"octal, default prefix", 8, intText(ENCODING_OCT, SIGN_MINUS_ONLY, PREFIX_DEFAULT, nullptr), "010"},
        {"plus, three digits", 5, intText(ENCODING_INT32, SIGN_PLUS, PREFIX_NONE, nullptr, false, 0, true, 3), "+005"},
        {"own prefix", 26, intText(ENCODING_HEX, SIGN_MINUS_ONLY, PREFIX_TEXT, "#H"), "#H1a"},
        {"prefix holding conversions", 26, intText(ENCODING_HEX, SIGN_MINUS_ONLY, PREFIX_TEXT, "%s%n%x"), "%s%n%x1a"},
        {"negative hex is 32 bits", -1, intText(ENCODING_HEX, SIGN_MINUS_ONLY, PREFIX_NONE, nullptr), "ffffffff"},
        {"width, left", -42,
         intText(ENCODING_INT32, SIGN_MINUS_ONLY, PREFIX_NONE, nullptr, true, 6, false, 0, JUSTIFY_LEFT), "-42   "},
        {"blank sign", 7, intText(ENCODING_INT32, SIGN_BLANK, PREFIX_NONE, nullptr), " 7"},
        {"zero digits of zero", 0, intText(ENCODING_INT32, SIGN_MINUS_ONLY, PREFIX_NONE, nullptr, false, 0, true, 0),
         ""},
    };
    // The table holds plain numbers, and the value is made here, for the one write that uses it.
    for (const Case& c : cases) EXPECT_EQ(wrote(integer(c.value), c.write), c.expected) << c.label;
    // An Int16 value is written as Int32.
    Container* small = wrapped(qdcCreateShortScalar(-3));
    // SIGN_PLUS adds a sign to positive numbers and leaves the minus of -3 alone.
    EXPECT_EQ(wrote(small, intText(ENCODING_INT32, SIGN_PLUS, PREFIX_NONE, nullptr)), "-3");
}

TEST_F(IOPathWrite, Texts) {
    struct Case {
        const char* label;
        Container* value;
        std::function<void(IOPath*, Container*)> write;
        std::string expected;
    };
    // The maximum of a quoted text counts what stands between the quotes, escapes at their written
    // length. At most two of a"bc leaves a, because the escaped quote would need places two and
    // three. The byte 1 is written as \001, four places, so it fits a maximum of four alone but
    // not after an a. The width, by contrast, includes the quotes. The maximum counts bytes, so a
    // two-byte character is left out at a maximum of one.
    const Case cases[] = {
        {"left in six", text("ab"), strText(ENCODING_STR, true, 6, false, 0, JUSTIFY_LEFT), "ab    "},
        {"right in six", text("ab"), strText(ENCODING_STR, true, 6, false, 0), "    ab"},
        {"at most two", text("abcd"), strText(ENCODING_STR, false, 0, true, 2), "ab"},
        {"quoted, cut", text("abcd"), strText(ENCODING_QSTR, false, 0, true, 2), "\"ab\""},
        {"quoted, exactly the maximum", text("ab"), strText(ENCODING_QSTR, false, 0, true, 2), "\"ab\""},
        {"quoted, escape kept whole", text("a\"bc"), strText(ENCODING_QSTR, false, 0, true, 2), "\"a\""},
        {"quoted, octal escape kept whole", text("a\x01" "b"), strText(ENCODING_QSTR, false, 0, true, 4), "\"a\""},
        {"quoted, octal escape then digit", text("\x01" "7"), strText(ENCODING_QSTR, false, 0, true, 4), "\"\\001\""},
        {"quoted, padded", text("x"), strText(ENCODING_QSTR, true, 5, false, 0), "  \"x\""},
        {"a character is never split", text("\xC3\xA9t\xC3\xA9"), strText(ENCODING_STR, false, 0, true, 1), ""},
        {"number as text", real(2.5), strText(ENCODING_STR, false, 0, false, 0), "2.5"},
        {"text array", texts({"a", "b"}), strText(ENCODING_QSTR, false, 0, false, 0), "\"a\",\"b\""},
    };
    for (const Case& c : cases) EXPECT_EQ(wrote(c.value, c.write), c.expected) << c.label;
}

TEST_F(IOPathWrite, UserWidthsSizeTheirFieldAndHaveABound) {
    // The field buffer must follow the request. "1." with 600 zeros is 602 characters, set to the
    // right behind 4398 blanks.
    const std::string wide =
        wrote(real(1), realText(ENCODING_REAL, NOTATION_FIXED, SIGN_MINUS_ONLY, true, 5000, true, 600));
    EXPECT_EQ(wide.size(), 5000u);
    // The number begins 602 characters from the end, so this finds its first four characters.
    EXPECT_EQ(wide.substr(wide.size() - 602, 4), "1.00");
    // A new path, since the old one still holds the wide field and the check below is for no
    // output at all.
    path.reset(MemoryIOPath::new_());
    Owned<Container> one(integer(1));
    // A width of 1 << 30 is refused before anything is written, not after part of the padding.
    EXPECT_EQ(raisedCode([&] {
                  path->writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
                      one.get(), ENCODING_INT32, 0, 0, nullptr, true, 1 << 30, false, 0, 0, 1);
              }),
              403);
    EXPECT_EQ(path->written(), "");
}

TEST_F(IOPathWrite, TimeStamps) {
    // Wednesday 1 September 1999, 13:05:07 and 00:30:00.
    const double afternoon = static_cast<double>(tsDayNumber(1, 9, 1999)) * 86400 + 13 * 3600 + 5 * 60 + 7;
    // Half past midnight, the hour that a 12-hour clock shows as 12 and not 0.
    const double night = static_cast<double>(tsDayNumber(1, 9, 1999)) * 86400 + 30 * 60;
    // Binds the format choices. The width is ignored unless widthGiven is set, and the text is
    // then put to the right.
    const auto stamp = [](int kind, int date, int time, int hour, bool widthGiven = false, int width = 0) {
        return [=](IOPath* p, Container* v) {
            p->writeTimeStampEncodeDateFormatTimeFormatFieldWidthJustifyCount(v, kind, date, time, hour, widthGiven,
                                                                              width, JUSTIFY_RIGHT, v->size());
        };
    };
    EXPECT_EQ(wrote(real(afternoon), stamp(STAMP_DATE_TIME, DATE_WDMY, TIME_HMS, HOUR_24)), "Wed 01/Sep/1999 13:05:07");
    // The 12-hour form pads the hour with a blank to two places, so 13:05 becomes " 1:05 PM";
    // TIME_HM leaves out the seconds.
    EXPECT_EQ(wrote(real(afternoon), stamp(STAMP_TIME_DATE, DATE_DMY, TIME_HM, HOUR_12)), " 1:05 PM 01/Sep/1999");
    EXPECT_EQ(wrote(real(night), stamp(STAMP_TIME, DATE_DMY, TIME_HMS, HOUR_12)), "12:30:00 AM");
    // The date has eleven characters, so a width of twelve adds one blank in front.
    EXPECT_EQ(wrote(real(night), stamp(STAMP_DATE, DATE_DMY, TIME_HMS, HOUR_24, true, 12)), " 01/Sep/1999");
    // A length of time may be negative: the minus goes in front of the whole, and the minutes and
    // seconds keep two digits, as in 05 and 09.
    EXPECT_EQ(wrote(real(-(2 * 3600 + 5 * 60 + 9)), stamp(STAMP_DELTIME, DATE_DMY, TIME_HMS, HOUR_24)), "-2:05:09");
    Owned<Container> t(real(afternoon));
    EXPECT_EQ(raised([&] {
                  path->writeTimeStampEncodeDateFormatTimeFormatFieldWidthJustifyCount(t.get(), 5, 1, 13, 2, false, 0,
                                                                                       0, 1);
              }).message.find("unknown time stamp format") != std::string::npos,
              true);
}

TEST_F(IOPathWrite, CountsAndLayouts) {
    const auto all = [](IOPath* p, Container* v) { p->writeValueCount(v, v->size()); };
    // A count of zero is allowed: it writes nothing and raises nothing.
    EXPECT_EQ(wrote(realList({1, 2, 3}), [](IOPath* p, Container* v) { p->writeValueCount(v, 0); }), "");
    // A count below the size writes the first elements and no separator after the last.
    EXPECT_EQ(wrote(realList({1, 2, 3}), [](IOPath* p, Container* v) { p->writeValueCount(v, 2); }), "1,2");
    EXPECT_EQ(wrote(texts({"a", "b c"}), all), "a,b c");

    // Block layout: each row is one line sent at once, whatever the count.
    configure = [](MemoryIOPath* p) { p->arrayFormat(true); };
    QDC* grid = qdcCreateDouble1DArray(6, std::vector<double>{1, 2, 3, 4, 5, 6}.data());
    const std::int32_t sizes[] = {2, 3};
    // Turns the six elements into two rows of three; the product of the sizes has to stay the
    // number of elements.
    qdcSetNumDims(grid, 2);
    qdcSetDimSizes(grid, sizes);
    // Each row ends with a line end and the end-of-message mark "|", which shows that it was sent
    // by itself. The count of 1 does not shorten the output.
    EXPECT_EQ(wrote(wrapped(grid), [](IOPath* p, Container* v) { p->writeValueCount(v, 1); }), "1,2,3\n|4,5,6\n|");
    // The block layout is still on, but this one-dimensional array written with a format comes out
    // on a single line, without a line end and without being sent.
    EXPECT_EQ(wrote(realList({1, 2}), realText(ENCODING_REAL, NOTATION_FIXED, SIGN_MINUS_ONLY, false, 0, true, 1)),
              "1.0,2.0");
}

TEST_F(IOPathWrite, TooHighACountWritesNothing) {
    struct Case {
        const char* label;
        std::function<void(IOPath*, Container*)> write;
    };
    // The value has three elements and the writes ask for four, or for -1. The count is checked
    // before the first byte goes out, so the path stays empty and a block leaves no header behind.
    const Case cases[] = {
        {"default", [](IOPath* p, Container* v) { p->writeValueCount(v, 4); }},
        {"real",
         [](IOPath* p, Container* v) {
             p->writeRealValueEncodePrefixAngleUnitsFieldWidthPrecisionJustifyCount(v, 20, 0, 0, 1, false, 0, false, 0,
                                                                                    0, 4);
         }},
        {"binary", [](IOPath* p, Container* v) { p->writeBinaryEncodingAngleUnitsCount(v, ENCODING_INT16, 1, 4); }},
        {"block", [](IOPath* p, Container* v) { p->writeBinBlockEncodingAngleUnitsCount(v, ENCODING_INT16, 1, 4); }},
        {"negative", [](IOPath* p, Container* v) { p->writeValueCount(v, -1); }},
    };
    for (const Case& c : cases) {
        path.reset(MemoryIOPath::new_());
        // A new value for each case, because run() frees the one it is given.
        const Outcome out = run(realList({1, 2, 3}), c.write);
        EXPECT_EQ(out.code, 431) << c.label;
        EXPECT_EQ(path->written(), "") << c.label;
    }
    // One case is run again for its text: the message names both the count asked for and the
    // number of elements.
    const Outcome out = run(realList({1, 2, 3}), cases[0].write);
    EXPECT_NE(out.info.find("Requested count (4) > num values (3)"), std::string::npos) << out.info;
}

TEST_F(IOPathWrite, EnumerationsAndCases) {
    // Four names with values 0 to 3, one more than there are cases below, so that the last one has
    // no case to match.
    const auto makeEnum = [](std::int32_t ordinal) {
        Enum* e = Enum::new_();
        e->addEnumStrValue("low", 0)->addEnumStrValue("mid", 1)->addEnumStrValue("high", 2)->addEnumStrValue("odd", 3);
        e->enumValue(ordinal);
        return e;
    };
    // Owned by the test, as the closures refer to it and it has to last for each of the writes.
    Owned<Container> cases(texts({"F1", "F2", "F3"}));
    const auto caseOf = [&](IOPath* p, Container* v) { p->writeEnumValuesCount(v, cases.get(), v->size()); };
    // A default write of an enumeration gives the name of its current value, not the number.
    EXPECT_EQ(wrote(makeEnum(2), [](IOPath* p, Container* v) { p->writeValueCount(v, 1); }), "high");
    // The value picks a case by its position counted from zero: "mid" is at position 1 and gives
    // "F2".
    EXPECT_EQ(wrote(makeEnum(1), caseOf), "F2");
    // Integers are used as positions directly, and an array gives one case for each element.
    EXPECT_EQ(wrote(longList({2, 0}), caseOf), "F3,F1");

    path.reset(MemoryIOPath::new_());
    Outcome out = run(makeEnum(3), caseOf);
    EXPECT_EQ(out.code, 431);
    // Position 3 has no partner among three cases. For an enumeration the message counts from one
    // and therefore says 4.
    EXPECT_NE(out.info.find("Enum ordinal position 4 > number of cases 3"), std::string::npos) << out.info;
    // The first index is good and the second is not. Nothing may be written for the good one
    // either, so the indexes have to be checked ahead of the output.
    out = run(longList({1, -1}), caseOf);
    EXPECT_EQ(out.code, 431);
    EXPECT_NE(out.info.find("Zero based index position -1 > number of cases 3"), std::string::npos) << out.info;
    EXPECT_EQ(path->written(), "");
}

// Takes ints, so that bytes above 0x7F can be listed without a cast.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out.push_back(static_cast<char>(b));
    return out;
}

// The bytes of x as this machine stores them, or reversed. The cases expect the plain image for a
// little-endian device, which holds on a little-endian host.
template <class T>
std::string image(T x, bool swap = false) {
    std::string out(sizeof x, '\0');
    std::memcpy(out.data(), &x, sizeof x);
    if (swap) out = std::string(out.rbegin(), out.rend());
    return out;
}

TEST_F(IOPathWrite, BinaryImages) {
    struct Case {
        const char* label;
        Container* value;
        int encoding;
        bool bigEndian;
        std::string expected;
        // Last and with a default, so that cases without an angle can leave it out.
        int units = ANGLE_RAD;
    };
    // Narrow encodings keep the low bits: 70000 is 0x11170, so INT16 sends 0x1170 as 70 11, and
    // 300 - 256 leaves the byte 44. A real sent as an integer is rounded, 2.6 to 3. Swapping works
    // on each double of a complex pair and does not exchange the two. Texts are not affected by
    // the byte order and are each followed by their zero byte.
    const Case cases[] = {
        {"int16 keeps the low bits", integer(70000), ENCODING_INT16, false, bytes({0x70, 0x11})},
        {"int16 negative", integer(-2), ENCODING_INT16, false, bytes({0xFE, 0xFF})},
        {"int16 swapped", integer(1), ENCODING_INT16, true, bytes({0, 1})},
        {"byte keeps the low bits", integer(300), ENCODING_BYTE, true, bytes({44})},
        {"int32 swapped", longList({1, 258}), ENCODING_INT32, true, bytes({0, 0, 0, 1, 0, 0, 1, 2})},
        {"real64", real(1.5), ENCODING_REAL, false, image(1.5)},
        {"real64 swapped", real(1.5), ENCODING_REAL, true, image(1.5, true)},
        {"real32 rounds", real(0.1), ENCODING_REAL32, false, image(0.1f)},
        {"complex parts swapped each", complexPair(1, 2), ENCODING_CPX, true, image(1.0, true) + image(2.0, true)},
        {"polar in degrees", polarPair(3, std::numbers::pi), ENCODING_PCX, false, image(3.0) + image(180.0), ANGLE_DEG},
        {"coord fields", coord({1, 2, 3}), ENCODING_COORD, false, image(1.0) + image(2.0) + image(3.0)},
        {"texts with their zero", texts({"ab", "c"}), ENCODING_STR, true, "ab\0c\0"s},
        {"real as int32", real(2.6), ENCODING_INT32, false, image(std::int32_t{3})},
    };
    for (const Case& c : cases) {
        // The byte order is set on the path, not passed to the write, so it goes through
        // configure.
        configure = [&](MemoryIOPath* p) { p->littleEndianDevice(!c.bigEndian); };
        EXPECT_EQ(wrote(c.value,
                        [&](IOPath* p, Container* v) {
                            p->writeBinaryEncodingAngleUnitsCount(v, c.encoding, c.units, v->size());
                        }),
                  c.expected)
            << c.label;
    }
}

TEST_F(IOPathWrite, BlockHeaders) {
    const auto block = [](int encoding) {
        return [=](IOPath* p, Container* v) {
            p->writeBinBlockEncodingAngleUnitsCount(v, encoding, ANGLE_RAD, v->size());
        };
    };
    // Three INT16 elements are six bytes: one length digit, then 6, hence "#16" before the data.
    EXPECT_EQ(wrote(longList({1, 2, 3}), block(ENCODING_INT16)), "#16"s + bytes({1, 0, 2, 0, 3, 0}));
    const std::string thousand = wrote(realList(std::vector<double>(1000, 0.5)), block(ENCODING_REAL));
    // A thousand reals of eight bytes are 8000 bytes. That length has four digits, so the header
    // is "#48000", six characters in all.
    EXPECT_EQ(thousand.substr(0, 6), "#48000");
    EXPECT_EQ(thousand.size(), 6u + 8000u);
    EXPECT_EQ(thousand.substr(6, 8), image(0.5));
    // An empty array still gets a complete header, with length 0 and no data after it.
    EXPECT_EQ(wrote(realList({}), block(ENCODING_REAL)), "#10");
}

TEST_F(IOPathWrite, ABlockThatCannotBeEncodedWritesNoHeader) {
    struct Case {
        const char* label;
        Container* value;
        int encoding;
        int units;
        int code;
    };
    // The header states the length, so a value that cannot be encoded must be found out before the
    // header is written. Texts are refused as a block although the plain binary write takes them,
    // and a polar value is refused when the angle unit is 0.
    const Case cases[] = {
        {"text block", texts({"a"}), ENCODING_STR, ANGLE_RAD, 999},
        {"unknown encoding", realList({1}), 77, ANGLE_RAD, 999},
        {"polar without units", polarPair(1, 1), ENCODING_PCX, 0, 999},
        {"text as numbers", text("volts"), ENCODING_INT32, ANGLE_RAD, 464},
    };
    for (const Case& c : cases) {
        // A new path per case: the empty output checked below then belongs to this write alone.
        path.reset(MemoryIOPath::new_());
        const Outcome out = run(c.value, [&](IOPath* p, Container* v) {
            p->writeBinBlockEncodingAngleUnitsCount(v, c.encoding, c.units, v->size());
        });
        EXPECT_EQ(out.code, c.code) << c.label << ": " << out.info;
        EXPECT_EQ(path->written(), "") << c.label;
    }
}

TEST_F(IOPathWrite, ContainersAreWrittenWholeWithPhasesInRadians) {
    // Degrees are set to show that the container form does not follow the session: saved text has
    // to mean the same whatever unit is in force when it is read.
    runSession().angleUnit = ANGLE_DEG;
    const std::string polar = wrote(polarPair(2, std::numbers::pi / 2),
                                    [](IOPath* p, Container* v) { p->writeObjectEncodePrecision(v, 0, false, 0); });
    // Whatever the write does to get radians, the unit must be as before once it returns.
    EXPECT_EQ(runSession().angleUnit, ANGLE_DEG);
    runSession().angleUnit = ANGLE_RAD;
    // A search backwards from position 0 can match at the very start alone, so this checks that
    // the block begins with the type name on its own line.
    EXPECT_EQ(polar.rfind("(PComplex\n", 0), 0u) << polar;
    EXPECT_NE(polar.find("1.570796326794897"), std::string::npos) << polar;
    EXPECT_EQ(polar.substr(polar.size() - 2), ")\n");

    // The same form with the flag set and a precision of 1; the type name at the start and one of
    // the numbers are looked for, not the exact layout.
    const std::string array =
        wrote(realList({1, 2, 3}), [](IOPath* p, Container* v) { p->writeObjectEncodePrecision(v, 0, true, 1); });
    EXPECT_EQ(array.rfind("(Real\n", 0), 0u) << array;
    EXPECT_NE(array.find('3'), std::string::npos) << array;
}

// A control line of an interface, as a driver receives it.
class LineRecorder : public Object {
    QEL_CLASS(LineRecorder, Object)
public:
    // Notes the line and the value as text, "line=value", and answers itself.
    LineRecorder* assertValue(std::int16_t line, long value) {
        lines.push_back(std::to_string(line) + "=" + std::to_string(value));
        return this;
    }
    std::vector<std::string> lines;
};

// Makes assertValue known under the message name "assert:value:", so the path can use the recorder
// as a driver without knowing its C++ type.
QEL_DEFINE_CLASS(LineRecorder, nullptr, QEL_METHOD("assert:value:", &LineRecorder::assertValue));

TEST_F(IOPathWrite, ControlLinesGoToTheChannel) {
    // Without a channel there is nobody to pass the line on to, and the path raises 800.
    EXPECT_EQ(raisedCode([&] { path->assertValue(CONTROL_RTS, 1); }), 800);
    Owned<LineRecorder> driver(LineRecorder::new_());
    // The driver stays the test's own and is freed at the end of it.
    path->ioChannel(driver.get());
    path->assertValue(CONTROL_RTS, 1);
    EXPECT_EQ(path->rwMode(), IOBuffer::ExecuteMode);
    // CONTROL_RTS reaches the driver as line number 2, with the value unchanged.
    EXPECT_EQ(driver->lines, std::vector<std::string>{"2=1"});
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// A CONTAINER block as the saved-text reader of values reads it back.
Container* readBack(const std::string& block) {
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(block.c_str())));
    // Takes the opening parenthesis and the type name, leaving the stream at the contents that
    // getFrom expects.
    const std::string type = in->nextKey();
    Owned<Container> value(Container::ofTypeStr(type.c_str()));
    // A type name that is not known gives null, which the caller must check for.
    if (!value) return nullptr;
    value->DepObject::getFrom(in.get());
    // The owner frees the value if the read raises; after a good read it goes to the caller.
    return value.release();
}

TEST_F(IOPathWrite, ContainersOfEveryValueTypeReadBack) {
    const auto enumValue = [] {
        Enum* e = Enum::new_();
        // The value 5 stands at position 1, so mixing up value and position would show in the
        // text.
        e->addEnumStrValue("off", 0)->addEnumStrValue("on", 5);
        e->enumValue(5);
        return static_cast<Container*>(e);
    };
    const auto record = [] {
        // Both fields are freed when this lambda returns, while the record lives on.
        Owned<Container> a(text("volts"));
        Owned<Container> b(real(2.5));
        Container* fields[] = {a.get(), b.get()};
        const char* names[] = {"unit", "value"};
        return static_cast<Container*>(Record::buildRecordScalar(2, fields, names));
    };
    QDC* grid = qdcCreateLong1DArray(6, std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}.data());
    // Three rows of two, so a reader that lost the shape would give a different block.
    const std::int32_t sizes[] = {3, 2};
    qdcSetNumDims(grid, 2);
    qdcSetDimSizes(grid, sizes);
    struct Case {
        const char* label;
        Container* value;
    };
    // The texts include quotes, an empty string and a tab, which all have to survive being written
    // as quoted text.
    const Case cases[] = {
        {"Int16", wrapped(qdcCreateShortScalar(-7))},
        {"Int32 matrix", wrapped(grid)},
        {"Real array", realList({0.1, -2e300, 3})},
        {"Text array", texts({"a \"quoted\" word", "", "tab\there"})},
        {"Complex", complexPair(1.5, -2)},
        {"PComplex", polarPair(2, -1)},
        {"Enum", enumValue()},
        {"Record", record()},
    };
    // Owners for the originals; the table keeps bare pointers, used for nothing further than
    // filling this list, and the labels.
    std::vector<Owned<Container>> values;
    for (const Case& c : cases) values.emplace_back(c.value);
    const auto container = [](IOPath* p, Container* v) { p->writeObjectEncodePrecision(v, 0, false, 0); };
    for (std::size_t k = 0; k < values.size(); ++k) {
        const char* label = cases[k].label;
        // Writes a copy, because wrote() frees the value it gets and the original belongs to the
        // list.
        const std::string block = wrote(static_cast<Container*>(values[k]->copy()), container);
        Container* back = nullptr;
        const Raised r = raised([&] { back = readBack(block); });
        EXPECT_EQ(r.code, 0) << label << ": " << r.message << "\n" << block;
        // Nothing to compare after a failed read; the next type is still tested.
        if (!back) continue;
        // Read back and written again, the value gives the same block.
        EXPECT_EQ(wrote(back, container), block) << label;
    }
}

}  // namespace
}  // namespace qel
