/*
 * Checks the behaviour that value classes share through ContMath: relations between whole arrays,
 * the rules for axis mappings, functions selected by FuncCode, and the building of one array from
 * a collection of values. A relation gives a single answer for all elements together. Functions
 * run through applyArgsCount and answer either the receiver, changed in place, or a new value that
 * the test must own; comparing pointers tells the two apart. Calls qualified with ContMath:: reach
 * the base code directly, past any override in Real.
 */
#include "values/contmath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/num.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/functable.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/tests/plainreal.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pointwise;

class ContMathTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    // The count passed on leaves out the receiver. Put the result in a Value only where the
    // function answers a new object: TRANSPOSE, ROTATE and INIT give back the receiver, which
    // already has an owner and would be freed twice.
    static Container* apply(Container* receiver, FuncCode code, std::vector<Container*> args = {}) {
        return receiver->applyArgsCount(code, args.data(), static_cast<int>(args.size()));
    }
};

// A relation holds only if it holds for every element, so a false answer does not make its
// opposite true. Against 2, the array 1 2 3 is neither >= (1 fails) nor < (2 and 3 fail).
TEST_F(ContMathTest, ArraysAgainstScalarsElementByElement) {
    Value twos(PlainReal::of({2, 2, 2}));
    Value mixed(PlainReal::of({1, 2, 3}));
    Value two(realScalar(2));
    Value four(realScalar(4));
    EXPECT_TRUE(twos->isEqualTo(two.get()));
    EXPECT_FALSE(mixed->isEqualTo(two.get()));
    EXPECT_TRUE(mixed->isLessThan(four.get()));
    EXPECT_TRUE(mixed->isLessThanOrEqual(four.get()));
    EXPECT_FALSE(mixed->isGreaterThanOrEqual(two.get()));
    EXPECT_FALSE(mixed->isLessThan(two.get()));
    Value scalar(PlainReal::of({2}));
    // Zero dimensions turn the one-element vector into a scalar, which tests the case with the
    // scalar on the left and the array on the right.
    scalar->numDims(0);
    EXPECT_TRUE(scalar->isLessThan(four.get()));
    EXPECT_TRUE(scalar->isGreaterThanOrEqual(mixed.get()) == false);
    EXPECT_TRUE(scalar->isEqualTo(twos.get()));
    EXPECT_TRUE(scalar->almostEqualTo(twos.get()));
}

// With no element to break it, each relation holds, even equality and greater-than at the same
// time. Code that must not act on empty arrays has to check the count first.
TEST_F(ContMathTest, AnEmptyArrayHoldsEveryRelation) {
    Value empty(PlainReal::of({}));
    Value one(realScalar(1));
    EXPECT_TRUE(empty->isEqualTo(one.get()));
    EXPECT_TRUE(empty->isGreaterThan(one.get()));
}

TEST_F(ContMathTest, ArraysMustHaveTheSameShape) {
    Value a(PlainReal::of({1, 2}));
    Value b(PlainReal::of({1, 2, 3}));
    EXPECT_EQ(raisedCode([&] { a->isEqualTo(b.get()); }), 416);
    EXPECT_THAT(raised([&] { a->isEqualTo(nullptr); }).message, HasSubstr(" other is nil"));
}

// The elements are equal and only the axis limits differ. Equality can then answer false, but an
// ordering has no sensible answer and raises 451. Giving both the same limits afterwards shows
// that the mapping was the only obstacle.
TEST_F(ContMathTest, DifferentMappingsAreUnequalAndUnordered) {
    Value a(PlainReal::of({1, 2}));
    Value b(PlainReal::of({1, 2}));
    a->atDimPutRange(1, 0, 1);
    b->atDimPutRange(1, 0, 2);
    EXPECT_FALSE(a->isEqualTo(b.get()));
    EXPECT_FALSE(a->almostEqualTo(b.get()));
    EXPECT_EQ(raisedCode([&] { a->isLessThan(b.get()); }), 451);
    b->atDimPutRange(1, 0, 1);
    EXPECT_TRUE(a->isEqualTo(b.get()));
}

