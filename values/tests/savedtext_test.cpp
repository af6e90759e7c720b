/*
 * Checks the text form of values in both directions: what a container or a bare element writes to
 * a memory stream, and what reading such text gives back or raises. Most tests go through savedAt
 * for writing and through readValue or readFailure for reading; the element tests call the
 * conutilstext functions directly on a descriptor and its data. Round trips save the value that
 * was read and compare the two texts. Cautions and errors collect in the global errorState, so
 * tests that look at them clear it first, and the fixture clears it after each test.
 */
#include "values/conutilstext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/memstream.h"
#include "runtime/qdccheck.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcenum.h"
#include "runtime/qdchandle.h"
#include "runtime/sctext.h"
#include "runtime/tests/qdc/qdcfixture.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/tests/savedvalues.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The level sets the indentation of the outermost blocks. The compact setting belongs to the
// stream, so it is made before anything is written.
std::string savedAt(Container* value, int level, bool compact = false) {
    MemStream* out = MemStream::new_();
    out->compactFormat(compact);
    value->saveToLevel(out, level);
    // The text is copied before the stream is freed. A null buffer becomes an empty string, since
    // a std::string cannot be built from null.
    std::string text = out->readBuffer() ? out->readBuffer() : "";
    out->free();
    return text;
}

// Unlike readRecord in the record tests, the header here has no type word, so one nextKey reaches
// the blocks. The value stays the caller's, which lets a test check what it holds after the raise.
Raised readFailure(Container* value, const std::string& blocks) {
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(("(value\n" + blocks + ")").c_str()));
    in->nextKey();
    const Raised r = raised([&] { value->getFrom(in); });
    in->free();
    return r;
}

// Turns six numbers in one dimension into two rows of three. The number of dimensions is set
// first, as dimSizes takes one size per dimension; 2 x 3 keeps the count at six. The caller owns
// the result.
Container* matrix23() {
    Container* m = longArray({1, 2, 3, 4, 5, 6});
    m->numDims(2);
    const std::int32_t sizes[2] = {2, 3};
    return m->dimSizes(sizes);
}

// The base class tears down first, then the error state is emptied for the next test.
class SavedText : public QdcTest {
protected:
    void TearDown() override {
        QdcTest::TearDown();
        errClear();
    }
};

