/*
 * Checks how a value object relates to the handle it wraps: who owns it, when a copy or a write
 * must leave other holders alone, and which error code a refused call raises. The tests build
 * values with helpers such as realScalar and longArray, keep them in Value, change them through
 * Container methods and read the elements back with reals or longs. Calls expected to fail run
 * inside raised, which hands back the code and message so that the test can go on and inspect the
 * state left behind. Shape changes follow one order throughout: numDims first, then the element
 * counts for that number of dimensions.
 */
#include "values/container.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/qdcconform.h"
#include "runtime/qdccreate.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ContainerTest : public ::testing::Test {
protected:
    // A raised error leaves its record in the global errorState, which would otherwise still be
    // there when the next test runs.
    void TearDown() override { errClear(); }
};

// The table is walked both ways, from evaluation type to class and back through evaltypeOfClass,
// so the two mappings must stay in step. EVAL_ANY and EVAL_QDC give null instead of an error,
// which means a caller has to test the result.
TEST_F(ContainerTest, OfTypeMakesTheClassOfTheEvaluationType) {
    EXPECT_EQ(Container::ofType(EVAL_ANY), nullptr);
    EXPECT_EQ(Container::ofType(EVAL_QDC), nullptr);
    const struct {
        std::int16_t evaltype;
        ClassRecord* cls;
        std::int32_t kind;
    } cases[] = {{EVAL_REAL, Real::classRecord(), QEL_DOUBLE},
                 {EVAL_INT32, LongInt::classRecord(), QEL_LONG},
                 {EVAL_INT16, Int::classRecord(), QEL_SHORT}};
    for (const auto& c : cases) {
        Value v(Container::ofType(c.evaltype));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->class_(), c.cls);
        EXPECT_EQ(v->vsp()->kind, c.kind);
        EXPECT_TRUE(v->isScalar());
        EXPECT_EQ(v->evaltype(), c.evaltype);
        EXPECT_EQ(Container::evaltypeOfClass(c.cls), c.evaltype);
    }
    Value byName(Container::ofTypeStr("LongInt"));
    EXPECT_EQ(byName->class_(), LongInt::classRecord());
}

TEST_F(ContainerTest, WrapperOwnsTheVeryHandle) {
    QDC* handle = qdcCreateLong1DArray(3, nullptr);
    Value v(Container::makeContainerWrapperFor(handle));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->class_(), LongInt::classRecord());
    EXPECT_EQ(v->qdp(), handle);
    // Still one reference after wrapping: the wrapper takes over the creator's reference and adds
    // none, so the test must not free the handle itself.
    EXPECT_EQ(handle->refCount, 1);
    EXPECT_EQ(Container::makeContainerWrapperFor(nullptr), nullptr);
    EXPECT_EQ(Container::ClassFor(handle->vs), LongInt::classRecord());
}

TEST_F(ContainerTest, WrapperRefusesKindsWithoutAClass) {
    QDC* nil = qdcCreateNil();
    EXPECT_EQ(Container::makeContainerWrapperFor(nil), nullptr);
    // A refused wrap leaves ownership with the caller, hence the explicit free here, unlike in the
    // test above.
    qdcFree(nil);
}

TEST_F(ContainerTest, CopyDuplicatesHandleAndNameButNoAlternates) {
    Value a(realArray({1, 2, 3}));
    a->name("volts");
    Value b(static_cast<Container*>(a->copy()));
    EXPECT_NE(b->qdp(), a->qdp());
    // Compares the pointers, not the text: each value needs its own name storage, since either may
    // be renamed or freed first.
    EXPECT_NE(b->name(), a->name());
    EXPECT_STREQ(b->name(), "volts");
    EXPECT_THAT(reals(b.get()), ElementsAre(1, 2, 3));
    // Writing to the original after the copy shows that the elements are not shared; the copy must
    // still read 1.
    static_cast<double*>(a->writableBits())[0] = 9;
    EXPECT_EQ(reals(b.get())[0], 1);
    EXPECT_FALSE(b->isAlternate());
    EXPECT_EQ(b->alternates(), nullptr);
}