TEST_F(ContMathTest, ZeroMeansEveryByteZero) {
    Value zeros(realArray({0, 0}));
    // Negative zero equals zero as a number but has its sign bit set, so a test on bytes rejects
    // it.
    Value negative(realArray({0, -0.0}));
    // The generic test, which Real replaces by its own.
    EXPECT_TRUE(zeros->ContMath::isZero());
    EXPECT_FALSE(negative->ContMath::isZero());
}

TEST_F(ContMathTest, ElementComparisonIsAbstract) {
    Value v(realScalar(1));
    double x = 1;
    // The base has no knowledge of the element type and raises 991, so a class that compares
    // elements must bring its own version.
    EXPECT_EQ(raisedCode([&] { v->ContMath::compareNumExplicitFields(&x, &x, 1); }), 991);
}

TEST_F(ContMathTest, ConcatenationExtendsTheMapping) {
    Value wave(realArray({0, 1, 2, 3}));
    wave->atDimPutRange(1, 0.0, 4.0);
    Value result(realArray({}));
    // Limits that fit none of the cases, so a result left untouched would be noticed.
    result->atDimPutRange(1, 9, 9);
    Value one(realScalar(1));
    // Only the mapping of the result is worked out here. Four points over 0 to 4 have a step of 1,
    // so one more scalar moves the upper limit to 5; with null in its place the limits stay those
    // of the receiver.
    wave->concatResult(one.get(), result.get());
    EXPECT_EQ(result->upperLimitAtDim(1), 5.0);
    wave->concatResult(nullptr, result.get());
    EXPECT_EQ(result->upperLimitAtDim(1), 4.0);

    Value more(realArray({4, 5}));
    // Two points over 4 to 6 have the same step of 1 and start where the wave ends, so the two
    // ranges join into 0 to 6.
    more->atDimPutRange(1, 4.0, 6.0);
    wave->concatResult(more.get(), result.get());
    EXPECT_EQ(result->lowerLimitAtDim(1), 0.0);
    EXPECT_EQ(result->upperLimitAtDim(1), 6.0);

    // Now the step is 3 / 2 = 1.5 against 1, and one linear mapping cannot describe both parts,
    // hence 452.
    more->atDimPutRange(1, 4.0, 7.0);
    EXPECT_EQ(raisedCode([&] { wave->concatResult(more.get(), result.get()); }), 452);
    Value matrix(realArray({1, 2, 3, 4}));
    matrix->numDims(2);
    EXPECT_EQ(raisedCode([&] { wave->concatResult(matrix.get(), result.get()); }), 412);
}

TEST_F(ContMathTest, ConcatenationLeavesUnmappedValuesAlone) {
    Value plain(realArray({0, 1}));
    Value result(realArray({}));
    Value matrix(realArray({1, 2, 3, 4}));
    matrix->numDims(2);
    // The same kind of matrix raises 412 when the receiver is mapped. Without a mapping there is
    // nothing to extend, so it passes and the result stays unmapped.
    plain->concatResult(matrix.get(), result.get());
    EXPECT_FALSE(result->isMapped());
}

TEST_F(ContMathTest, OperatorTexts) {
    EXPECT_STREQ(dyadicOperatorText(10), "!=");
    EXPECT_STREQ(dyadicOperatorText(19), "~=");
    EXPECT_STREQ(dyadicOperatorText(106), "DIV");
    // An unknown code gives a text containing its number instead of raising, so it can be used
    // while composing an error message.
    EXPECT_STREQ(dyadicOperatorText(90), "Unknown dyadic 90");
}

TEST_F(ContMathTest, TotSizeAnswersANewInt32) {
    Value m(realArray({1, 2, 3, 4, 5, 6}));
    m->numDims(2);
    Value n(apply(m.get(), FuncCode::TOTSIZE));
    EXPECT_EQ(n->class_(), LongInt::classRecord());
    EXPECT_THAT(longs(n.get()), ElementsAre(6));
}