// Four levels of indentation are written as one tab. For the matrix at level 2, the outer bracket
// sits two levels deeper, at 4, and becomes a tab; its rows, at 5, become a tab and a space. At
// level 0 the same lines get two and three spaces.
TEST_F(SavedText, ValuesAreWrittenByteExact) {
    Value real(realScalar(1.5));
    Value matrix(matrix23());
    Value logScale(realArray({1, 0.1, 1e20}));
    logScale->atDimPutMapping(1, QDC_LOG)->atDimPutRange(1, 1, 1000);
    // A linear mapping whose limits are equal, here 4 and 4, writes no dim block, while the log
    // mapping above writes its kind and its extent.
    Value flat(realArray({2, 3}));
    flat->atDimPutMapping(1, QDC_LINEAR)->atDimPutRange(1, 4, 4);
    Value shorts(wrap(qdcNewValue(qdcNewArrayDesc(QEL_ARRAY, 1, qdcInt16Desc())).release()));
    const std::int32_t two[1] = {2};
    shorts->dimSizes(two);
    // The smallest Int16 goes in at offset 1, counted from zero. Offset 0 is left unset and is
    // expected to be written as 0.
    const std::int16_t minus = -32768;
    shorts->scalarValueAtOffset(&minus, 1);
    Value empty(longArray({}));
    Value special(realArray({INFINITY, -INFINITY}));
    // Quotes and backslashes gain a backslash, but the two bytes of the UTF-8 letter pass through
    // unchanged.
    Value quoted(wrap(qdcCreateStringScalar("say \"hi\"\\ \xc3\xa9")));
    Value words(wrap(qdcCreateString1DArray(2, std::vector<const char*>{"a b", ""}.data())));
    Value complex(wrap(qdcCreateComplexScalar(1.5, -2)));
    // Four doubles make two elements; the second number of each pair is written after an @, which
    // tells this form from the plain complex one.
    const double polarPairs[4] = {2, 0.5, 1, -3.25};
    Value polar(wrap(qdcCreatePComplex1DArray(2, polarPairs)));
    struct Case {
        Container* value;
        int level;
        const char* text;
    } cases[] = {
        {real.get(), 1, " (data  1.5)\n"},
        {real.get(), 5, "\t (data  1.5)\n"},
        {matrix.get(), 0, "(numDims 2)\n(size 2 3)\n(data \n  [\n   [ 1 2 3 ]\n   [ 4 5 6 ]\n  ]\n)\n"},
        {matrix.get(), 2,
         "  (numDims 2)\n  (size 2 3)\n  (data \n\t[\n\t [ 1 2 3 ]\n\t [ 4 5 6 ]\n\t]\n  )\n"},
        {logScale.get(), 0,
         "(numDims 1)\n(size 3)\n(dim 1\n (mapping log)\n (extent 1 1000)\n)\n(data \n  [ 1 0.1 1E+20 ]\n)\n"},
        {flat.get(), 0, "(numDims 1)\n(size 2)\n(data \n  [ 2 3 ]\n)\n"},
        {shorts.get(), 0, "(numDims 1)\n(size 2)\n(data \n  [ 0 -32768 ]\n)\n"},
        {empty.get(), 0, "(numDims 1)\n(size 0)\n(data \n  [ ]\n)\n"},
        {special.get(), 0, "(numDims 1)\n(size 2)\n(data \n  [ INF -INF ]\n)\n"},
        {quoted.get(), 1, " (data  \"say \\\"hi\\\"\\\\ \xc3\xa9\")\n"},
        {words.get(), 0, "(numDims 1)\n(size 2)\n(data \n  [ \"a b\" \"\" ]\n)\n"},
        {complex.get(), 1, " (data  (1.5, -2))\n"},
        {polar.get(), 0, "(numDims 1)\n(size 2)\n(data \n  [ (2, @0.5) (1, @-3.25) ]\n)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(savedAt(c.value, c.level), c.text) << c.text;
}

// The doubles include 0.1 and 1/3, which have no exact binary form, so the saved text must carry
// enough digits to restore the same bits.
TEST_F(SavedText, ValuesReadBackEqual) {
    Value matrix(matrix23());
    Value mapped(realArray({0.1, -2.5e-300, 1.0 / 3, NAN}));
    mapped->atDimPutMapping(1, QDC_LOG)->atDimPutRange(1, 0.5, 5e6);
    Value cube(realArray({1, 2, 3, 4, 5, 6, 7, 8}));
    cube->numDims(3);
    const std::int32_t sizes[3] = {2, 2, 2};
    cube->dimSizes(sizes);
    Value shortScalar(wrap(qdcNewValue(qdcInt16Desc()).release()));
    const std::int16_t v = -123;
    shortScalar->scalarValue(&v);
    // The qualifier is needed because the new variable already hides the function of the same name
    // inside its own initializer. The smallest Int32 is written as a subtraction because
    // 2147483648 does not fit an int.
    Value longScalar(qel::longScalar(-2147483647 - 1));
    Value empty(realArray({}));
    const double pairs[6] = {1.0 / 3, -0.0, INFINITY, 2e-300, -7, 1e300};
    Value complexes(wrap(qdcCreateComplex1DArray(3, pairs)));
    Value polars(wrap(qdcCreatePComplex1DArray(3, pairs)));
    Value complexScalar(wrap(qdcCreateComplexScalar(-1.25, 8)));
    Value texts(wrap(qdcCreateString1DArray(3, std::vector<const char*>{"(x)", "\"\\", "line\nnext\ttab"}.data())));
    texts->numDims(2);
    const std::int32_t column[2] = {3, 1};
    texts->dimSizes(column);
    // The strings in texts are not part of this loop; they are compared by content further down.
    for (Container* value : {matrix.get(), mapped.get(), cube.get(), shortScalar.get(), longScalar.get(), empty.get(),
                             complexes.get(), polars.get(), complexScalar.get()}) {
        const std::string text = savedAt(value, 1);
        Value back(readValue(value->typeStr(), text));
        EXPECT_EQ(savedAt(back.get(), 1), text);
        EXPECT_EQ(back->curNumElements(), value->curNumElements());
        // Comparing bytes lets the NaN match itself, which == would not, and tells -0.0 from 0.0,
        // which == would treat as equal.
        EXPECT_EQ(std::memcmp(back->rawBits(), value->rawBits(), static_cast<std::size_t>(value->rawBitsSize())), 0)
            << text;
        EXPECT_EQ(qdcCheck(back->qdp()), 0);
        // Program files use the compact layout.
        Value compact(readValue(value->typeStr(), savedAt(value, 1, true)));
        // The compact copy is saved in the ordinary layout, so equal text shows that the layout
        // changes no data.
        EXPECT_EQ(savedAt(compact.get(), 1), text);
    }
    Value textsBack(readValue("Text", savedAt(texts.get(), 0)));
    // Dimensions are counted from 1, while the element offsets in the loop below start at 0.
    EXPECT_EQ(textsBack->dimSizeAt(1), 3);
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_STREQ(qdcLoadText(textsBack->scalarValueAtOffset(i)), qdcLoadText(texts->scalarValueAtOffset(i)));
}

// How many elements are read comes from the "size" block alone.
TEST_F(SavedText, BracketsAreOptionalAtEveryLevel) {
    // With sizes 2 and 3 the reader wants six numbers however they are grouped. The last form
    // brackets only the first row and uses datum in place of data.
    for (const char* data : {"(data 1 2 3 4 5 6)", "(data [ [ 1 2 3 ] [ 4 5 6 ] ])", "(data [ 1 2 3 4 5 6 ])",
                             "(datum [ [ 1 2 3 ] 4 5 6 ])"}) {
        Value m(readValue("Int32", std::string("(numDims 2)(size 2 3)") + data));
        EXPECT_THAT(qel::longs(m.get()), ElementsAre(1, 2, 3, 4, 5, 6)) << data;
        EXPECT_EQ(m->dimSizeAt(2), 3);
    }
}

TEST_F(SavedText, DimBlocksSetMappings) {
    // A log mapping without an extent gets the limits 1 and 10. The name entry here and the other
    // entry below do not stop the dim block from being read.
    Value logOnly(readValue("Real", "(numDims 1)(size 2)(dim 1 (mapping log) (name x))(data 1 2)"));
    EXPECT_EQ(logOnly->mappingAtDim(1), QDC_LOG);
    EXPECT_EQ(logOnly->lowerLimitAtDim(1), 1);
    EXPECT_EQ(logOnly->upperLimitAtDim(1), 10);
    Value linear(readValue("Real", "(numDims 1)(size 2)(dim 1 (mapping lin) (extent -1 1.5) (other 3))(data 1 2)"));
    EXPECT_EQ(linear->mappingAtDim(1), QDC_LINEAR);
    EXPECT_EQ(linear->lowerLimitAtDim(1), -1);
    EXPECT_EQ(linear->upperLimitAtDim(1), 1.5);
}

TEST_F(SavedText, SkippedAndUnknownKeywords) {
    errClear();
    Value v(readValue("Real", "(name \"x\") (scaling 2) (colour red) (data 4)"));
    EXPECT_EQ(v->realValue(), 4);
    EXPECT_THAT(std::string(errorState.cautionBuffer), HasSubstr("ignoring unknown keyword 'colour'"));
    // A control's range inside its value block is skipped without a caution.
    errorState.cautionBuffer[0] = '\0';
    // The buffer is emptied by hand just before this read, so that the caution about colour cannot
    // be mistaken for one from here.
    Value ranged(readValue("Int32", "(values range 0 1) (datum 1)"));
    EXPECT_EQ(ranged->longValue(), 1);
    EXPECT_STREQ(errorState.cautionBuffer, "");
    // The blocks of records and coordinates mean nothing to other values.
    for (const char* foreign : {"(schema (numFields 1) (fieldName \"a\" (type Real)))", "(numCoordDims 3)"}) {
        // Clearing on each pass keeps the caution of the previous block from satisfying this one's
        // check. The 5 must still be read, so the foreign block has to be skipped whole, nested
        // parentheses included.
        errClear();
        Value real(readValue("Real", std::string(foreign) + "(data 5)"));
        EXPECT_EQ(real->realValue(), 5) << foreign;
        EXPECT_THAT(std::string(errorState.cautionBuffer), HasSubstr("ignoring unknown keyword")) << foreign;
    }
}

// A file's value is data: the evaluating keyword is refused by name and changes nothing.
TEST_F(SavedText, ReadErrors) {
    // Code 640 covers words and limits the reader refuses, 405 an element that is missing: with
    // size 3 and two numbers, the closing bracket stands where the third should be. Eleven
    // dimensions exceed the limit of 10 and give 433. The mapping word is matched in lower case,
    // so log reads in DimBlocksSetMappings but LOG is refused here.
    struct Case {
        const char* type;
        const char* blocks;
        int code;
        const char* message;
    } cases[] = {
        {"Real", "(data 2)\n(expr \"system(1)\")", 640, "the keyword 'expr'"},
        {"Real", "(numDims 1)(size 1)(dim 1 (mapping LOG))", 640, "LIN or LOG"},
        // Extents the consistency check refuses are refused where the file is read.
        {"Real", "(numDims 1)(size 2)(dim 1 (extent 1 1e300))(data 1 2)", 640, "within 1e100"},
        {"Real", "(numDims 1)(size 2)(dim 1 (extent 1e-300 2))(data 1 2)", 640, "within 1e100"},
        {"Real", "(data )", 405, "Argument"},
        {"Int32", "(numDims 1)(size 3)(data [ 1 2 ])", 405, "Argument"},
        {"Int16", "(numDims 11)", 433, "10"},
    };
    for (const Case& c : cases) {
        Value v(Container::ofTypeStr(c.type));
        const Raised r = readFailure(v.get(), c.blocks);
        EXPECT_EQ(r.code, c.code) << c.blocks;
        EXPECT_THAT(r.message, HasSubstr(c.message)) << c.blocks;
    }
    Value v(Container::ofTypeStr("Real"));
    // Neither parenthesis is closed, so the stream ends inside the data block, which has its own
    // code, 701.
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup("(value (data 1"));
    in->nextKey();
    EXPECT_EQ(raisedCode([&] { v->getFrom(in); }), 701);
    in->free();
}

// An element is written in two parts to one stream: the definition gives the sizes or the list of
// pairs, and the value data follows. An enumeration without pairs has an empty definition and
// writes its choice as an empty text.
TEST_F(SavedText, TextAndEnumElements) {
    QDC* texts = own(qdcCreateString1DArray(3, std::vector<const char*>{"a \"q\"", "", "\\"}.data()));
    QDC* choice = own(qdcCreateEnumScalar(2));
    qdcEnumAddEnumPair(choice, "Low", 5);
    qdcEnumAddEnumPair(choice, "High", 9);
    qdcSetEnumScalar(choice, 9);
    QDC* bare = own(qdcCreateEnumScalar(0));
    struct Case {
        QDC* value;
        const char* text;
    } cases[] = {
        {texts, "(numDims 1)\n(size 3)\n\n [ \"a \\\"q\\\"\" \"\" \"\\\\\" ]\n"},
        {choice, "(values\n ( \"Low\" 5)\n ( \"High\" 9)\n)\n \"High\""},
        {bare, " \"\""},
    };
    for (const Case& c : cases) {
        MemStream* out = MemStream::new_();
        conWriteDefinition(out, 0, c.value->vs);
        conWriteValueData(out, 0, c.value->vs, c.value->data);
        EXPECT_EQ(std::string(out->readBuffer()), c.text);
        out->free();
    }
    // Reading an element: the text quoted with escapes; an enumeration's text names its pair.
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup("\"a \\\"q\\\"\" High Middle"));
    QDC* text = own(qdcCreateStringScalar("old"));
    conReadValueData(in, text->vs, text->data);
    EXPECT_STREQ(qdcGetStringScalarValue(text), "a \"q\"");
    // The choice is moved to Low first; otherwise it would already be 9 and the read of "High"
    // would prove nothing.
    qdcSetEnumScalar(choice, 5);
    conReadValueData(in, choice->vs, choice->data);
    EXPECT_EQ(qdcGetEnumOrdinal(choice), 9);
    // "Middle" is none of the pairs, so the read raises instead of adding it.
    EXPECT_EQ(raisedCode([&] { conReadValueData(in, choice->vs, choice->data); }), 405);
    in->free();
}