TEST_F(ContainerTest, CopyThatRunsOutOfMemoryLeavesNothingAndTheOriginalWhole) {
    Value a(realArray({1, 2, 3}));
    a->name("volts");
    ASSERT_NE(a->as(LongInt::classRecord()), nullptr);  // an alternate the copy must not share
    // The inner Value frees the copy in a run where copying succeeds, so the check itself leaks
    // nothing.
    const long failures = expectEachAllocationFailureRaises([&] { Value(static_cast<Container*>(a->copy())); });
    // A count of zero would mean that the copy allocated nothing and the test had proved nothing.
    EXPECT_GT(failures, 0);
    EXPECT_STREQ(a->name(), "volts");
    EXPECT_THAT(reals(a.get()), ElementsAre(1, 2, 3));
    ASSERT_NE(a->alternates(), nullptr);
    EXPECT_EQ(a->alternates()->size(), 1);
}

// Only the data moves over: the receiver turns from a two-element vector into a scalar but is
// still called "a". Copying a value onto itself simply answers the receiver.
TEST_F(ContainerTest, CopyFromReplacesTheHandleKeepingTheName) {
    Value a(realArray({1, 2}));
    a->name("a");
    Value b(realScalar(7));
    a->copyFrom(b.get());
    EXPECT_TRUE(a->isScalar());
    EXPECT_STREQ(a->name(), "a");
    EXPECT_EQ(reals(a.get())[0], 7);
    EXPECT_NE(a->qdp(), b->qdp());
    EXPECT_EQ(a->copyFrom(a.get()), a.get());
}

// A scalar takes another's value in its own record when it holds that record alone;
// whoever else holds the record, the value it came from, and the conversions made
// before all see what a fresh copy would leave them.
TEST_F(ContainerTest, CopyFromOfAScalarTouchesNoOtherHolder) {
    for (const bool shared : {false, true}) {
        Value a(realScalar(1));
        // Asking for the LongInt form makes a conversion that the value keeps. After copyFrom the
        // same request must give 7, so a stale conversion holding 1 would be caught.
        ASSERT_EQ(a->as(LongInt::classRecord())->qdp()->value.int32, 1);
        // The retained reference stands for a second holder of the record. In that round copyFrom
        // may not write in place, as the holder must go on seeing 1.
        QDC* other = shared ? qdcRetain(a->writableQdp()) : nullptr;
        Value b(realScalar(7));
        a->copyFrom(b.get());
        EXPECT_EQ(reals(a.get())[0], 7) << shared;
        EXPECT_EQ(a->as(LongInt::classRecord())->qdp()->value.int32, 7) << shared;
        if (other) {
            EXPECT_EQ(other->value.real64, 1) << "the other holder's value changed";
            EXPECT_NE(a->qdp(), other);
            qdcFree(other);
        }
        // Changing the source afterwards shows that the receiver did not end up sharing the
        // source's record.
        static_cast<double*>(b->writableBits())[0] = 3;
        EXPECT_EQ(reals(a.get())[0], 7) << shared;
    }
}

