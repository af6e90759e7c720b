/*
 * Runs in-place edits and sub-array copies on array QDCs and compares the results element by
 * element. Fixture helpers build integer, text and two-dimensional arrays, an operation changes
 * them, and readers such as longs and texts return the contents in storage order. Refused calls go
 * through raised, which gives back the error code and message; several tests then read the array
 * again to show that the refusal changed nothing. Text arrays get extra checks, because their
 * elements are pointers: the tests look at who holds which string and at the places that an edit
 * vacates.
 */
#include "values/conutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdcrecord.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/tests/qdc/qdcfixture.h"
#include "runtime/testsupport/raised.h"
#include "values/tests/subscripts.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The array helpers pass what they create through own, so the tests work with plain pointers and
// contain no release calls for them.
class ConUtils : public QdcTest {
protected:
    // The base class tears down first and the error state is cleared last, so neither a provoked
    // error nor one set during teardown reaches the next test.
    void TearDown() override {
        QdcTest::TearDown();
        errClear();
    }
    QDC* longArray(std::vector<int32_t> values) {
        return own(qdcCreateLong1DArray(static_cast<int32_t>(values.size()), values.data()));
    }
    QDC* textArray(std::vector<const char*> values) {
        return own(qdcCreateString1DArray(static_cast<int32_t>(values.size()), values.data()));
    }
    // Builds a flat array and then reshapes it in place. Nothing here compares rows times columns
    // with the number of values, so the caller must keep them equal. Storage is row by row: {1, 2,
    // 3, 4, 5, 6} as 2 by 3 has the rows 1 2 3 and 4 5 6.
    QDC* matrix(std::vector<int32_t> values, int32_t rows, int32_t columns) {
        QDC* q = longArray(values);
        const int32_t sizes[2] = {rows, columns};
        qdcSetNumDims(q, 2);
        qdcSetDimSizes(q, sizes);
        return q;
    }
};