TEST_F(SavedText, AnEnumSavesItsPairsAndItsChoice) {
    Owned<Enum> choice(static_cast<Enum*>(Container::ofTypeStr("Enum")));
    choice->addEnumStrValue("Low", 5)->addEnumStrValue("High \"x\"", 9)->enumValue(9);
    const std::string text = savedAt(choice.get(), 1);
    EXPECT_EQ(text, " (values\n  ( \"Low\" 5)\n  ( \"High \\\"x\\\"\" 9)\n )\n (data  \"High \\\"x\\\"\")\n");
    // The shared block put in front is passed over on reading and does not reappear when the value
    // is saved again.
    Owned<Enum> back(static_cast<Enum*>(readValue("Enum", "(shared 1)\n" + text)));
    EXPECT_EQ(back->numEnumPairs(), 2);
    EXPECT_STREQ(back->enumStrAt(1), "High \"x\"");
    EXPECT_EQ(back->enumValue(), 9);
    EXPECT_EQ(savedAt(back.get(), 1), text);

    // Without pairs no values block is written, and the empty choice must still read back without
    // a raise.
    Owned<Enum> none(static_cast<Enum*>(Container::ofTypeStr("Enum")));
    EXPECT_EQ(savedAt(none.get(), 0), "(data  \"\")\n");
    Owned<Enum> noneBack(static_cast<Enum*>(readValue("Enum", savedAt(none.get(), 0))));
    EXPECT_EQ(noneBack->numEnumPairs(), 0);

    // A text that names no pair is refused and quoted in the message, and the earlier choice, 9,
    // stays in place.
    const Raised r = readFailure(back.get(), "(data \"Middle\")");
    EXPECT_EQ(r.code, 405);
    EXPECT_THAT(r.message, HasSubstr("Middle"));
    EXPECT_EQ(back->enumValue(), 9);
}

// A coordinate does have an element text, but a bare float descriptor is refused both when writing
// and when reading.
TEST_F(SavedText, KindsThatCannotBeWrittenOrRead) {
    const double fields[2] = {1, 2};
    QDC* coord = own(qdcCreateCoordScalar(2, fields));
    const float f = 1;
    EXPECT_STREQ(conElementText(coord->vs, coord->data), "(1, 2)");
    EXPECT_THAT(raised([&] { conElementText(qdcFloatDesc(), &f); }).message, HasSubstr("can't call convertToStr"));
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup("1"));
    float target = 0;
    EXPECT_THAT(raised([&] { conReadValueData(in, qdcFloatDesc(), &target); }).message,
                HasSubstr("Dunno what type this is."));
    in->free();
    QDC* choice = own(qdcCreateEnumScalar(1));
    qdcEnumAddEnumPair(choice, "only", 1);
    // The element holds a position in the list of pairs, counted from zero, not the number paired
    // with the name. With a single pair only 0 is valid, so 1 is out of range.
    const std::int16_t past = 1;
    EXPECT_EQ(raisedCode([&] { conElementText(choice->vs, &past); }), 401);
}

}  // namespace
}  // namespace qel
