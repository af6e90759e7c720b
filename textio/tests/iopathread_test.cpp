/*
 * Feeds byte strings to an in-memory path and checks what its read methods store: numbers, texts
 * and time stamps from text, then raw binary, blocks with a length header, interface status and
 * saved values. Most tests walk a table: over() builds a new path on the input, one read fills a
 * new value, and the shape, the data or the error code is compared. The path belongs to the
 * fixture, so a pointer from an earlier over() is dead after the next. The NaN filter and the time
 * zone outlive a path, so the tests that change them set them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/list.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/iopath.h"
#include "textio/iotranscodes.h"
#include "textio/testsupport/counts.h"
#include "textio/tests/memorypath.h"
#include "values/container.h"
#include "values/coord.h"
#include "values/timestamp.h"
#include "values/tests/valuetesting.h"
#include "values/tsformat.h"

namespace qel {
namespace {

using namespace std::string_literals;

// Dimensions are numbered from 1. A scalar has none and gives an empty list, which is how the
// tables tell a scalar, {}, from an array of one element, {1}.
Sizes dimsOf(const Container* v) {
    Sizes dims;
    for (std::int16_t d = 1; d <= v->numDims(); ++d) dims.push_back(v->dimSizeAt(d));
    return dims;
}

Container* newValue(const char* type) { return Container::ofTypeStr(type); }

// A complex or polar complex scalar holding the pair.
Container* pairValue(const char* type, double a, double b) {
    // The pair is copied straight into the value's storage, so the type named must have room for
    // two doubles, 16 bytes, first part first.
    Container* v = newValue(type);
    const double pair[2] = {a, b};
    std::memcpy(v->writableBits(), pair, sizeof pair);
    return v;
}

class IOPathReadTest : public ::testing::Test {
protected:
    // A raise leaves its information lines behind: the next test starts without them.
    void TearDown() override { errClear(); }

    MemoryPath* over(const std::string& bytes, std::size_t chunk = 1 << 30) {
        // Frees the former path with whatever input it had left, so no case starts in the middle
        // of another's data.
        path.reset(MemoryPath::new_());
        path->input(bytes, chunk);
        return path.get();
    }

    // The arguments of one text read. The tables fill these members by position, so a new one
    // belongs at the end, with a default.
    struct Text {
        int encoding;
        Sizes count = {};
        bool toEnd = false;
        int constraint = 0;
        int width = 0;
        const char* set = "";
        int fields = 1;
        int angle = ANGLE_RAD;
        bool qstr = false;
    };
    int readText(Container* v, const Text& t) {
        // Held in a local so that the pointer handed to the read stays good until the call is
        // over.
        Counts counts(t.count);
        return raisedCode([&] {
            path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
                v, t.encoding, t.fields, t.angle, t.constraint, t.width, t.set, counts.get(), t.toEnd, t.qstr);
        });
    }

    // A BINARY read without a count list.
    Raised binary(Container* v, int encoding, int fields = 1, bool toEnd = true) {
        // With no count list and toEnd left true, the number of elements follows from the length
        // of the input.
        return raised(
            [&] { path->readBinaryEncodingNumFieldsAngleUnitsCountToEnd(v, encoding, fields, 1, nullptr, toEnd); });
    }

    Owned<MemoryPath> path;
};

TEST_F(IOPathReadTest, NumbersAsTextTakeTheirShapeFromTheCountOrTheData) {
    // A count combined with toEnd fixes the last dimension and leaves the first to the data: six
    // numbers with count {2} give {3, 2}, while five raise 707 because the third row is one short.
    // Without either, one element is read and the rest stays in the input.
    struct Case {
        const char* input;
        Text t;
        int error;
        // The expected doubles laid flat: a complex element takes two entries, a coordinate one
        // for each field.
        std::vector<double> values;
        Sizes dims;
    } cases[] = {
        {"1,2,3\n", {ENCODING_REAL, {3}}, 0, {1, 2, 3}, {3}},
        {"1,2,3\n", {ENCODING_REAL}, 0, {1}, {}},
        {"1 2 3 4 5 6\n", {ENCODING_REAL, {2}, true}, 0, {1, 2, 3, 4, 5, 6}, {3, 2}},
        {"1 2 3 4 5\n", {ENCODING_REAL, {2}, true}, 707, {}, {}},
        {"7\n", {ENCODING_REAL, {}, true}, 0, {7}, {1}},
        {"1k 2m x", {ENCODING_REAL, {}, true}, 0, {1000, 0.002}, {2}},
        {"  \n", {ENCODING_REAL, {}, true}, 405, {}, {}},
        {"", {ENCODING_REAL, {}, true}, 405, {}, {}},
        {"1,2\n", {ENCODING_REAL, {3}}, 405, {}, {}},
        {"(1, 2) (3, 4)\n", {ENCODING_CPX, {2}}, 0, {1, 2, 3, 4}, {2}},
        {"(2, 90)\n", {ENCODING_PCX, {}, false, 0, 0, "", 2, ANGLE_DEG}, 0, {2, std::numbers::pi / 2}, {}},
        {"(1, 2, 3)\n", {ENCODING_COORD, {}, false, 0, 0, "", 3}, 0, {1, 2, 3}, {}},
        {"1.25e3\n", {ENCODING_REAL, {}, false, 1, 4}, 0, {1.25}, {}},
        {"x y\n", {ENCODING_REAL, {}, false, 1, 4}, 405, {}, {}},
        {"1,2,3\n", {ENCODING_REAL, {-1}}, 404, {}, {}},
        {"1\n", {99}, 999, {}, {}},
        {"(1, 2)\n", {ENCODING_COORD, {}, false, 0, 0, "", 2}, 434, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        over(c.input);
        // Encodings without a type of their own here, the unknown 99 among them, are read into a
        // Real.
        Value v(newValue(c.t.encoding == ENCODING_CPX   ? "Complex"
                         : c.t.encoding == ENCODING_PCX ? "PComplex"
                         : c.t.encoding == ENCODING_COORD ? "Coord"
                                                          : "Real"));
        // The value has three fields, so the case that asks for three succeeds and the one that
        // asks for two raises 434.
        if (c.t.encoding == ENCODING_COORD) v->numExplicitFields(3);
        EXPECT_EQ(readText(v.get(), c.t), c.error);
        if (c.error) continue;
        EXPECT_EQ(dimsOf(v.get()), c.dims);
        const auto* data = static_cast<const double*>(v->rawBits());
        // The expected list decides how many doubles are looked at; it is the shape check above
        // that ties this number to the value.
        EXPECT_EQ(std::vector<double>(data, data + c.values.size()), c.values);
        // Running out of data is the normal way for a read to the end to stop, so it must not
        // leave the end-of-file flag set.
        EXPECT_FALSE(path->eofFound());
    }
    over("1 2 3 4 5\n");
    Value v(newValue("Real"));
    Counts two({2});
    const Raised r = raised([&] {
        path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
            v.get(), ENCODING_REAL, 1, 1, 0, 0, "", two.get(), true, false);
    });
    // Two rows of two are complete and the third has one element. The message counts within the
    // row being filled, not the whole input.
    EXPECT_EQ(r.message, "Needed to read 2, found only 1");
}

TEST_F(IOPathReadTest, IntegersWithAndWithoutAMaximumWidth) {
    // The forms of prefix differ under a width. With width 3, "0x1F" is cut after "0x1" and gives
    // 1, but "#Q777" is read to its end, 7*64 + 7*8 + 7 = 511. In a hexadecimal read the minus of
    // "-1F" does not make the number negative: the result is 31.
    struct Case {
        const char* input;
        int encoding;
        int width;  // 0: no maximum
        // Successive reads on one path show where the one before stopped: "12345" at width 2 gives
        // 12, then 34, with the 5 still unread.
        int reads;
        int error;
        std::vector<std::int32_t> values;
    } cases[] = {
        {"#HFF 0x10 12\n", ENCODING_INT32, 0, 3, 0, {255, 16, 12}},
        {"12345\n", ENCODING_INT32, 2, 2, 0, {12, 34}},
        {"-1F\n", ENCODING_HEX, 4, 1, 0, {31}},
        {"#H1F\n", ENCODING_HEX, 4, 1, 0, {31}},
        {"0x1F\n", ENCODING_HEX, 3, 1, 0, {1}},  // the prefix counts against the width
        {"#Q777\n", ENCODING_OCT, 3, 1, 0, {511}},
        {"777 12\n", ENCODING_OCT, 0, 2, 0, {511, 10}},
        {"-42\n", ENCODING_INT32, 1 << 20, 1, 0, {-42}},
        {"99999999999\n", ENCODING_INT32, 11, 1, 403, {}},
        {"x\n", ENCODING_INT32, 5, 1, 405, {}},
        {"\n", ENCODING_HEX, 5, 1, 405, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " width " + std::to_string(c.width));
        over(c.input);
        std::vector<std::int32_t> got;
        int error = 0;
        // Stops at the first raise, so that its code is the one compared below.
        for (int k = 0; k < c.reads && error == 0; ++k) {
            Value v(newValue("Int32"));
            // A width counts only together with constraint 1, so the two are switched on and off
            // as a pair.
            error = readText(v.get(), {c.encoding, {}, false, c.width ? 1 : 0, c.width});
            if (!error) got.push_back(longs(v.get())[0]);
        }
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_EQ(got, c.values);
        }
    }
}

TEST_F(IOPathReadTest, IntegersToTheEndFillInt32AndInt16Values) {
    for (const char* type : {"Int32", "Int16"}) {
        SCOPED_TRACE(type);
        // A "#H" prefix is accepted in the middle of decimal numbers, and the type of the value
        // does not change what is read.
        over("5 -6 #H7\n");
        Value v(newValue(type));
        EXPECT_EQ(readText(v.get(), {ENCODING_INT32, {}, true}), 0);
        EXPECT_EQ(dimsOf(v.get()), Sizes{3});
        std::vector<std::string> texts;
        for (std::int32_t i = 0; i < 3; ++i) {
            // The index has a slot for each possible dimension; those after the first stay 0.
            const std::int32_t at[QDC_MAX_DIMS] = {i};
            // Comparing texts lets one check serve both integer types, whatever the width of their
            // elements.
            texts.emplace_back(v->strAt(at));
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"5", "-6", "7"}));
    }
}

TEST_F(IOPathReadTest, TextEncodings) {
    // For characters the width is the size of a group: ten characters at width 4 give "abcd" and
    // "efgh", and the two left over are dropped. If not even the first group can be filled, the
    // read raises 405.
    struct Case {
        const char* input;
        // With TOKEN_INCLUDE the set names the characters a token is made of, so "xxabyyba" yields
        // "ab" and "ba". With TOKEN_EXCLUDE it names the separators, and a run of them counts as
        // one: "a,b;;c" has three tokens. With neither, blanks separate and quotes hold a token
        // together.
        Text t;
        int error;
        // Quotes in string reads depend on the width: with one, the marks around the text are
        // taken off before counting, giving "quote"; without one, a line such as a "b" c is kept
        // as it stands.
        std::vector<std::string> texts;
    } cases[] = {
        {"abcdefghij", {ENCODING_CHAR, {}, true, 0, 4}, 0, {"abcd", "efgh"}},
        {"abcdef", {ENCODING_CHAR, {2}, false, 0, 3}, 0, {"abc", "def"}},
        {"ab", {ENCODING_CHAR, {}, false, 0, 3}, 405, {}},
        {"hello world\n", {ENCODING_STR, {}, false, 1, 5}, 0, {"hello"}},
        {"\"quoted text\"\n", {ENCODING_STR, {}, false, 1, 5}, 0, {"quote"}},
        {"\n\n", {ENCODING_STR, {}, false, 1, 5}, 405, {}},
        {"a \"b\" c\nnext", {ENCODING_STR}, 0, {"a \"b\" c"}},
        {"\"a\\\"b\" rest", {ENCODING_QSTR, {}, false, 0, 0, "", 1, 1, true}, 0, {"a\"b"}},
        {"one\ntwo\nthree\n", {ENCODING_STR, {}, true}, 0, {"one", "two", "three"}},
        {"alpha,beta gamma", {ENCODING_TOKEN, {2}}, 0, {"alpha,beta", "gamma"}},
        {"caf\xC3\xA9 \"x y\"", {ENCODING_TOKEN, {2}}, 0, {"caf\xC3\xA9", "x y"}},
        {"   ", {ENCODING_TOKEN}, 405, {}},
        {"xxabyyba", {ENCODING_TOKEN, {2}, false, TOKEN_INCLUDE, 0, "ab"}, 0, {"ab", "ba"}},
        {"a,b;;c", {ENCODING_TOKEN, {3}, false, TOKEN_EXCLUDE, 0, ",;"}, 0, {"a", "b", "c"}},
        {"a,b,c", {ENCODING_TOKEN, {}, true, TOKEN_EXCLUDE, 0, ","}, 0, {"a", "b", "c"}},
        {"a b", {ENCODING_TOKEN, {}, false, 1}, 999, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        over(c.input);
        Value v(newValue("Text"));
        EXPECT_EQ(readText(v.get(), c.t), c.error);
        if (!c.error) {
            EXPECT_EQ(textsOf(v.get()), c.texts);
        }
    }
}

TEST_F(IOPathReadTest, TimeStampsAddTheLocalZone) {
    const char* was = std::getenv("TZ");
    // Copied before setenv runs, because the pointer from getenv may not survive a change to the
    // environment.
    const std::string saved = was ? was : "";
    // A zone five hours west with no daylight rule, so the offset is the same for any date used
    // below.
    setenv("TZ", "EST5", 1);
    tzset();
    const double zone = TimeStamp::offsetFromGMT();
    // The offset is positive to the west, 5 * 3600 = 18000, and is added to local time to get the
    // stored time.
    EXPECT_EQ(zone, 18000);
    // Midnight at the start of 12 January 1998, in seconds on the scale the stamps use.
    const double day = static_cast<double>(tsDayNumber(12, 1, 1998)) * 86400;
    // 1:05 PM is 13 hours and 5 minutes, 46800 + 300 seconds; 13:05:30 is 47130. A time without a
    // date gets the zone but no day, so 0:01 is 60 + zone. STAMP_DELTIME is a length of time and
    // gets no zone: 2:00:01 is plainly 7201.
    struct Case {
        const char* input;
        int kind;
        double seconds;
    } cases[] = {
        {"12 Jan 1998 1:05 PM\n", STAMP_DATE_TIME, day + zone + 46800 + 300},
        {"13:05:30 Mon 12 Jan 1998\n", STAMP_TIME_DATE, day + zone + 47130},
        {"12-jan-1998\n", STAMP_DATE, day + zone},
        {"0:01\n", STAMP_TIME, 60 + zone},
        {"2:00:01\n", STAMP_DELTIME, 7201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        over(c.input);
        Value v(newValue("Real"));
        EXPECT_EQ(raisedCode([&] { path->readTimeStampFormatCountToEnd(v.get(), c.kind, nullptr, false); }), 0);
        EXPECT_DOUBLE_EQ(reals(v.get())[0], c.seconds);
    }
    // Read to the end, each line gives one element.
    over("1:00\n2:00\n");
    Value both(newValue("Real"));
    path->readTimeStampFormatCountToEnd(both.get(), STAMP_DELTIME, nullptr, true);
    EXPECT_EQ(reals(both.get()), (std::vector<double>{3600, 7200}));
    Value text(newValue("Text"));
    // A stamp is a number of seconds, so a Text value is refused with the same code as the unknown
    // format 5 below.
    EXPECT_EQ(raisedCode([&] { path->readTimeStampFormatCountToEnd(text.get(), STAMP_TIME, nullptr, false); }), 999);
    EXPECT_EQ(raisedCode([&] { path->readTimeStampFormatCountToEnd(both.get(), 5, nullptr, false); }), 999);
    // An unset variable is not the same as an empty one, so the null check decides between putting
    // the old text back and removing the name.
    if (was)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library keeps using the test's zone until it is told to look at the variable again.
    tzset();
}

TEST_F(IOPathReadTest, BinaryImagesWithAndWithoutSwapping) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // A std::string made with the s suffix, because the images contain zero bytes at which a
        // plain C string would end.
        std::string bytes;
        int encoding;
        const char* type;
        // The order in which the device sends bytes: FF FE is -2 when this is set, FE FF is -2
        // when it is not. In the same way 00 00 01 02 in big-endian order is 256 + 2 = 258.
        bool bigEndian;
        // With the filter on, an incoming NaN or infinity is stored as 9.9e37; with it off, the
        // NaN arrives unchanged.
        bool filter;
        Sizes count;
        std::vector<double> values;  // integers compared as reals
        int fields = 1;
    } cases[] = {
        {"\x00\x00\x00\x00\x00\x00\xF0\x3F\x00\x00\x00\x00\x00\x00\x00\xC0"s, ENCODING_CPX, "Complex", false, false,
         {}, {1, -2}},
        {"\x00\x00\x00\x00\x00\x00\xF0\x3F\x00\x00\x00\x00\x00\x00\x00\xC0"s, ENCODING_COORD, "Coord", false, false,
         {}, {1, -2}, 2},
        {"\xFF\xFE"s, ENCODING_INT16, "Int32", true, false, {}, {-2}},
        {"\xFE\xFF\x01\x00"s, ENCODING_INT16, "Int32", false, false, {2}, {-2, 1}},
        {"\xFF\x01"s, ENCODING_BYTE, "Int32", false, false, {2}, {255, 1}},
        {"\x00\x00\x01\x02"s, ENCODING_INT32, "Int32", true, false, {}, {258}},
        {"\x00\x00\xC0\x7F"s, ENCODING_REAL32, "Real", false, true, {}, {9.9e37}},
        {"\x00\x00\xC0\x7F"s, ENCODING_REAL32, "Real", false, false, {}, {nan}},
        {"\x3F\xF8\x00\x00\x00\x00\x00\x00"s, ENCODING_REAL, "Real", true, false, {}, {1.5}},
        {"\x00\x00\x00\x00\x00\x00\xF0\x7F"s, ENCODING_REAL, "Real", false, true, {}, {9.9e37}},
        {"\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x00\x00\x80\x56\x40"s, ENCODING_PCX, "PComplex", false,
         false, {}, {2, std::numbers::pi / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.encoding) + " from " + std::to_string(c.bytes.size()) + " bytes");
        over(c.bytes);
        path->littleEndianDevice(!c.bigEndian);
        // Static, so it holds for paths made later too. It is set anew for each case and switched
        // off after the loop.
        IOPath::filterNAN(c.filter);
        Value v(newValue(c.type));
        // The value has to know its number of fields before the read, which checks the requested
        // number against it.
        if (c.fields > 1) v->numExplicitFields(static_cast<std::int16_t>(c.fields));
        Counts counts(c.count);
        EXPECT_EQ(raisedCode([&] {
                      // The phase is sent in degrees and stored in radians, so the polar case
                      // sends 90 and expects pi / 2.
                      path->readBinaryEncodingNumFieldsAngleUnitsCountToEnd(v.get(), c.encoding, c.fields, ANGLE_DEG,
                                                                            counts.get(), false);
                  }),
                  0);
        std::vector<double> got;
        // Doubles per element: two for the complex kinds, otherwise the number of fields, which is
        // 1 for plain numbers.
        const int parts = c.encoding == ENCODING_PCX || c.encoding == ENCODING_CPX ? 2 : c.fields;
        for (std::int32_t i = 0; i < v->curNumElements() * parts; ++i)
            got.push_back(v->isLongInt() ? longs(v.get())[static_cast<std::size_t>(i)]
                                         : static_cast<const double*>(v->rawBits())[i]);
        // Ends the test on a mismatch, because the loop below indexes both lists with one counter.
        ASSERT_EQ(got.size(), c.values.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // A NaN is not equal to itself and needs its own check.
            if (std::isnan(c.values[i]))
                EXPECT_TRUE(std::isnan(got[i]));
            else
                EXPECT_DOUBLE_EQ(got[i], c.values[i]);
        }
    }
    IOPath::filterNAN(false);

    // Reading more fields than the value holds would write past its elements.
    Value pairs(newValue("Coord"));
    pairs->numExplicitFields(2);
    over(std::string(48, '\0'));
    EXPECT_EQ(binary(pairs.get(), ENCODING_COORD, 3).code, 434);

    Value ints(newValue("Int32"));
    Value reals(newValue("Real"));
    over("\x01\x00\x02\x00"s);
    path->readBinaryEncodingNumFieldsAngleUnitsCountToEnd(ints.get(), ENCODING_INT16, 1, 1, nullptr, true);
    EXPECT_EQ(longs(ints.get()), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(path->eofFound());
    // Five bytes leave half an INT16 at the end, which is an error of its own, 708, distinct from
    // no data at all, 701.
    over("\x01\x00\x02\x00\x03"s);
    EXPECT_EQ(binary(ints.get(), ENCODING_INT16).code, 708);
    over("");
    EXPECT_EQ(binary(ints.get(), ENCODING_INT16).code, 701);
    // An integer encoding is not converted into a Real; the read refuses the value.
    over("\x01\x00"s);
    EXPECT_NE(binary(reals.get(), ENCODING_INT16, 1, false).message.find("arg must be integer"), std::string::npos);
    over(std::string(100, 'x'));
    // A read to the end could grow without bound; 100 bytes against a limit of 50 raise 403.
    path->inputLimit(50);
    EXPECT_EQ(binary(ints.get(), ENCODING_BYTE).code, 403);

    Value texts(newValue("Text"));
    // A zero byte ends each text. The last one closes "two" and does not begin an empty third
    // text.
    over("one\0two\0"s);
    path->readBinaryEncodingNumFieldsAngleUnitsCountToEnd(texts.get(), ENCODING_STR, 1, 1, nullptr, true);
    EXPECT_EQ(textsOf(texts.get()), (std::vector<std::string>{"one", "two"}));
}

TEST_F(IOPathReadTest, BinaryBlocks) {
    // A header is "#", the number of digits in the length, then the length in bytes: "#16"
    // announces six bytes, three INT16 elements. In the "#A" form two binary bytes hold the
    // length, here 04 00 for four bytes. A count again fixes the last dimension, so eight bytes
    // with count {2} become {2, 2} and six raise 707.
    struct Case {
        std::string bytes;
        int encoding;
        const char* type;
        Sizes count;
        // Takes the line end after a block with a digit header; after a "#A" block the line end
        // stays in the input even when this is set.
        bool consumeEOL;
        int error;
        Sizes dims;
        // Shows how far the read went. Four bytes cannot fill one eight-byte real, so that block
        // gives an empty array and leaves "abcd" unread.
        std::string left;  // what the path reads next
    } cases[] = {
        {"#16\x01\x00\x02\x00\x03\x00\n"s, ENCODING_INT16, "Int32", {}, false, 0, {3}, "\n"},
        {"#16\x01\x00\x02\x00\x03\x00\nX"s, ENCODING_INT16, "Int32", {}, true, 0, {3}, "X"},
        {"#A\x04\x00\x01\x00\x02\x00\nX"s, ENCODING_INT16, "Int32", {}, true, 0, {2}, "\nX"},
        {"#14abcd"s, ENCODING_REAL, "Real", {}, false, 0, {0}, "abcd"},
        {"#10\n"s, ENCODING_REAL, "Real", {}, false, 0, {0}, "\n"},
        {"#18\x01\x00\x02\x00\x03\x00\x04\x00"s, ENCODING_INT16, "Int32", {2}, false, 0, {2, 2}, ""},
        {"#16\x01\x00\x02\x00\x03\x00"s, ENCODING_INT16, "Int32", {2}, false, 707, {}, ""},
        {"#14abcd"s, 99, "Real", {}, false, 999, {}, ""},
        {"#0abcd"s, ENCODING_BYTE, "Int32", {}, false, 313, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        over(c.bytes);
        Value v(newValue(c.type));
        Counts counts(c.count);
        int error = 0;
        std::vector<std::string> info;
        // Used instead of raisedCode because the information lines are wanted too, and they must
        // be copied before errClear drops them.
        escGuard(
            [&] {
                path->readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(v.get(), c.encoding, 1, 1, counts.get(),
                                                                             c.consumeEOL);
            },
            [&](int code) {
                error = code;
                info = errorInfoLines();
                errClear();
            });
        EXPECT_EQ(error, c.error);
        if (c.error == 707) {
            EXPECT_EQ(info, std::vector<std::string>{"Not enough data to fill the last dimension"});
        }
        if (c.error) continue;
        EXPECT_EQ(dimsOf(v.get()), c.dims);
        std::string left;
        // Drains the path character by character; the raise at the end of the input is what ends
        // the loop.
        while (true) {
            int ch = 0;
            if (raisedCode([&] { ch = path->nextChar(); }) != 0) break;
            left += static_cast<char>(ch);
        }
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(IOPathReadTest, InterfaceStatusGoesIntoIntegerValues) {
    over("");
    path->status = 0x1234;
    // Output is left pending on purpose: asking for the status must bring the path back to read
    // mode.
    path->flushBuffers()->writeStrBytes("pending");
    Value shortInt(newValue("Int16"));
    path->getStatusPara(shortInt.get(), STATUS_STS);
    EXPECT_EQ(shortInt->longValue(), 0x1234);
    EXPECT_TRUE(path->isReadMode());
    // An array given to receive the status loses its shape and becomes a scalar.
    Value longInt(longArray({1, 2}));
    path->getStatusPara(longInt.get(), STATUS_STS);
    EXPECT_EQ(longInt->numDims(), 0);
    EXPECT_EQ(longs(longInt.get())[0], 0x1234);
    Value real(newValue("Real"));
    path->getStatusPara(real.get(), STATUS_STS);
    EXPECT_EQ(reals(real.get())[0], 0x1234);
    // Integers and reals can take the status as a number; a record cannot and raises 464.
    Value record(newValue("Record"));
    EXPECT_EQ(raisedCode([&] { path->getStatusPara(record.get(), STATUS_STS); }), 464);
}

TEST_F(IOPathReadTest, SavedValuesRoundTrip) {
    std::vector<Value> made;
    for (Container* v : {longScalar(-7), realArray({1.5, -2.25, 1e300}),
                         textArray({"plain", "with \"quotes\" and (parens)", "caf\xC3\xA9"}), textScalar(""),
                         newValue("Int16"), pairValue("Complex", 1, -2), pairValue("PComplex", 2, 1.0),
                         newValue("Enum"), newValue("Record")})
        made.emplace_back(v);
    for (const Value& kept : made) {
        Container* original = kept.get();
        ASSERT_NE(original, nullptr);
        SCOPED_TRACE(original->typeStr());
        MemoryPath* out = over("");
        ASSERT_EQ(raisedCode([&] {
                      out->writeObjectEncodePrecision(original, ENCODING_DEFAULT, false, 0);
                      out->writeBufferContents(true);
                  }),
                  0);
        // A copy, because the next over() frees the path that out points to.
        std::string text = out->sent;
        text.pop_back();  // the end-of-message mark
        // Text after the block must not disturb the read, which has to stop at the closing
        // parenthesis.
        over(text + "tail");
        Container* read = nullptr;
        ASSERT_EQ(raisedCode([&] { read = path->readObject(); }), 0) << text;
        // The object read belongs to the caller, so it gets an owner before anything is checked.
        Value back(read);
        EXPECT_EQ(back->class_(), original->class_());
        MemoryPath* again = over("");
        again->writeObjectEncodePrecision(back.get(), ENCODING_DEFAULT, false, 0);
        again->writeBufferContents(true);
        // Comparing the two texts serves all the value types alike, with no need to compare their
        // contents one type at a time. The "|" is the mark taken off above.
        EXPECT_EQ(again->sent, text + "|");
    }
    over("(Nonsense 1)");
    EXPECT_EQ(raisedCode([&] { path->readObject(); }), 641);
    over("no block");
    // Which code is raised is left open here; the point is that text without a block does not pass
    // for a value.
    EXPECT_NE(raisedCode([&] { path->readObject(); }), 0);
}

}  // namespace
}  // namespace qel