TEST_F(ContMathTest, TransposeMovesElementsMappingsAndSizes) {
    Value m(realArray({1, 2, 3, 4, 5, 6}));
    m->numDims(2);
    m->curNumElements(2, 3);
    m->atDimPutRange(1, 0, 2);
    // The rows 1 2 3 and 4 5 6 become 1 4, 2 5 and 3 6 inside the same object. Sizes and mapping
    // travel with their dimension: the range 0 to 2 set on dimension 1 ends up on dimension 2.
    EXPECT_EQ(apply(m.get(), FuncCode::TRANSPOSE), m.get());
    EXPECT_EQ(m->dimSizeAt(1), 3);
    EXPECT_EQ(m->dimSizeAt(2), 2);
    EXPECT_THAT(reals(m.get()), ElementsAre(1, 4, 2, 5, 3, 6));
    EXPECT_EQ(m->mappingAtDim(2), QDC_LINEAR);
    EXPECT_EQ(m->upperLimitAtDim(2), 2.0);
    Value v(realArray({1, 2}));
    Raised r = raised([&] { apply(v.get(), FuncCode::TRANSPOSE); });
    EXPECT_EQ(r.code, 413);
    EXPECT_THAT(r.message, HasSubstr("must be a 2 dimensional"));
}

TEST_F(ContMathTest, RotateByTheCountArgument) {
    Value v(realArray({1, 2, 3, 4, 5}));
    // Counts beyond the length wrap round: -7 on five elements equals -2, so the first two move to
    // the end. The sign gives the direction.
    Value by(longScalar(-7));
    EXPECT_EQ(apply(v.get(), FuncCode::ROTATE, {by.get()}), v.get());
    EXPECT_THAT(reals(v.get()), ElementsAre(3, 4, 5, 1, 2));
    Value scalar(realScalar(1));
    // The three refusals have their own codes: 411 for a scalar receiver, 410 for a count that is
    // an array, 400 for an empty receiver.
    Raised r = raised([&] { apply(scalar.get(), FuncCode::ROTATE, {by.get()}); });
    EXPECT_EQ(r.code, 411);
    ASSERT_NE(errorState.errorInfo, nullptr);
    EXPECT_STREQ(errorState.errorInfo->strAt(0), "For first argument for function rotate");
    errClear();
    Value counts(longArray({1, 2}));
    EXPECT_EQ(raisedCode([&] { apply(v.get(), FuncCode::ROTATE, {counts.get()}); }), 410);
    Value empty(realArray({}));
    EXPECT_EQ(raisedCode([&] { apply(empty.get(), FuncCode::ROTATE, {by.get()}); }), 400);
}

