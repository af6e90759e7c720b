/*
 * Checks how container values become plain qeldata records and come back, how malformed records
 * are refused, and how built-in functions run on records. A typical test packs a value with
 * packDTQeldataCopyRawbits, looks at the record's fields, rebuilds a value with unpackDTQeldata
 * and compares the two. Ownership is the recurring concern: a record packed with flag 1 has data
 * of its own and goes back whole through freeDTQeldata, while one packed with flag 0 borrows the
 * value's data and is taken apart by hand.
 */
#include "values/qeldata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "runtime/errors.h"
#include "runtime/qdcconform.h"
#include "runtime/qdccreate.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "values/enum.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Deleter that returns a record through the container's own release function, so a record with
// copied data is given back even when an ASSERT leaves the test early.
struct RecordFree {
    void operator()(qeldata* r) const { Container::freeDTQeldata(r); }
};
using OwnedRecord = std::unique_ptr<qeldata, RecordFree>;

// 2 x 3: 1 2 3 / 4 5 6.
Container* twoByThree() {
    // The six numbers start as a flat vector and are then reshaped; 2 x 3 keeps the element count
    // at six. The pointer given to dimSizes carries no count, so the number of dimensions is set
    // first.
    Container* v = realArray({1, 2, 3, 4, 5, 6});
    const std::int32_t sizes[2] = {2, 3};
    v->numDims(2);
    v->dimSizes(sizes);
    return v;
}

class QeldataTest : public ::testing::Test {
protected:
    // The error state outlives a single test, so it is cleared here to keep one test's error from
    // showing up in the next.
    void TearDown() override { errClear(); }
};

TEST_F(QeldataTest, TypeCodesBothWays) {
    const struct {
        std::int16_t external, evaltype;
    } pairs[] = {{1, EVAL_INT32},   {2, EVAL_REAL},     {3, EVAL_COORD}, {4, EVAL_COMPLEX}, {5, EVAL_PCOMPLEX},
                 {6, EVAL_WAVEFORM}, {7, EVAL_SPECTRUM}, {8, EVAL_ENUM},  {9, EVAL_TEXT}};
    // Looking up both directions for the same pair proves that the two conversions undo each other
    // for these nine types.
    for (const auto& p : pairs) {
        EXPECT_EQ(Container::externalTypeToInternalType(p.external), p.evaltype);
        EXPECT_EQ(Container::internalTypeToExternalType(p.evaltype), p.external);
    }
    // Zero is the answer for "no counterpart". The codes tried lie just below and just above the
    // range 1 to 9, plus a negative one.
    for (std::int16_t none : {0, 10, -1}) EXPECT_EQ(Container::externalTypeToInternalType(none), 0);
    for (std::int16_t none : {EVAL_INT16, EVAL_RECORD, EVAL_OBJECT, EVAL_LIBRARY, EVAL_ANY})
        EXPECT_EQ(Container::internalTypeToExternalType(none), 0);
}