// A positive count moves values towards the end and a negative one towards the front; the places
// left behind become 0. With 2, the value 1 goes from index 0 to index 2. A count equal to the
// size is still allowed and clears the whole array.
TEST_F(ConUtils, Shift) {
    struct Case {
        int32_t by;
        std::vector<int32_t> after;
    } cases[] = {{2, {0, 0, 1, 2, 3}}, {-2, {3, 4, 5, 0, 0}}, {0, {1, 2, 3, 4, 5}}, {5, {0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        QDC* q = longArray({1, 2, 3, 4, 5});
        EXPECT_EQ(conShift(q, c.by), 0);
        EXPECT_THAT(longs(q), ElementsAreArray(c.after)) << c.by;
    }
    // Six places are one more than the five elements, so the call is refused, and the check has to
    // come before any value moves.
    QDC* q = longArray({1, 2, 3, 4, 5});
    const Raised tooFar = raised([&] { conShift(q, -6); });
    EXPECT_EQ(tooFar.code, 431);
    EXPECT_THAT(tooFar.message, HasSubstr("Shift increment is greater than container size"));
    EXPECT_THAT(longs(q), ElementsAre(1, 2, 3, 4, 5));

    // Both shifts work on the same array: the first gives nil, a, b, and shifting that back by two
    // leaves b followed by two empty places.
    QDC* words = textArray({"a", "b", "c"});
    EXPECT_EQ(conShift(words, 1), 0);
    EXPECT_THAT(texts(words), ElementsAre("<nil>", "a", "b"));
    EXPECT_EQ(conShift(words, -2), 0);
    EXPECT_THAT(texts(words), ElementsAre("b", "<nil>", "<nil>"));
}

// A scalar and a matrix are refused by all five edits with the same code, and the message names
// the actual number of dimensions.
TEST_F(ConUtils, OnlyOneDimensionalArraysTakeElementEdits) {
    QDC* scalar = own(qdcCreateLongScalar(1));
    QDC* m = matrix({1, 2, 3, 4}, 2, 2);
    const int32_t value = 1;
    for (QDC* q : {scalar, m}) {
        const std::string dims = q == scalar ? "0" : "2";
        for (const Raised& r : {raised([&] { conShift(q, 1); }), raised([&] { conDeleteFirstValues(q, 1); }),
                                raised([&] { conAppendScalarValue(q, &value); }),
                                raised([&] { conInsertScalarValue(q, &value, 0); }),
                                raised([&] { conRemoveValueAt(q, 0); })}) {
            EXPECT_EQ(r.code, 442);
            EXPECT_THAT(r.message, HasSubstr("Invalid operation for a " + dims + " dimensional array"));
        }
    }
}

// Counts wrap around instead of being limited by the size as in a shift: -7 on five elements
// equals -2, so the first two values go to the end.
TEST_F(ConUtils, Rotate) {
    struct Case {
        int32_t by;
        std::vector<int32_t> after;
    } cases[] = {{2, {4, 5, 1, 2, 3}}, {-7, {3, 4, 5, 1, 2}}, {5, {1, 2, 3, 4, 5}}, {0, {1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        QDC* q = longArray({1, 2, 3, 4, 5});
        EXPECT_EQ(conRotate(q, c.by), 0);
        EXPECT_THAT(longs(q), ElementsAreArray(c.after)) << c.by;
    }
    QDC* words = textArray({"a", "b", "c"});
    // The address of the text is kept to show that rotation moves the pointers and does not
    // duplicate the strings: the same address turns up at index 1.
    char* a = qdcGetString1DArray(words, nullptr)[0];
    EXPECT_EQ(conRotate(words, 1), 0);
    EXPECT_THAT(texts(words), ElementsAre("c", "a", "b"));
    EXPECT_EQ(qdcGetString1DArray(words, nullptr)[1], a);
    // An empty array has no size to wrap around and is refused, even though the count is valid for
    // other arrays.
    EXPECT_EQ(raised([&] { conRotate(longArray({}), 1); }).code, 400);
    // Rotation runs over all elements in storage order.
    QDC* m = matrix({1, 2, 3, 4, 5, 6}, 2, 3);
    EXPECT_EQ(conRotate(m, 1), 0);
    EXPECT_THAT(longs(m), ElementsAre(6, 1, 2, 3, 4, 5));
}

// The 2 by 3 matrix is rewritten column by column, giving the pairs 1 4, 2 5 and 3 6. One
// dimension is not enough and raises 420.
TEST_F(ConUtils, Transpose) {
    QDC* m = matrix({1, 2, 3, 4, 5, 6}, 2, 3);
    EXPECT_EQ(conTranspose2D(m), 0);
    EXPECT_THAT(longs(m), ElementsAre(1, 4, 2, 5, 3, 6));
    EXPECT_EQ(raised([&] { conTranspose2D(longArray({1, 2})); }).code, 420);
}

// Ten elements over the range 0 to 10 lie 1 apart. Dropping two moves the lower limit to 0 + 2 * 1
// = 2 and keeps the upper one, so each remaining element stays at its old position on the axis.
TEST_F(ConUtils, DeleteFirstValuesMovesTheMapping) {
    QDC* q = longArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Dimensions count from 1 in this call, while the mappings array read below counts from 0.
    qdcAtDimPutRange(q, 1, 0, 10);
    EXPECT_EQ(conDeleteFirstValues(q, 2), 0);
    EXPECT_THAT(longs(q), ElementsAre(2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(q->vs->mappings[0].lowerLimit, 2.0);
    EXPECT_EQ(q->vs->mappings[0].upperLimit, 10.0);
    EXPECT_EQ(qdcCheck(q), 0);
    // Eight elements are left by now, so asking for nine must fail.
    EXPECT_EQ(raised([&] { conDeleteFirstValues(q, 9); }).code, 999);

    QDC* words = textArray({"a", "b", "c"});
    EXPECT_EQ(conDeleteFirstValues(words, 2), 0);
    EXPECT_THAT(texts(words), ElementsAre("c"));
    // The vacated places hold no text, so growing again shows empty elements.
    const int32_t three = 3;
    qdcSetDimSizes(words, &three);
    EXPECT_THAT(texts(words), ElementsAre("c", "<nil>", "<nil>"));
}

TEST_F(ConUtils, AppendingGrowsTheBlockAsSpecified) {
    QDC* q = own(qdcCreateDouble1DArray(0, nullptr));
    std::vector<int32_t> capacities;
    for (int i = 0; i < 3000; ++i) {
        const double v = i;
        const int32_t before = qdcCapacity(q);
        EXPECT_EQ(conAppendScalarValue(q, &v), 0);
        // Only changes of capacity are noted. The block doubles from 32 up to 2048 and then grows
        // by 1024, so 3072 places hold the 3000 values.
        if (qdcCapacity(q) != before) capacities.push_back(qdcCapacity(q));
    }
    EXPECT_THAT(capacities, ElementsAre(32, 64, 128, 256, 512, 1024, 2048, 3072));
    const std::vector<double> all = reals(q);
    ASSERT_EQ(all.size(), 3000u);
    EXPECT_EQ(all[0], 0);
    EXPECT_EQ(all[2999], 2999);
    EXPECT_EQ(qdcCheck(q), 0);

    // Elements of more than 16 bytes start with room for 8 (a copy of an empty array has no block).
    QDC* coords = own(qdcCopy(own(qdcCreate3DCoord1DArray(0, nullptr))));
    EXPECT_EQ(qdcCapacity(coords), 0);
    // One coordinate element is three doubles, 24 bytes, which puts it above the 16-byte limit.
    const double xyz[3] = {1, 2, 3};
    EXPECT_EQ(conAppendScalarValue(coords, xyz), 0);
    EXPECT_EQ(qdcCapacity(coords), 8);
}

TEST_F(ConUtils, AppendedTextsAreCopies) {
    QDC* words = textArray({"a"});
    // The append takes the address of a string pointer. Freeing the string right afterwards shows
    // that the array keeps its own copy.
    char* b = sc_strdup("b");
    EXPECT_EQ(conAppendScalarValue(words, &b), 0);
    sc_free(b);
    // An element of the array itself, though the block moves while it grows.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(conAppendScalarValue(words, qdcGetString1DArray(words, nullptr)), 0);
    const std::vector<std::string> all = texts(words);
    // One original, the b and forty repeats make 42.
    EXPECT_EQ(all.size(), 42u);
    EXPECT_EQ(all[1], "b");
    EXPECT_EQ(all[41], "a");
}

// Going from zero to one dimension does not turn the old scalar into a counted element. The append
// therefore writes to the first place, and the result has one element instead of two.
TEST_F(ConUtils, AppendingToTheFormerScalarReplacesIt) {
    QDC* q = own(qdcCreateStringScalar("scalar"));
    qdcSetNumDims(q, 1);
    char* text = sc_strdup("appended");
    EXPECT_EQ(conAppendScalarValue(q, &text), 0);
    sc_free(text);
    EXPECT_THAT(texts(q), ElementsAre("appended"));
}

// The index may equal the element count, which appends: 3 is valid for three elements. With five
// elements, 6 lies beyond that limit and leaves the array as it was.
TEST_F(ConUtils, Insert) {
    QDC* q = longArray({1, 2, 3});
    const int32_t nine = 9;
    EXPECT_EQ(conInsertScalarValue(q, &nine, 3), 0);
    EXPECT_EQ(conInsertScalarValue(q, &nine, 0), 0);
    EXPECT_THAT(longs(q), ElementsAre(9, 1, 2, 3, 9));
    const Raised beyond = raised([&] { conInsertScalarValue(q, &nine, 6); });
    EXPECT_EQ(beyond.code, 431);
    EXPECT_THAT(longs(q), ElementsAre(9, 1, 2, 3, 9));

    QDC* empty = own(qdcCreateLong1DArray(0, nullptr));
    EXPECT_EQ(conInsertScalarValue(empty, &nine, 0), 0);
    EXPECT_EQ(qdcCapacity(empty), 32);

    QDC* words = textArray({"a", "b"});
    // The source is element 1 of the very array being changed. Making room at the front moves a
    // into that place, so the value has to be fetched before the elements move, or a would be
    // inserted instead of b.
    EXPECT_EQ(conInsertScalarValue(words, qdcGetString1DArray(words, nullptr) + 1, 0), 0);
    EXPECT_THAT(texts(words), ElementsAre("b", "a", "b"));
}

TEST_F(ConUtils, Remove) {
    QDC* words = textArray({"only"});
    EXPECT_EQ(conRemoveValueAt(words, 0), 0);
    EXPECT_EQ(qdcCurNumElements(words), 0);
    // The count is zero, yet the first place is read directly to show that its text pointer was
    // cleared too.
    EXPECT_EQ(qdcLoadText(words->data), nullptr);
    QDC* q = longArray({1, 2, 3});
    EXPECT_EQ(raised([&] { conRemoveValueAt(q, 3); }).code, 431);
    EXPECT_EQ(conRemoveValueAt(q, 1), 0);
    EXPECT_THAT(longs(q), ElementsAre(1, 3));
    EXPECT_EQ(qdcCheck(q), 0);
}

// Indices are given in ascending order. The survivors close up over the gaps: removing 1 and 3
// from five texts moves c to index 1 and e to index 2.
TEST_F(ConUtils, RemovingAtSeveralIndicesKeepsTheRestInOrder) {
    const struct {
        std::vector<int32_t> at;
        std::vector<std::string> left;
    } cases[] = {{{0}, {"b", "c", "d", "e"}},    {{4}, {"a", "b", "c", "d"}}, {{0, 4}, {"b", "c", "d"}},
                 {{1, 2, 3}, {"a", "e"}},       {{1, 3}, {"a", "c", "e"}},   {{0, 1, 2, 3, 4}, {}},
                 {{2, 3, 4}, {"a", "b"}}};
    for (const auto& c : cases) {
        QDC* words = textArray({"a", "b", "c", "d", "e"});
        EXPECT_EQ(conRemoveValuesAt(words, c.at.data(), static_cast<int32_t>(c.at.size())), 0);
        EXPECT_THAT(texts(words), ElementsAreArray(c.left));
        char** all = qdcGetString1DArray(words, nullptr);
        // Places between the new end and the old size must be null. Otherwise they would still
        // point at strings that were removed or now belong to an earlier place.
        for (size_t k = c.left.size(); k < 5; ++k) EXPECT_EQ(all[k], nullptr) << "vacated element " << k;
        EXPECT_EQ(qdcCheck(words), 0);
    }
    // Index 1 is valid and 3 is not. The array stays whole, so all indices must be checked before
    // the first removal.
    const int32_t outside[] = {1, 3};
    QDC* q = longArray({1, 2, 3});
    EXPECT_EQ(raised([&] { conRemoveValuesAt(q, outside, 2); }).code, 431);
    EXPECT_THAT(longs(q), ElementsAre(1, 2, 3));
}

// A specification holds one subscript per dimension, with bounds from 0 and both ends included.
// Rows 1 to 2 of column 0 give 20 and 30, and the call returns the position just after the last
// value written.
TEST_F(ConUtils, CopySubArrayOut) {
    QDC* m = matrix({10, 11, 20, 21, 30, 31}, 3, 2);
    const SubArraySpec column = specOf({{SUBSCRIPT_RANGE, 1, 2}, {SUBSCRIPT_INDEX, 0, 0}});
    int32_t out[2] = {};
    EXPECT_EQ(conCopySubArrayOut(&column, m->data, out, 0, m), out + 2);
    EXPECT_THAT(out, ElementsAre(20, 30));

    const SubArraySpec all = specOf({{SUBSCRIPT_ALL, 0, 2}, {SUBSCRIPT_RANGE, 1, 1}});
    int32_t right[3] = {};
    EXPECT_EQ(conCopySubArrayOut(&all, m->data, right, 0, m), right + 3);
    EXPECT_THAT(right, ElementsAre(11, 21, 31));

    const SubArraySpec outside = specOf({{SUBSCRIPT_INDEX, 3, 3}, {SUBSCRIPT_INDEX, 0, 0}});
    const Raised r = raised([&] { conCopySubArrayOut(&outside, m->data, out, 0, m); });
    EXPECT_EQ(r.code, 431);
    EXPECT_THAT(r.message, HasSubstr("Value 3 for an array index is out of range 0 2"));

    QDC* words = textArray({"a", "b", "c"});
    // The destination already holds texts, which the copy has to replace. The differing addresses
    // below show that it receives its own strings.
    QDC* into = textArray({"old", "old"});
    const SubArraySpec tail = specOf({{SUBSCRIPT_RANGE, 1, 2}});
    conCopySubArrayOut(&tail, words->data, into->data, 0, words);
    EXPECT_THAT(texts(into), ElementsAre("b", "c"));
    EXPECT_NE(qdcGetString1DArray(into, nullptr)[0], qdcGetString1DArray(words, nullptr)[1]);
}

TEST_F(ConUtils, CopySubArrayIn) {
    QDC* m = matrix({0, 0, 0, 0, 0, 0}, 2, 3);
    const int32_t source[2] = {7, 8};
    // The column with index 2 in a 2 by 3 matrix lies at storage offsets 2 and 5. The return value
    // is the source position after the last value read.
    const SubArraySpec column = specOf({{SUBSCRIPT_ALL, 0, 1}, {SUBSCRIPT_INDEX, 2, 2}});
    EXPECT_EQ(conCopySubArrayIn(&column, source, m->data, 0, m), source + 2);
    EXPECT_THAT(longs(m), ElementsAre(0, 0, 7, 0, 0, 8));

    QDC* words = textArray({"a", "b", "c"});
    const char* replacement[1] = {"new"};
    const SubArraySpec middle = specOf({{SUBSCRIPT_INDEX, 1, 1}});
    conCopySubArrayIn(&middle, replacement, words->data, 0, words);
    EXPECT_THAT(texts(words), ElementsAre("a", "new", "c"));
    // An upper bound below the lower one selects nothing, so no source value is used and the
    // source pointer comes back unchanged.
    const SubArraySpec empty = specOf({{SUBSCRIPT_RANGE, 2, 1}});
    EXPECT_EQ(conCopySubArrayIn(&empty, replacement, words->data, 0, words), replacement);
}

TEST_F(ConUtils, CopyAlongARecordPath) {
    // Records {a: Int32, t: Text, v: Int32 array of 3}, three of them.
    QDC* a = longArray({1, 2, 3});
    QDC* t = textArray({"x", "y", "z"});
    const int32_t threeByThree[2] = {3, 3};
    // The nine integers become three rows of three; each record receives one row as its array v.
    QDC* v = longArray({0, 0, 0, 0, 0, 0, 0, 0, 0});
    qdcSetNumDims(v, 2);
    qdcSetDimSizes(v, threeByThree);
    QDC* values[] = {a, t, v};
    const char* names[] = {"a", "t", "v"};
    QDC* records = own(qdcCreateRecordArray(3, values, names));

    AccessPathElement path[3] = {};
    path[0].kind = PATH_SUBSCRIPTS;
    path[0].spec = specOf({{SUBSCRIPT_ALL, 0, 2}});
    path[1].kind = PATH_FIELD;
    // The field was created as lower-case t, so the lookup has to ignore case.
    path[1].fieldName = const_cast<char*>("T");
    const char* texts3[3] = {"p", "q", "r"};
    EXPECT_EQ(conCopySubArrayRecordIn(path, 2, texts3, records->data, 0, 0, records->vs), texts3 + 3);
    QDC* field = own(qdcGetField(records, 1));
    EXPECT_THAT(texts(field), ElementsAre("p", "q", "r"));

    // Rec[1].v[0:1] = {5, 6}
    path[0].spec = specOf({{SUBSCRIPT_INDEX, 1, 1}});
    path[1].fieldName = const_cast<char*>("v");
    path[2].kind = PATH_SUBSCRIPTS;
    path[2].spec = specOf({{SUBSCRIPT_RANGE, 0, 1}});
    const int32_t pair[2] = {5, 6};
    EXPECT_EQ(conCopySubArrayRecordIn(path, 3, pair, records->data, 0, 0, records->vs), pair + 2);
    EXPECT_THAT(longs(own(qdcGetFieldOfElement(records, 2, 1))), ElementsAre(5, 6, 0));

    path[1].fieldName = const_cast<char*>("missing");
    EXPECT_EQ(raised([&] { conCopySubArrayRecordIn(path, 2, texts3, records->data, 0, 0, records->vs); }).code, 628);
    // Kind 7 is neither of the two path kinds used above and ends in the general error 999, unlike
    // the unknown field name, which has its own code.
    path[1].kind = 7;
    const Raised call = raised([&] { conCopySubArrayRecordIn(path, 2, texts3, records->data, 0, 0, records->vs); });
    EXPECT_EQ(call.code, 999);
    EXPECT_THAT(call.message, HasSubstr("inCopySubAryRecInto with func info"));
    EXPECT_EQ(qdcCheck(records), 0);
}

// The scalar takes on both the sizes and the axis ranges of the model, so its count becomes 2 * 3
// = 6. A null model is accepted and reported as success.
TEST_F(ConUtils, CopyShape) {
    QDC* model = matrix({1, 2, 3, 4, 5, 6}, 2, 3);
    qdcAtDimPutRange(model, 2, 0, 1);
    QDC* q = own(qdcCreateDoubleScalar(0));
    EXPECT_EQ(conCopyShape(q, model), 0);
    EXPECT_EQ(qdcGetDimSizes(q)[1], 3);
    EXPECT_EQ(q->vs->mappings[1].upperLimit, 1);
    EXPECT_EQ(qdcCurNumElements(q), 6);
    EXPECT_EQ(conCopyShape(q, nullptr), 0);
}

}  // namespace
}  // namespace qel