TEST_F(ContMathTest, InitFillsWithTheConvertedArgument) {
    Value v(realArray({1, 2, 3}));
    Value five(longScalar(5));
    EXPECT_EQ(apply(v.get(), FuncCode::INIT, {five.get()}), v.get());
    EXPECT_THAT(reals(v.get()), ElementsAre(5, 5, 5));
    Value integers(longArray({1, 2}));
    // 3e10 is above the 32-bit maximum of 2147483647. The conversion must fail before the first
    // element is written, so the array still reads 1 2.
    Value huge(realScalar(3e10));
    Raised r = raised([&] { apply(integers.get(), FuncCode::INIT, {huge.get()}); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("Unable to convert Init value to type Int32"));
    EXPECT_THAT(longs(integers.get()), ElementsAre(1, 2));
}

TEST_F(ContMathTest, ConcatJoinsIntoAVectorAndExtendsItsMapping) {
    Value wave(realArray({0, 1, 2, 3}));
    wave->atDimPutRange(1, 0.0, 4.0);
    Value nine(realScalar(9));
    EXPECT_EQ(apply(wave.get(), FuncCode::CONCAT, {nine.get()}), wave.get());
    EXPECT_THAT(reals(wave.get()), ElementsAre(0, 1, 2, 3, 9));
    EXPECT_EQ(wave->upperLimitAtDim(1), 5.0);
    Value matrix(realArray({1, 2, 3, 4}));
    matrix->numDims(2);
    matrix->curNumElements(2, 2);
    // A matrix is flattened row by row before the value is joined on, so the receiver loses its
    // two dimensions for good.
    apply(matrix.get(), FuncCode::CONCAT, {nine.get()});
    EXPECT_EQ(matrix->numDims(), 1);
    EXPECT_THAT(reals(matrix.get()), ElementsAre(1, 2, 3, 4, 9));
}

TEST_F(ContMathTest, ConcatOfAnAlternateWorksOnACopy) {
    Value owner(longArray({1, 2}));
    // The Real form belongs to its owner, so it is held as a plain pointer and not in a Value.
    // Joining in place would leave the owner with a conversion of three elements for its own two,
    // which is why a new object must come back.
    Container* alternate = owner->as(Real::classRecord());
    Value nine(realScalar(9));
    Value joined(apply(alternate, FuncCode::CONCAT, {nine.get()}));
    EXPECT_NE(joined.get(), alternate);
    EXPECT_THAT(reals(joined.get()), ElementsAre(1, 2, 9));
    EXPECT_EQ(alternate->curNumElements(), 2);
}

TEST_F(ContMathTest, AConcatOfAnAlternateThatRunsOutOfMemoryFreesItsCopy) {
    Value owner(longArray({1, 2}));
    Container* alternate = owner->as(Real::classRecord());
    Value nine(realScalar(9));
    // The copy exists before the join has finished, so a failure in between has to free it; the
    // alternate keeps its two elements in each case.
    expectEachAllocationFailureRaises([&] { Value(apply(alternate, FuncCode::CONCAT, {nine.get()})); });
    EXPECT_EQ(alternate->curNumElements(), 2);
}

TEST_F(ContMathTest, RandomBetweenZeroAndOneWithoutArguments) {
    Value receiver(realScalar(0));
    numSeedRandom(7);
    // A count of -1 is passed where the receiver only serves to reach the function; RAMP passes 0
    // and takes its length from the receiver.
    Value u(receiver->applyArgsCount(FuncCode::RANDOM, nullptr, -1));
    // Seeding again with the same number replays the sequence, so the expected value is drawn from
    // the generator itself and RANDOM must have used exactly its first draw.
    numSeedRandom(7);
    EXPECT_EQ(reals(u.get())[0], numRandomUnit());
    EXPECT_EQ(u->class_(), Real::classRecord());
}

TEST_F(ContMathTest, RampsOfTheRequestedLength) {
    Value five(longScalar(5));
    // RAMP includes the end point, so five points have a step of 1 / (5 - 1) = 0.25. XRAMP leaves
    // it out: 0 to 10 in five points has a step of 10 / 5 = 2 and stops at 8.
    Value ramp(five->applyArgsCount(FuncCode::RAMP, nullptr, 0));
    EXPECT_THAT(reals(ramp.get()), ElementsAre(0, 0.25, 0.5, 0.75, 1));
    Value from(realScalar(0)), to(realScalar(10));
    Value xramp(apply(five.get(), FuncCode::XRAMP, {from.get(), to.get()}));
    EXPECT_THAT(reals(xramp.get()), ElementsAre(0, 2, 4, 6, 8));
    Value one(realScalar(1)), thousand(realScalar(1000));
    Value four(longScalar(4));
    // The logarithmic pair follows the same rule on the exponents. From 1 to 1000 in four points
    // LOGRAMP steps by 3 / 3 = 1, giving powers of ten; XLOGRAMP steps by 3 / 4, so its last point
    // is 10 to the power 2.25.
    Value logRamp(apply(four.get(), FuncCode::LOGRAMP, {one.get(), thousand.get()}));
    EXPECT_THAT(reals(logRamp.get()), Pointwise(DoubleEq(), std::vector<double>{1, 10, 100, 1000}));
    Value xlog(apply(four.get(), FuncCode::XLOGRAMP, {one.get(), thousand.get()}));
    EXPECT_NEAR(reals(xlog.get())[3], std::pow(10.0, 2.25), 1e-9);
    Value zero(longScalar(0));
    Raised r = raised([&] { zero->applyArgsCount(FuncCode::RAMP, nullptr, 0); });
    EXPECT_EQ(r.code, 500);
    EXPECT_THAT(r.message, HasSubstr("ramp"));
    EXPECT_STREQ(errorState.errorInfo->strAt(0), "First parameter value must be > 0");
}

TEST_F(ContMathTest, ARampThatCannotBeMadeLeavesNothing) {
    // As doubles these elements take 2,400,000,000 bytes, more than a signed 32-bit count can
    // hold; the request must be refused with 403 instead of wrapping to a small size.
    Value tooMany(longScalar(300000000));
    Raised r = raised([&] { tooMany->applyArgsCount(FuncCode::RAMP, nullptr, 0); });
    EXPECT_EQ(r.code, 403);
    EXPECT_THAT(r.message, HasSubstr("number of bytes to allocate"));

    Value five(longScalar(5)), one(realScalar(1)), thousand(realScalar(1000));
    for (const FuncCode code : {FuncCode::RAMP, FuncCode::LOGRAMP, FuncCode::XRAMP, FuncCode::XLOGRAMP})
        expectEachAllocationFailureRaises([&] { Value(apply(five.get(), code, {one.get(), thousand.get()})); });
}

TEST_F(ContMathTest, RampWithEqualEndsFillsTheStart) {
    Value v(realArray({9, 9, 9}));
    // Equal ends give a step of zero, and each old 9 must still be overwritten with the start
    // value.
    static_cast<Real*>(v.get())->rampFromTo(2, 2);
    EXPECT_THAT(reals(v.get()), ElementsAre(2, 2, 2));
}

TEST_F(ContMathTest, ErrorInfoCopiesTheLastTrappedRecord) {
    Value v(realScalar(0));
    EXPECT_EQ(v->applyArgsCount(FuncCode::ERRORINFO, nullptr, -1), nullptr);
    Value trapped(realScalar(42));
    runSession().trappedError = trapped.get();
    Value copy(v->applyArgsCount(FuncCode::ERRORINFO, nullptr, -1));
    // The session only borrows the pointer. It is reset before the ASSERT below, which may leave
    // the test early and let trapped be freed while the session still points to it.
    runSession().trappedError = nullptr;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), trapped.get());
    EXPECT_THAT(reals(copy.get()), ElementsAre(42));
}