TEST_F(QeldataTest, ARealMatrixRoundTripsByCopy) {
    Value v(twoByThree());
    OwnedRecord r(v->packDTQeldataCopyRawbits(v.get(), 1));
    EXPECT_EQ(r->type, QELDATA_REAL);
    ASSERT_EQ(r->numDims, 2);
    EXPECT_THAT(std::vector<std::int32_t>(r->dimSizes, r->dimSizes + 2), ElementsAre(2, 3));
    EXPECT_EQ(r->mapped, 0);
    EXPECT_EQ(r->mappings, nullptr);
    // Different addresses show that the data was copied, which the overwriting further down
    // depends on.
    ASSERT_NE(r->value, v->rawBits());
    const auto* d = static_cast<const double*>(r->value);
    EXPECT_THAT(std::vector<double>(d, d + 6), ElementsAre(1, 2, 3, 4, 5, 6));

    // The record is its own: changing the value leaves it as it was.
    *static_cast<double*>(v->writableBits()) = 99;
    // Unpacking happens after the value was changed, so a first element of 1 rather than 99 proves
    // that the rebuilt value takes its data from the record.
    Value back(Container::unpackDTQeldata(r.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isReal());
    EXPECT_EQ(back->numDims(), 2);
    // Dimensions are counted from 1 here, whereas the record's dimSizes table is indexed from 0.
    EXPECT_EQ(back->dimSizeAt(1), 2);
    EXPECT_EQ(back->dimSizeAt(2), 3);
    EXPECT_THAT(reals(back.get()), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(d[0], 1);
}

TEST_F(QeldataTest, PackingWithoutCopyingSharesTheData) {
    Value v(twoByThree());
    // A plain pointer instead of an OwnedRecord, because the release has to leave out the data
    // that v still owns.
    qeldata* r = v->packDTQeldataCopyRawbits(v.get(), 0);
    EXPECT_EQ(r->value, v->rawBits());
    // Only the record's own tables go back; the data stays the value's.
    sc_free(r->dimSizes);
    // The record goes last, since its dimSizes pointer has to be read before the record is freed.
    sc_free(r);
}

TEST_F(QeldataTest, MappingsRoundTrip) {
    Value v(realArray({1, 10, 100, 1000}));
    // Both limits are positive, as a logarithmic scale requires.
    v->atDimPutRange(1, 1, 1000);
    v->atDimPutMapping(1, QDC_LOG);
    OwnedRecord r(v->packDTQeldataCopyRawbits(v.get(), 1));
    ASSERT_EQ(r->mapped, 1);
    // Dimension 1 of the container is entry 0 of the record's mappings.
    EXPECT_EQ(r->mappings[0].from, 1);
    EXPECT_EQ(r->mappings[0].to, 1000);
    EXPECT_EQ(r->mappings[0].type, QDC_LOG);
    Value back(Container::unpackDTQeldata(r.get()));
    EXPECT_TRUE(back->isMapped());
    EXPECT_EQ(back->mappingAtDim(1), QDC_LOG);
    EXPECT_EQ(back->lowerLimitAtDim(1), 1);
    EXPECT_EQ(back->upperLimitAtDim(1), 1000);
}

TEST_F(QeldataTest, ScalarsAndValuesWithoutAType) {
    Value n(longScalar(-7));
    OwnedRecord r(n->packDTQeldataCopyRawbits(n.get(), 1));
    EXPECT_EQ(r->type, QELDATA_INT32);
    // A scalar has no dimensions and therefore no sizes table; the value pointer leads to a single
    // element.
    EXPECT_EQ(r->numDims, 0);
    EXPECT_EQ(r->dimSizes, nullptr);
    EXPECT_EQ(*static_cast<std::int32_t*>(r->value), -7);
    Value back(Container::unpackDTQeldata(r.get()));
    EXPECT_EQ(back->longValue(), -7);

    // A 16-bit integer has no external code, so packing it gives type 0. Unpacking such a record
    // answers null instead of raising an error, and a null record is treated the same way.
    Value small(wrap(qdcCreateShortScalar(3)));
    OwnedRecord untyped(small->packDTQeldataCopyRawbits(small.get(), 1));
    EXPECT_EQ(untyped->type, 0);
    EXPECT_EQ(Container::unpackDTQeldata(untyped.get()), nullptr);
    EXPECT_EQ(Container::unpackDTQeldata(nullptr), nullptr);
    Container::freeDTQeldata(nullptr);
}

TEST_F(QeldataTest, TextsAreCopiedBothWays) {
    Value t(textScalar("volts"));
    // The raw bits of a text container hold pointers to texts, so the characters are one step
    // further away. The record of a scalar text points straight at the characters instead.
    char* own = *static_cast<char* const*>(t->rawBits());
    {
        OwnedRecord r(t->packDTQeldataCopyRawbits(t.get(), 1));
        EXPECT_EQ(r->type, QELDATA_TEXT);
        ASSERT_NE(r->value, own);
        EXPECT_STREQ(static_cast<const char*>(r->value), "volts");
        Value back(Container::unpackDTQeldata(r.get()));
        EXPECT_TRUE(back->isCString());
        EXPECT_STREQ(back->str(), "volts");
        // The rebuilt value must have a text of its own, because it and the record are released
        // separately at the end of this block.
        EXPECT_NE(*static_cast<char* const*>(back->rawBits()), r->value);
    }
    // The record and the rebuilt value are gone by now, and the original text has to outlive both.
    EXPECT_STREQ(own, "volts");
    qeldata* shared = t->packDTQeldataCopyRawbits(t.get(), 0);
    EXPECT_EQ(shared->value, own);
    // Freeing the record alone is enough: its text belongs to t, and a scalar has no sizes table.
    sc_free(shared);

    Value a(textArray({"a", nullptr, "ccc"}));
    OwnedRecord r(a->packDTQeldataCopyRawbits(a.get(), 1));
    // For an array the record's value is a table of text pointers, one per element, unlike the
    // scalar case above.
    auto* texts = static_cast<char**>(r->value);
    EXPECT_STREQ(texts[2], "ccc");
    EXPECT_NE(texts[2], elementsOf<char*>(a.get())[2]);
    Value back(Container::unpackDTQeldata(r.get()));
    // The null element survives both copies and shows up as "<nil>" in textsOf.
    EXPECT_THAT(textsOf(back.get()), ElementsAre("a", "<nil>", "ccc"));
    // The value keeps copies: the record's texts are still its own to free.
    EXPECT_NE(elementsOf<char*>(back.get())[0], texts[0]);
}

TEST_F(QeldataTest, EnumsPassTheirTextsAndKeepTheirChoice) {
    Owned<Enum> e(Enum::new_());
    e->addEnumStrValue("low", 10)->addEnumStrValue("high", 20)->strValue("high");
    OwnedRecord r(e->packDTQeldataCopyRawbits(e.get(), 1));
    EXPECT_EQ(r->type, QELDATA_ENUM);
    ASSERT_EQ(r->numEnumStrings, 2);
    EXPECT_STREQ(r->enumStrings[1], "high");
    EXPECT_NE(r->enumStrings[1], e->enumStrAt(1));
    Owned<Container> back(Container::unpackDTQeldata(r.get()));
    ASSERT_TRUE(back->isEnum());
    auto* b = static_cast<Enum*>(back.get());
    ASSERT_EQ(b->numEnumPairs(), 2);
    EXPECT_STREQ(b->enumStrAt(0), "low");
    // The ordinals 10 and 20 do not make the trip: the rebuilt enum numbers its texts by position,
    // giving 0 and 1.
    EXPECT_EQ(b->enumOrdinalAt(0), 0);
    EXPECT_EQ(b->enumOrdinalAt(1), 1);
    // The choice is kept as well: "high" is the second text, so its offset is 1.
    EXPECT_EQ(b->offsetOfEnum(), 1);
    EXPECT_STREQ(b->str(), "high");
    EXPECT_NE(b->enumStrAt(0), r->enumStrings[0]);
}

TEST_F(QeldataTest, RecordsFromUserCodeAreCheckedBeforeUse) {
    std::int32_t sizes[2] = {2, 3};
    double six[6] = {};
    // Each row breaks one rule and names the message it must produce. The scalar row has neither
    // sizes nor a value, yet must complain about the value, since zero dimensions need no sizes.
    const struct {
        std::int16_t numDims;
        std::int32_t* dimSizes;
        void* value;
        std::int8_t mapped;
        const char* message;
    } cases[] = {
        {11, sizes, six, 0, "bad number of dimensions 11"}, {-1, sizes, six, 0, "bad number of dimensions -1"},
        {2, nullptr, six, 0, "no dimension sizes"},        {0, nullptr, nullptr, 0, "no value"},
        {2, sizes, nullptr, 0, "no value"},                {2, sizes, six, 1, "no mappings"},
    };
    for (const auto& c : cases) {
        // Value-initialising leaves mappings null, which is what the row with mapped set to 1
        // relies on.
        qeldata r{};
        r.type = QELDATA_REAL;
        r.numDims = c.numDims;
        r.dimSizes = c.dimSizes;
        r.value = c.value;
        r.mapped = c.mapped;
        const Raised got = raised([&] { Container::unpackDTQeldata(&r); });
        EXPECT_EQ(got.code, 999) << c.message;
        EXPECT_THAT(got.message, HasSubstr(c.message));
    }
    // 65536 * 65536 is 2 to the power 32, which wraps to 0 in 32 bits and would then pass for an
    // empty array. The product must be refused, just like a negative size.
    std::int32_t huge[2] = {65536, 65536};
    std::int32_t negative[1] = {-3};
    for (std::int32_t* bad : {huge, negative}) {
        qeldata r{};
        r.type = QELDATA_REAL;
        // The two arrays differ in length, so the number of dimensions follows from which one is
        // being tried.
        r.numDims = bad == huge ? 2 : 1;
        r.dimSizes = bad;
        r.value = six;
        EXPECT_THAT(raised([&] { Container::unpackDTQeldata(&r); }).message, HasSubstr("bad dimension sizes"));
    }
    QeldataMapping lines[1] = {{0, 1, 7, {}}};
    std::int32_t three[1] = {3};
    qeldata badMapping{};
    badMapping.type = QELDATA_REAL;
    badMapping.numDims = 1;
    badMapping.dimSizes = three;
    badMapping.value = six;
    badMapping.mapped = 1;
    badMapping.mappings = lines;
    EXPECT_THAT(raised([&] { Container::unpackDTQeldata(&badMapping); }).message, HasSubstr("bad mapping type 7"));
    // An empty array needs no data.
    std::int32_t none[1] = {0};
    qeldata empty{};
    empty.type = QELDATA_REAL;
    empty.numDims = 1;
    empty.dimSizes = none;
    Value v(Container::unpackDTQeldata(&empty));
    // The null value pointer is accepted because a size of 0 leaves nothing to read, in contrast
    // to the "no value" rows above.
    EXPECT_EQ(v->curNumElements(), 0);
}

TEST_F(QeldataTest, RunningOutOfMemoryLeavesNothingBehind) {
    Value v(twoByThree());
    // The mapping gives the record one more table beside the sizes and the data, and so one more
    // allocation that can fail halfway through.
    v->atDimPutRange(2, 0, 1);
    v->atDimPutMapping(2, QDC_LINEAR);
    expectEachAllocationFailureRaises([&] {
        // Both results sit in owners local to the body, so a record that was packed successfully
        // is still released when the unpacking after it raises.
        OwnedRecord r(v->packDTQeldataCopyRawbits(v.get(), 1));
        Value back(Container::unpackDTQeldata(r.get()));
    });
}

TEST_F(QeldataTest, BuiltInFunctionsApplyToARecord) {
    Value v(realArray({-1.5, 2, -3}));
    OwnedRecord arg(v->packDTQeldataCopyRawbits(v.get(), 1));
    qeldata* args[1] = {arg.get()};
    // The argument records are only borrowed through args, while the answer is a separate record
    // that the caller must release. The sum is -1.5 + 2 - 3 = -2.5, and the mixed-case name shows
    // that case does not matter.
    OwnedRecord sum(applyFunctionToQeldata(args, 1, "Sum"));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->type, QELDATA_REAL);
    EXPECT_EQ(sum->numDims, 0);
    EXPECT_EQ(*static_cast<const double*>(sum->value), -2.5);
    OwnedRecord size(applyFunctionToQeldata(args, 1, "TOTSIZE"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->type, QELDATA_INT32);
    EXPECT_EQ(*static_cast<const std::int32_t*>(size->value), 3);
    // The caller's record keeps its data after the calls.
    EXPECT_EQ(static_cast<const double*>(arg->value)[0], -1.5);
    // An unknown name and an empty argument list both answer null, so callers have to test the
    // result before using it.
    EXPECT_EQ(applyFunctionToQeldata(args, 1, "noSuchFunction"), nullptr);
    EXPECT_EQ(applyFunctionToQeldata(args, 0, "sum"), nullptr);
    ASSERT_NE(funcRowNamed("aBs"), nullptr);
    EXPECT_EQ(funcRowNamed("aBs"), funcRowNamed("ABS"));
    EXPECT_EQ(funcRowNamed("aBs")->funcCode, FuncCode::ABS);
}

}  // namespace
}  // namespace qel
