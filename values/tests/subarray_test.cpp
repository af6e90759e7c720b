/*
 * Tests reading and writing parts of arrays and records. A part is described by a SubArraySpec,
 * which specOf builds from subscripts of kind, first and last. copySubArrayTo copies the part out
 * into a new or given value, copyIntoSubArrayFrom writes a value into it, and the record form
 * follows a path of field and subscript steps to reach its target. Refused requests run under
 * raised, which yields the code and message; the explaining lines are read through errorInfoLines,
 * and that must happen before errClear. Several tests then look at the target again to see that a
 * refused request changed nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "values/conutils.h"
#include "values/enum.h"
#include "values/record.h"
#include "values/tests/subscripts.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Short names keep the subscript tables readable. An index is written with first equal to last,
// and ALL is written with zeros, since the copy works out its bounds itself.
constexpr std::int32_t I = SUBSCRIPT_INDEX, R = SUBSCRIPT_RANGE, ALL = SUBSCRIPT_ALL;

// rows x columns holding 0, 1, 2 ... in row-major order.
Container* matrix(std::int32_t rows, std::int32_t columns) {
    // The numbers are made as one flat array and then reshaped, so an element's value is also its
    // place: row 2, column 1 of a 3 x 4 matrix holds 2 * 4 + 1 = 9.
    std::vector<double> v;
    for (std::int32_t i = 0; i < rows * columns; ++i) v.push_back(i);
    Container* m = wrap(qdcCreateDouble1DArray(rows * columns, v.data()));
    const std::int32_t sizes[] = {rows, columns};
    // The number of dimensions is set first, because dimSizes gets a bare pointer with no length.
    m->numDims(2)->dimSizes(sizes);
    return m;
}

// A Real vector whose only dimension has the given mapping type and range. Dimensions are numbered
// from 1 in these calls, whereas the error lines checked below number them from 0.
Container* mapped(std::initializer_list<double> v, std::int16_t type, double lower, double upper) {
    Container* a = realArray(v);
    a->atDimPutMapping(1, type)->atDimPutRange(1, lower, upper);
    return a;
}

class SubArrays : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// Each element owns an equal share of the range, and a slice takes the shares of its elements.
// Five elements over 0 to 1 own 0.2 each, so elements 1 and 2 run from 0.2 to 0.6. On a log
// mapping the shares are equal in the logarithm: two elements over 1 to 100 own a decade each, so
// the last one runs from 10 to 100.
TEST_F(SubArrays, SlicesTakeTheShareOfTheMappingTheyCover) {
    struct Case {
        const char* what;
        std::int16_t type;
        double lower, upper;
        Subscript subscript;
        std::vector<double> values;
        double from, thru;
    };
    const Case cases[] = {
        {"linear slice", QDC_LINEAR, 0, 1, {R, 1, 2}, {11, 12}, 0.2, 0.6},
        {"linear whole", QDC_LINEAR, 0, 1, {ALL, 0, 0}, {10, 11, 12, 13, 14}, 0, 1},
        {"log from the start", QDC_LOG, 1, 100, {R, 0, 1}, {10, 11}, 1, 100},
        {"log last element", QDC_LOG, 1, 100, {R, 1, 1}, {11}, 10, 100},
    };
    for (const Case& c : cases) {
        // The log rows expect values from a vector of two elements, the linear rows from one of
        // five.
        Value a(c.type == QDC_LOG ? mapped({10, 11}, c.type, c.lower, c.upper)
                                  : mapped({10, 11, 12, 13, 14}, c.type, c.lower, c.upper));
        SubArraySpec spec = specOf({c.subscript});
        Value part(a->copySubArrayTo(&spec, nullptr));
        EXPECT_TRUE(part->isReal()) << c.what;
        EXPECT_EQ(reals(part.get()), c.values) << c.what;
        EXPECT_EQ(part->mappingAtDim(1), c.type) << c.what;
        // The limits are calculated from fractions and logarithms, so they are compared with a
        // tolerance, unlike the copied elements.
        EXPECT_NEAR(part->lowerLimitAtDim(1), c.from, 1e-12) << c.what;
        EXPECT_NEAR(part->upperLimitAtDim(1), c.thru, 1e-12) << c.what;
    }
}

// An index removes its dimension, while a range or ALL keeps it, so two indexes leave a scalar.
// Rows 1 to 2 and columns 2 to 3 of the matrix pick places 6, 7, 10 and 11, still in row-major
// order.
TEST_F(SubArrays, EachSingleIndexDropsADimension) {
    Value m(matrix(3, 4));
    struct Case {
        std::vector<Subscript> subscripts;
        std::int16_t numDims;
        std::vector<double> values;
    };
    const Case cases[] = {
        {{{I, 2, 2}, {ALL, 0, 0}}, 1, {8, 9, 10, 11}},
        {{{ALL, 0, 0}, {I, 1, 1}}, 1, {1, 5, 9}},
        {{{I, 2, 2}, {I, 1, 1}}, 0, {9}},
        {{{R, 1, 2}, {R, 2, 3}}, 2, {6, 7, 10, 11}},
    };
    for (const Case& c : cases) {
        SubArraySpec spec = specOf(c.subscripts);
        Value part(m->copySubArrayTo(&spec, nullptr));
        EXPECT_EQ(part->numDims(), c.numDims);
        EXPECT_EQ(part->curNumElements(), static_cast<std::int32_t>(c.values.size()));
        // Reading the raw doubles treats scalars, vectors and matrices alike; a scalar counts as
        // one element.
        std::vector<double> got(static_cast<const double*>(part->rawBits()),
                                static_cast<const double*>(part->rawBits()) + part->curNumElements());
        EXPECT_EQ(got, c.values);
    }
    // The spec is also an output: its last entries go in as 0 and come back as the final index of
    // each dimension, 2 for three rows and 3 for four columns. A spec is therefore changed by its
    // use.
    SubArraySpec all = specOf({{ALL, 0, 0}, {ALL, 0, 0}});
    Value whole(m->copySubArrayTo(&all, nullptr));
    EXPECT_EQ(all.last[0], 2);  // filled in for the caller
    EXPECT_EQ(all.last[1], 3);
}

// The array has five elements, so valid indexes are 0 to 4. An index outside them raises 431 and
// names the offending value, for a range whichever end is outside; a spec that is wrong in form
// raises 432. The expected lines must match exactly, down to the trailing space after the reversed
// range.
TEST_F(SubArrays, BadSubscriptsAreRefusedBeforeAnythingIsRead) {
    Value a(realArray({1, 2, 3, 4, 5}));
    struct Case {
        const char* what;
        std::vector<Subscript> subscripts;
        int code;
        std::string message;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"reversed range", {{R, 3, 1}}, 432, "", {"Slice array syntax A[a:b] requires a <= b "}},
        {"index past the end", {{I, 5, 5}}, 431, "Value 5 for an array index is out of range 0 4", {"For Dimension 0"}},
        {"negative index", {{I, -1, -1}}, 431, "Value -1 for", {"For Dimension 0"}},
        {"range starting below 0", {{R, -2, 1}}, 431, "Value -2 for", {"For Dimension 0"}},
        {"range ending past the end", {{R, 1, 9}}, 431, "Value 9 for", {"For Dimension 0"}},
        {"too many subscripts", {{I, 0, 0}, {I, 0, 0}}, 432, "", {"Requested sub-array specifies 2 dims, data has 1 dims"}},
        {"unknown subscript kind", {{7, 0, 0}}, 432, "", {"For Dimension 0"}},
    };
    for (const Case& c : cases) {
        SubArraySpec spec = specOf(c.subscripts);
        const Raised r = raised([&] { a->copySubArrayTo(&spec, nullptr); });
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_THAT(r.message, HasSubstr(c.message)) << c.what;
        EXPECT_EQ(errorInfoLines(), c.lines) << c.what;
        errClear();
    }
    SubArraySpec outside = specOf({{I, 0, 0}});
    // Only the first entry is filled in, so the count must be refused before the entries are
    // looked at.
    outside.numDims = 300;  // more subscripts than any array has dimensions
    EXPECT_EQ(raisedCode([&] { a->copySubArrayTo(&outside, nullptr); }), 432);
    // A scalar has no dimension to index, so even index 0 is refused.
    Value scalar(realScalar(1));
    SubArraySpec first = specOf({{I, 0, 0}});
    EXPECT_EQ(raisedCode([&] { scalar->copySubArrayTo(&first, nullptr); }), 432);
}

// Elements that hold pointers need a deep copy: a part that shared them would be left with freed
// texts once its source was gone.
TEST_F(SubArrays, TextsAndRecordsAreCopiedNotShared) {
    Value texts(textArray({"a", "b", "c"}));
    SubArraySpec tail = specOf({{R, 1, 2}});
    Value part(texts->copySubArrayTo(&tail, nullptr));
    EXPECT_EQ(textsOf(part.get()), (std::vector<std::string>{"b", "c"}));
    // Element 0 of the part is element 1 of the source, so the same text must sit at two
    // addresses.
    EXPECT_NE(static_cast<const char* const*>(part->rawBits())[0], static_cast<const char* const*>(texts->rawBits())[1]);

    Value n(longArray({1, 2, 3}));
    Value names(textArray({"x", "y", "z"}));
    Container* values[] = {n.get(), names.get()};
    const char* fields[] = {"n", "name"};
    // Two columns of three values make an array of three records, one value of each column to a
    // record.
    Value rows(Record::buildRecordArray(2, values, fields));
    SubArraySpec second = specOf({{I, 1, 1}});
    Value one(rows->copySubArrayTo(&second, nullptr));
    // Stops the test here if the part is no record, as the casts to Record below would then be
    // invalid.
    ASSERT_TRUE(one->isRecord());
    EXPECT_TRUE(one->isScalar());
    // Field names are matched without regard to case.
    Value name(static_cast<Record*>(one.get())->getFieldNamed("NAME"));
    EXPECT_STREQ(name->str(), "y");
    SubArraySpec head = specOf({{R, 0, 1}});
    Value two(rows->copySubArrayTo(&head, nullptr));
    ASSERT_TRUE(two->isRecord());
    EXPECT_EQ(two->curNumElements(), 2);
    Value twoNames(static_cast<Record*>(two.get())->getFieldNamed("name"));
    EXPECT_EQ(textsOf(twoNames.get()), (std::vector<std::string>{"x", "y"}));
    rows.reset();  // the parts keep texts of their own
    Value again(static_cast<Record*>(one.get())->getFieldNamed("name"));
    EXPECT_STREQ(again->str(), "y");
}

// Each element is a tuple of three doubles, so index 2 must skip two whole tuples, six doubles,
// and copy 6, 7 and 8. The part must still know that it has three fields.
TEST_F(SubArrays, PartsOfCoordinatesKeepTheirFieldCount) {
    const double tuples[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    Value coords(wrap(qdcCreate3DCoord1DArray(3, tuples)));
    SubArraySpec last = specOf({{I, 2, 2}});
    Value one(coords->copySubArrayTo(&last, nullptr));
    EXPECT_TRUE(one->isCoord());
    EXPECT_TRUE(one->isScalar());
    EXPECT_EQ(one->numExplicitFields(), 3);
    EXPECT_THAT(std::vector<double>(one->coordValue(), one->coordValue() + 3), ElementsAre(6, 7, 8));
}

// Passing a destination makes the call return that same object, which is why the results here are
// compared and not put in a new holder. The destination takes the shape of the part, so the scalar
// becomes a vector of two. An Int32 destination is refused with 416, not converted, and keeps its
// value.
TEST_F(SubArrays, AGivenDestinationIsReshapedOrRefusedWhenItsElementsDiffer) {
    Value a(realArray({1, 2, 3}));
    Value into(realScalar(0));
    SubArraySpec tail = specOf({{R, 1, 2}});
    EXPECT_EQ(a->copySubArrayTo(&tail, into.get()), into.get());
    EXPECT_THAT(reals(into.get()), ElementsAre(2, 3));

    Value ints(longScalar(0));
    const Raised r = raised([&] { a->copySubArrayTo(&tail, ints.get()); });
    EXPECT_EQ(r.code, 416);
    EXPECT_EQ(ints->longValue(), 0);

    SubArraySpec first = specOf({{I, 0, 0}});
    // Source and destination are one object, so the element has to be read before the reshaping
    // discards it.
    EXPECT_EQ(a->copySubArrayTo(&first, a.get()), a.get());  // its own part replaces it
    EXPECT_TRUE(a->isScalar());
    EXPECT_EQ(a->realValue(), 1);
}

// The four rows fail on the length of a dimension, on the number of dimensions, and twice on the
// element type. Shape faults raise 432 and type faults 416; nothing is converted here, unlike on
// the record paths below.
TEST_F(SubArrays, AssignmentsCheckShapeAndTypeBeforeChangingAnything) {
    Value a(realArray({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    struct Case {
        const char* what;
        Subscript subscript;
        // A function, not a value, so that each row makes its source only when it runs and the
        // loop can release it.
        Container* (*source)();
        int code;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one value short", {R, 0, 3}, [] { return realArray({1, 2, 3}); }, 432,
         {"Left-hand side of '=' sub-array, dimension '0',  specifies 4 values to change.",
          "Result of right-hand side of '=', dimension 0, contains 3 values"}},
        {"scalar for a range", {R, 0, 1}, [] { return realScalar(1); }, 432,
         {"Left-hand side of '=' sub-array specifies 1 dims to change.", "Result of right-hand side of '=' supplies 0 dims"}},
        {"Int32 elements", {R, 0, 1}, [] { return longArray({1, 2}); }, 416,
         {"Left and Right-hand sides of assignment have incompatible types"}},
        {"Text elements", {I, 4, 4}, [] { return textScalar("7"); }, 416,
         {"Left and Right-hand sides of assignment have incompatible types"}},
    };
    for (const Case& c : cases) {
        Value source(c.source());
        SubArraySpec spec = specOf({c.subscript});
        const Raised r = raised([&] { a->copyIntoSubArrayFrom(&spec, source.get()); });
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(errorInfoLines(), c.lines) << c.what;
        errClear();
    }
    // Checked once after all the refused assignments: a single element written by one of them
    // would show.
    EXPECT_THAT(reals(a.get()), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));

    // The 2 x 2 block lands on rows 1 to 2 and columns 2 to 3, which are the flat places 6, 7, 10
    // and 11; the elements between them must stay as they were.
    Value m(matrix(3, 4));
    Value block(realArray({-1, -2, -3, -4}));
    const std::int32_t sizes[] = {2, 2};
    block->numDims(2)->dimSizes(sizes);
    SubArraySpec corner = specOf({{R, 1, 2}, {R, 2, 3}});
    m->copyIntoSubArrayFrom(&corner, block.get());
    EXPECT_THAT(reals(m.get()), ElementsAre(0, 1, 2, 3, 4, 5, -1, -2, 8, 9, -3, -4));

    // Both sides are coordinates, but of two and three fields, so the general type line is
    // followed by a second one that gives the reason.
    Value pairs(wrap(qdcCreate2DCoord1DArray(2, std::array<double, 4>{0, 0, 1, 1}.data())));
    Value triple(wrap(qdcCreate3DCoordScalar(1, 2, 3)));
    SubArraySpec first = specOf({{I, 0, 0}});
    const Raised coord = raised([&] { pairs->copyIntoSubArrayFrom(&first, triple.get()); });
    EXPECT_EQ(coord.code, 416);
    EXPECT_THAT(errorInfoLines(), ElementsAre("Left and Right-hand sides of assignment have incompatible types",
                                         "Number of Coordinate Dimensions do not match"));
}

TEST_F(SubArrays, TextAssignmentsGiveEachElementItsOwnText) {
    Value texts(textArray({"a", "b", "c"}));
    Value source(textArray({"x", "y"}));
    SubArraySpec head = specOf({{R, 0, 1}});
    texts->copyIntoSubArrayFrom(&head, source.get());
    // The source is released before the check, so the array passes only if its texts do not depend
    // on it.
    source.reset();
    EXPECT_EQ(textsOf(texts.get()), (std::vector<std::string>{"x", "y", "c"}));
}

// A scalar record: n Int32, v a Real array of 3, name Text, e Enum.
Record* recordFixture() {
    // These parts are released when the function returns, so the record must stand without them.
    // The caller owns the record. The zeros in v are what the tests of refused paths look for
    // afterwards.
    Value n(longScalar(1));
    Value v(realArray({0, 0, 0}));
    Value name(textScalar("old"));
    Owned<Enum> e(Enum::new_());
    e->addEnumStr("low")->addEnumStr("high");
    Container* values[] = {n.get(), v.get(), name.get(), e.get()};
    const char* fields[] = {"n", "v", "name", "e"};
    return Record::buildRecordScalar(4, values, fields);
}

// A path step that selects a record's field. The step keeps the pointer and not a copy, so the
// name must outlive it, as the string literals used here do. The cast is needed because fieldName
// is not const.
AccessPathElement field(const char* name) {
    AccessPathElement step{};
    step.kind = PATH_FIELD;
    step.fieldName = const_cast<char*>(name);
    return step;
}

// A path step that selects part of the array reached so far.
AccessPathElement subscripts(std::vector<Subscript> s) {
    AccessPathElement step{};
    step.kind = PATH_SUBSCRIPTS;
    step.spec = specOf(std::move(s));
    return step;
}

// Along a path the source is converted to the type of the target: the Int32 5 is stored in the
// Real field v as 5.0. The last argument reports which value was really stored from, either an
// alternate of the source or the source itself when the types already agree.
TEST_F(SubArrays, RecordPathsAssignConvertedValues) {
    Owned<Record> rec(recordFixture());
    Value five(longScalar(5));
    AccessPathElement toElement[] = {field("V"), subscripts({{I, 1, 1}})};
    Container* converted = nullptr;
    rec->copyIntoSubArrayRecordNumSubsFromSourceAlt(toElement, 2, five.get(), &converted);
    ASSERT_NE(converted, nullptr);
    EXPECT_TRUE(converted->isReal());  // the source's alternate: the source frees it
    Value v(rec->getFieldNamed("v"));
    EXPECT_THAT(reals(v.get()), ElementsAre(0, 5, 0));

    Value text(textScalar("new"));
    AccessPathElement toName[] = {field("name")};
    rec->copyIntoSubArrayRecordNumSubsFromSourceAlt(toName, 1, text.get(), &converted);
    EXPECT_EQ(converted, text.get());
    // The field must hold a text of its own, because the source is gone before it is read back.
    text.reset();
    Value name(rec->getFieldNamed("name"));
    EXPECT_STREQ(name->str(), "new");

    // Rec[*].n = [...] over an array of records.
    Value n(longArray({1, 2, 3}));
    Container* values[] = {n.get()};
    const char* fields[] = {"n"};
    Value rows(Record::buildRecordArray(1, values, fields));
    Value numbers(longArray({7, 8, 9}));
    // ALL on the records followed by a field selects n in each record, so the three numbers are
    // dealt out one to a record.
    AccessPathElement everyN[] = {subscripts({{ALL, 0, 0}}), field("n")};
    rows->copyIntoSubArrayRecordNumSubsFromSourceAlt(everyN, 2, numbers.get(), &converted);
    Value got(static_cast<Record*>(rows.get())->getFieldNamed("n"));
    EXPECT_THAT(longs(got.get()), ElementsAre(7, 8, 9));
}

// Each row breaks one rule of paths: an array field assigned without subscripts, a missing field,
// an unsupported kind of step, a value that cannot be converted, a wrong size, or a wrong
// subscript. A size that does not match raises 416 here, while the same fault in a direct
// assignment raises 432.
TEST_F(SubArrays, RecordPathsThatCannotBeAssignedAreRefused) {
    struct Case {
        const char* what;
        std::vector<AccessPathElement> path;
        // The function type is exact, so the row that returns a Record must cast it to Container.
        Container* (*source)();
        int code;
        std::string message;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> advice = {"Please use explicit 'Rec.a[*]' or 'Rec[*].a' array syntax.",
                                             "For example, if 'Rec' had a field 'a' which is a 1-Dimensional array,",
                                             "explicitly specify 'Rec.a[*] = ...' instead of 'Rec.a = ...'"};
    AccessPathElement call{};
    call.kind = 2;
    const std::vector<Case> cases = {
        {"whole array field", {field("v")}, [] { return realArray({1, 2, 3}); }, 313,
         "'Rec.a = ...' is not supported for left-hand-side of assignment where 'Rec' or 'a' is an array", advice},
        {"unknown field", {field("w")}, [] { return realScalar(1); }, 405, "Record field was not found w", {}},
        {"call step", {call}, [] { return realScalar(1); }, 313,
         "'obj(params) = xx' or 'obj.y(p) = xx' is not supported for 'obj' being other than an Automation Object", {}},
        {"unconvertible value", {field("n")}, [] { return static_cast<Container*>(recordFixture()); }, 464,
         "Unable to convert Record to Int32", {"Left and Right-hand sides of assignment have incompatible types"}},
        {"slice of the wrong size", {field("v"), subscripts({{R, 0, 1}})}, [] { return realArray({1, 2, 3}); }, 416, "",
         {"Left-hand side of '=' sub-array, dimension '0',  specifies 2 values to change.",
          "Result of right-hand side of '=', dimension 0, contains 3 values"}},
        {"subscripts on a scalar field", {field("n"), subscripts({{I, 0, 0}})}, [] { return longScalar(1); }, 416, "",
         {"Requested sub-array specifies 1 dims, target data has 0 dims"}},
        {"index out of range", {field("v"), subscripts({{I, 3, 3}})}, [] { return realScalar(1); }, 431,
         "Value 3 for an array index is out of range 0 2", {"For Dimension 0"}},
    };
    for (const Case& c : cases) {
        // A fresh record for each row keeps a change made by one from being blamed on another.
        Owned<Record> rec(recordFixture());
        Value source(c.source());
        // The call wants a path it may write to, and the table is const, so it gets a copy.
        std::vector<AccessPathElement> path = c.path;
        Container* converted = nullptr;
        const Raised r = raised([&] {
            rec->copyIntoSubArrayRecordNumSubsFromSourceAlt(path.data(), static_cast<int>(path.size()), source.get(),
                                                            &converted);
        });
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_THAT(r.message, HasSubstr(c.message)) << c.what;
        EXPECT_EQ(errorInfoLines(), c.lines) << c.what;
        errClear();
        // After each refusal v must still be all zeros, which also shows that the slice of the
        // wrong size was not partly filled.
        Value v(rec->getFieldNamed("v"));
        EXPECT_THAT(reals(v.get()), ElementsAre(0, 0, 0)) << c.what;
    }
}

// The limit applies to the whole path, not to a single step: one dimension from the array of
// records and QDC_MAX_DIMS from the field add up to more than ten, and the request raises 433.
TEST_F(SubArrays, ARecordPathSelectsAtMostTenDimensions) {
    Value deep(realArray({0}));
    // With all sizes 1 the array has many dimensions but one element, which matches the single
    // value it was made from.
    std::vector<std::int32_t> ones(QDC_MAX_DIMS, 1);
    deep->numDims(QDC_MAX_DIMS)->dimSizes(ones.data());
    Container* values[] = {deep.get()};
    const char* fields[] = {"a"};
    Value rows(Record::buildRecordScalar(1, values, fields));
    // The scalar record becomes an array of one; with one dimension set, only the first of the
    // sizes applies.
    rows->numDims(1)->dimSizes(ones.data());
    std::vector<Subscript> everything(QDC_MAX_DIMS, Subscript{ALL, 0, 0});
    AccessPathElement path[] = {subscripts({{ALL, 0, 0}}), field("a"), subscripts(everything)};
    Value source(realScalar(1));
    Container* converted = nullptr;
    const Raised r = raised([&] { rows->copyIntoSubArrayRecordNumSubsFromSourceAlt(path, 3, source.get(), &converted); });
    EXPECT_EQ(r.code, 433);
    EXPECT_THAT(r.message, HasSubstr("(maximum = 10)"));
    EXPECT_THAT(errorInfoLines(),
                ElementsAre("Right-hand side would have to be too many dimensions as well to match left-hand-side"));
}

// The source is built outside the checked body, so only the copying is put to the test. It has
// texts, a mapping and a range, so that the copy has more than plain numbers to take along.
TEST_F(SubArrays, ANewPartLeavesNothingBehindWhenMemoryRunsOut) {
    Value texts(textArray({"a", "b", "c", "d"}));
    texts->atDimPutMapping(1, QDC_LINEAR)->atDimPutRange(1, 0, 4);
    SubArraySpec middle = specOf({{R, 1, 2}});
    expectEachAllocationFailureRaises([&] {
        Value part(texts->copySubArrayTo(&middle, nullptr));
        EXPECT_EQ(textsOf(part.get()), (std::vector<std::string>{"b", "c"}));
    });
}

// The two enums have the same number of texts and share the first, differing only in "high"
// against "medium". The texts themselves must therefore be compared, and the second line names
// this as the reason.
TEST_F(SubArrays, AnEnumFieldTakesOnlyAnEnumOfTheSameTexts) {
    Owned<Record> rec(recordFixture());
    Owned<Enum> other(Enum::new_());
    other->addEnumStr("low")->addEnumStr("medium");
    AccessPathElement toE[] = {field("e")};
    Container* converted = nullptr;
    const Raised r = raised([&] { rec->copyIntoSubArrayRecordNumSubsFromSourceAlt(toE, 1, other.get(), &converted); });
    EXPECT_EQ(r.code, 416);
    EXPECT_THAT(errorInfoLines(), ElementsAre("Left and Right-hand sides of assignment have incompatible types",
                                         "Enum possible string values do not match"));
}

}  // namespace
}  // namespace qel