TEST_F(ContMathTest, NowIsOnTheDateTimeScale) {
    Value v(realScalar(0));
    Value now(v->applyArgsCount(FuncCode::NOW, nullptr, -1));
    // The clock moves between runs, so only a lower bound can be checked.
    EXPECT_GT(reals(now.get())[0], 62135769600.0);
}

TEST_F(ContMathTest, RandomSeedAnswersTheReceiver) {
    Value seed(longScalar(3));
    EXPECT_EQ(seed->applyArgsCount(FuncCode::RANDOMSEED, nullptr, 0), seed.get());
}

TEST_F(ContMathTest, UnhandledCodesNameTheType) {
    Value v(realScalar(1));
    for (FuncCode code : {FuncCode::ABS, FuncCode::NEGATE, FuncCode{176}}) {
        // Skipping virtual dispatch makes the base's fallback answer, even for codes that a
        // derived class may handle. The message must still name the real class of the receiver.
        Raised r = raised([&] { v->ContMath::applyArgsCount(code, nullptr, 0); });
        EXPECT_EQ(r.code, 440);
        EXPECT_THAT(r.message, HasSubstr("Invalid operation for data type Real"));
    }
}

// Gives each test a fresh collection that stays with the fixture. Built arrays are separate
// values, so a test owns its result and leaves the elements to TearDown.
class BuildArray : public ContMathTest {
protected:
    void TearDown() override {
        // The values go before the collection, since it holds the only pointers to them.
        elements->freeContents();
        elements->free();
        ContMathTest::TearDown();
    }
    Collection* elements = Collection::new_();
};