// Both refusals must come before the receiver is touched, which the final read of 1 confirms. The
// message names the receiver's class, Real, as the one required.
TEST_F(ContainerTest, CopyFromRefusesNilAndOtherClasses) {
    Value real(realScalar(1));
    Value integer(longScalar(1));
    Raised r = raised([&] { real->copyFrom(integer.get()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("invalid operation -- 'other' must be Real"));
    r = raised([&] { real->copyFrom(nullptr); });
    EXPECT_THAT(r.message, HasSubstr("'other' is undefined"));
    EXPECT_EQ(reals(real.get())[0], 1);
}

TEST_F(ContainerTest, NameFallsBackToTheClassName) {
    Value v(realScalar(1));
    EXPECT_STREQ(v->name(), "Real");
    v->name("x");
    EXPECT_STREQ(v->name(), "x");
    // Null removes the name given before, and the getter then falls back to the class name again.
    v->name(nullptr);
    EXPECT_STREQ(v->name(), "Real");
}

TEST_F(ContainerTest, TooManyDimensionsNameTheTypeAndTheLimit) {
    Value v(realScalar(1));
    // Eleven is one past the limit of ten. The refusal must happen before any change, so the value
    // is still a scalar afterwards.
    Raised r = raised([&] { v->numDims(11); });
    EXPECT_EQ(r.code, 433);
    EXPECT_THAT(r.message, HasSubstr("maximum = 10"));
    ASSERT_NE(errorState.errorInfo, nullptr);
    EXPECT_STREQ(errorState.errorInfo->strAt(0), "Type 'Real' does not support arrays of 11 dimensions");
    EXPECT_TRUE(v->isScalar());
}

TEST_F(ContainerTest, ElementCountsOfScalarsAndArrays) {
    Value scalar(realScalar(4));
    EXPECT_EQ(scalar->curNumElements(), 1);
    // A count of one is accepted on a scalar and does not turn it into a vector; 5 and 0 are both
    // refused.
    scalar->curNumElements(1);
    EXPECT_TRUE(scalar->isScalar());
    EXPECT_EQ(raised([&] { scalar->curNumElements(5); }).message,
              std::string("Internal Error:  capacity: requires numDims==1"));
    EXPECT_EQ(raised([&] { scalar->curNumElements(0); }).code, 999);

    Value vector(realArray({1, 2, 3}));
    // Growing from three to five keeps the old elements and fills the new ones with zeros.
    vector->curNumElements(5);
    EXPECT_THAT(reals(vector.get()), ElementsAre(1, 2, 3, 0, 0));
    EXPECT_THAT(raised([&] { vector->curNumElements(2, 2); }).message, HasSubstr("capacity:: requires numDims==2"));

    // The dimension count has to be set first, because the two-count form is refused while the
    // value is still a vector, as the line before shows. Afterwards the one-count form is refused
    // in turn.
    vector->numDims(2);
    vector->curNumElements(2, 3);
    EXPECT_EQ(vector->dimSizeAt(1), 2);
    EXPECT_EQ(vector->dimSizeAt(2), 3);
    EXPECT_TRUE(vector->isMatrix());
    // For a matrix this is the number of columns, 3, and not the total of 6.
    EXPECT_EQ(vector->numFields(), 3);
    EXPECT_EQ(raised([&] { vector->curNumElements(4); }).code, 999);
}

TEST_F(ContainerTest, WithdrawnCapacityMessagesPointToTheElementCount) {
    Value v(realArray({1}));
    EXPECT_THAT(raised([&] { v->capacity(3); }).message, HasSubstr("use curNumElements"));
    EXPECT_EQ(raised([&] { v->maxNumElements(); }).code, 999);
    EXPECT_EQ(raised([&] { v->numExplicitFields(2); }).code, 434);
}

TEST_F(ContainerTest, ScalarAccessByIndex) {
    Value v(realScalar(2.5));
    // Index lists are zero-based and have room for QDC_MAX_DIMS entries, whatever the shape;
    // entries not given are zero.
    const std::int32_t zero[QDC_MAX_DIMS] = {0};
    const std::int32_t two[QDC_MAX_DIMS] = {2};
    // The answer is the address of the value itself, not of a copy, so it is valid only as long as
    // the record is.
    EXPECT_EQ(v->scalarValueAt(zero), v->rawBits());
    EXPECT_EQ(raised([&] { v->scalarValueAt(two); }).code, 430);
    EXPECT_EQ(raised([&] { v->scalarValueAtOffset(1); }).code, 430);
    const double x = 4.0;
    v->scalarValueAtOffset(&x, 0);
    EXPECT_EQ(reals(v.get())[0], 4.0);
    EXPECT_EQ(raised([&] { v->dimOffsets(); }).code, 999);
}

TEST_F(ContainerTest, ArrayAccessByIndexList) {
    Value m(realArray({0, 1, 2, 3, 4, 5}));
    m->numDims(2);
    m->curNumElements(2, 3);
    const std::int32_t at[QDC_MAX_DIMS] = {1, 2};
    // Elements lie row by row, so row 1, column 2 of a 2 by 3 matrix is at 1 * 3 + 2 = 5.
    EXPECT_EQ(m->arrayOffsetAt(at), 5);
    EXPECT_EQ(*static_cast<const double*>(m->scalarValueAt(at)), 5);
    const double x = 9;
    m->scalarValueAt(&x, at);
    EXPECT_EQ(reals(m.get())[5], 9);
    EXPECT_EQ(raised([&] { m->scalarValue(); }).code, 999);
}

// An array and a null argument fail with different codes, 410 and 400, so callers can tell them
// apart.
TEST_F(ContainerTest, PutTakesOnlyScalars) {
    Value v(realScalar(1));
    Value array(realArray({1, 2}));
    EXPECT_EQ(raised([&] { v->put(array.get()); }).code, 410);
    EXPECT_EQ(raised([&] { v->put(nullptr); }).code, 400);
    Value other(realScalar(6));
    v->put(other.get());
    EXPECT_EQ(reals(v.get())[0], 6);
}

TEST_F(ContainerTest, ZeroDataBlockClearsEveryElement) {
    Value v(realArray({1, 2, 3}));
    v->reset();
    EXPECT_THAT(reals(v.get()), ElementsAre(0, 0, 0));
}

TEST_F(ContainerTest, ElementEditingOfVectors) {
    Value v(realArray({1, 2, 3, 4}));
    // A positive count moves elements towards the end: rotate brings the last one round to the
    // front, while shift drops what falls off and fills the gap with zero.
    v->rotate(1);
    EXPECT_THAT(reals(v.get()), ElementsAre(4, 1, 2, 3));
    v->shift(-1);
    EXPECT_THAT(reals(v.get()), ElementsAre(1, 2, 3, 0));
    const double x = 7;
    // Step by step from 1 2 3 0: the insert gives 1 7 2 3 0, the append 1 7 2 3 0 7, the removal 7
    // 2 3 0 7, and deleting the first value 2 3 0 7.
    v->insertScalarValueAt(&x, 1)->appendScalarValue(&x)->removeValueAt(0)->deleteFirstValues(1);
    EXPECT_THAT(reals(v.get()), ElementsAre(2, 3, 0, 7));
    Value scalar(realScalar(1));
    EXPECT_THAT(raised([&] { scalar->rotate(1); }).message, HasSubstr("num dims not yet defined"));
}

TEST_F(ContainerTest, RemovingAtSeveralIndicesSortsThem) {
    Value v(realArray({0, 1, 2, 3, 4, 5}));
    Value at(longArray({4, 1}));
    v->removeValuesAt(at.get());
    EXPECT_THAT(reals(v.get()), ElementsAre(0, 2, 3, 5));
    // The index value passed in is itself sorted in place, so a caller that needs its original
    // order must keep a copy.
    EXPECT_THAT(longs(at.get()), ElementsAre(1, 4));
    Value none(longArray({}));
    v->removeValuesAt(none.get());
    EXPECT_EQ(v->curNumElements(), 4);
}

// With 1 and 6, removing 1 leaves five elements and 6 becomes 5, which is past the end: 431 is
// raised, yet element 1 stays removed. With 2 and 2, the second index becomes 1 and takes the
// element 1. A code of 0 means that nothing was raised.
TEST_F(ContainerTest, RemovingAtSeveralIndicesRemovesOneAtATimeInSortedOrder) {
    // Each index is taken after the removals before it, so a repeated index removes the
    // element below it and an index past the shrunken end raises after the earlier ones.
    const struct {
        std::vector<std::int32_t> at;
        std::vector<double> left;
        int error;
    } cases[] = {{{0, 5}, {1, 2, 3, 4}, 0},    {{5, 0, 3}, {1, 2, 4}, 0}, {{2, 2}, {0, 3, 4, 5}, 0},
                 {{0, 1, 2, 3, 4, 5}, {}, 0}, {{-1}, {0, 1, 2, 3, 4, 5}, 431}, {{1, 6}, {0, 2, 3, 4, 5}, 431}};
    for (const auto& c : cases) {
        Value v(realArray({0, 1, 2, 3, 4, 5}));
        Value at(wrap(qdcCreateLong1DArray(static_cast<std::int32_t>(c.at.size()), c.at.data())));
        EXPECT_EQ(raised([&] { v->removeValuesAt(at.get()); }).code, c.error);
        EXPECT_THAT(reals(v.get()), ::testing::ElementsAreArray(c.left));
    }
}

TEST_F(ContainerTest, TextFormsGoThroughTheValueClass) {
    Value v(realArray({1.5, 2}));
    const std::int32_t second[QDC_MAX_DIMS] = {1};
    EXPECT_STREQ(v->strAt(second), "2");
    v->strAt("7.25", second);
    EXPECT_THAT(reals(v.get()), ElementsAre(1.5, 7.25));
    Value s(realScalar(0));
    s->str("-3");
    EXPECT_STREQ(s->str(), "-3");
    EXPECT_STREQ(s->conciseString(), "-3");
}

TEST_F(ContainerTest, MappingsAndTheirComparison) {
    Value a(realArray({1, 2, 3, 4}));
    Value b(realArray({1, 2, 3, 4}));
    Value s(realScalar(1));
    EXPECT_FALSE(a->isMapped());
    a->atDimPutRange(1, 0.0, 2.0);
    EXPECT_TRUE(a->isMapped());
    EXPECT_EQ(a->mappingAtDim(1), QDC_LINEAR);
    EXPECT_EQ(a->lowerLimitAtDim(1), 0.0);
    EXPECT_EQ(a->upperLimitAtDim(1), 2.0);
    EXPECT_TRUE(a->areMappingsSame(b.get()));  // an unmapped side agrees with any
    b->atDimPutRange(1, 0.0, 4.0);
    EXPECT_FALSE(a->areMappingsSame(b.get()));
    // The limits of a and b now differ, 0 to 2 against 0 to 4. Passing the unmapped scalar beside
    // b still gives agreement, while passing a does not.
    EXPECT_TRUE(a->areMappingsSameWith(s.get(), b.get()));
    EXPECT_FALSE(a->areMappingsSameWith(a.get(), b.get()));
    b->makeMappingsSame(a.get());
    EXPECT_TRUE(a->areMappingsSame(b.get()));
    b->unMap();
    EXPECT_FALSE(b->isMapped());
}

TEST_F(ContainerTest, ConformanceToAnotherShape) {
    Value a(realScalar(1));
    Value b(realArray({1, 2, 3}));
    EXPECT_TRUE(a->conformsToDegree(nullptr, QDC_SAME_SIZES));
    EXPECT_TRUE(a->conformsToDegree(a.get(), QDC_SAME_SIZES));
    EXPECT_FALSE(a->conformsToDegree(b.get(), QDC_SAME_SIZES));
    // The receiver takes the other's shape, growing from a scalar to three elements; a null or
    // identical argument counts as conforming without any change.
    a->conformTo(b.get());
    EXPECT_EQ(a->curNumElements(), 3);
    EXPECT_TRUE(a->conformsToDegree(b.get(), QDC_SAME_SIZES));
}

TEST_F(ContainerTest, ConciseStringOfArraysAndRecords) {
    Value m(realArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    m->numDims(2);
    m->curNumElements(3, 4);
    EXPECT_STREQ(m->conciseString(), "<Real Array  Size:[3, 4]>");
    Value v(realArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_STREQ(v->conciseString(), "<Real Array  Size:10>");
}

TEST_F(ContainerTest, AllocatedSizeCountsNameAndHandle) {
    Value v(realArray({1, 2, 3}));
    const std::size_t before = v->allocatedSize();
    v->name("n");
    // Name storage is counted in steps of 16 bytes, terminator included: "n" needs 2 bytes and
    // counts as 16, the twenty letters below need 21 and count as 32. The second figure also shows
    // that the first name is no longer counted.
    EXPECT_EQ(v->allocatedSize(), before + 16);
    v->name("a name of twenty-one");
    EXPECT_EQ(v->allocatedSize(), before + 32);
}

TEST_F(ContainerTest, CheckNeedsAHandle) {
    // newNoInit leaves the value without a handle, the one state that checkQD must report here.
    Value v(Real::newNoInit());
    EXPECT_THAT(raised([&] { v->checkQD(); }).message, HasSubstr("missing qelDataPtr"));
}

}  // namespace
}  // namespace qel