TEST_F(BuildArray, ScalarsBecomeAVector) {
    elements->add(realScalar(1));
    elements->add(realScalar(2));
    elements->add(realScalar(3));
    Value v(ContMath::buildArrayFreeCollectionOnError(elements, false));
    EXPECT_EQ(v->class_(), Real::classRecord());
    EXPECT_EQ(v->numDims(), 1);
    EXPECT_THAT(reals(v.get()), ElementsAre(1, 2, 3));
}

// The number of vectors becomes the first dimension and their common length the second: two
// vectors of three make a 2 by 3 matrix.
TEST_F(BuildArray, VectorsBecomeTheRowsOfAMatrix) {
    elements->add(realArray({1, 2, 3}));
    elements->add(realArray({4, 5, 6}));
    Value m(ContMath::buildArrayFreeCollectionOnError(elements, false));
    EXPECT_EQ(m->numDims(), 2);
    EXPECT_EQ(m->dimSizeAt(1), 2);
    EXPECT_EQ(m->dimSizeAt(2), 3);
    EXPECT_THAT(reals(m.get()), ElementsAre(1, 2, 3, 4, 5, 6));
}

// Real wins although a LongInt comes first, so the class depends on the types present and not on
// their position.
TEST_F(BuildArray, TheHighestTypeLeads) {
    elements->add(longScalar(1));
    elements->add(realScalar(2.5));
    elements->add(longScalar(3));
    Value v(ContMath::buildArrayFreeCollectionOnError(elements, false));
    EXPECT_EQ(v->class_(), Real::classRecord());
    EXPECT_THAT(reals(v.get()), ElementsAre(1, 2.5, 3));
}

// Int and LongInt rank alike, so here the order does decide: the first makes the result Int16, and
// 70000 is above its maximum of 32767. The collection is read after the failure and freed by the
// fixture although true was passed, so a failed conversion must leave it with the caller.
TEST_F(BuildArray, OnEqualGroupsTheFirstLeads) {
    Container* small = Int::new_();
    *static_cast<std::int16_t*>(small->writableBits()) = 1;
    elements->add(small);
    elements->add(longScalar(70000));
    Raised r = raised([&] { ContMath::buildArrayFreeCollectionOnError(elements, true); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("Unable to convert Int32 to Int16"));
    EXPECT_EQ(elements->size(), 2);
}

TEST_F(BuildArray, ShapesMustMatch) {
    elements->add(realArray({1, 2}));
    elements->add(realArray({1, 2, 3}));
    // With false the caller keeps the collection and both values after the mismatch, which the
    // size check relies on.
    Raised r = raised([&] { ContMath::buildArrayFreeCollectionOnError(elements, false); });
    EXPECT_EQ(r.code, 416);
    EXPECT_THAT(r.message, HasSubstr("Values in build array [a b] syntax must have same size"));
    EXPECT_EQ(elements->size(), 2);
}

TEST_F(BuildArray, AMismatchFreesTheCollectionWhenAsked) {
    // A collection of its own, because on this mismatch the call frees it together with its
    // values. Using the fixture's would make TearDown free it a second time.
    Collection* owned = Collection::new_();
    owned->add(realScalar(1));
    owned->add(realArray({1, 2}));
    EXPECT_EQ(raisedCode([&] { ContMath::buildArrayFreeCollectionOnError(owned, true); }), 416);
}

}  // namespace
}  // namespace qel
