/*
 * Checks how the inferred types a device keeps for its pins are filled in, joined, range-checked
 * and passed along lines, and which outputs it reports as firing. The tests build small devices
 * with the ModelTest helpers, set or infer types by pin number and read them back. Output 0 exists
 * beside the numbered outputs, so a device with three of them accepts 0 to 3.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "model/inferredtype.h"
#include "model/tests/modeltesting.h"
#include "runtime/collection.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using TypeInference = ModelTest;

TEST_F(TypeInference, TheDefaultFillsWhatTheKindLeftOpen) {
    FakeKind* d = kindWithOutputs(2);
    d->addExceptionHandler();
    // Output 1 is set before inferTypes runs and must keep its Real. The rest is filled in around
    // it: output 0 becomes nil, output 2 any, and the error output, which comes last as number 3,
    // an integer scalar.
    d->setOutputInferredTypeAtTo(1, InferredType::newRealScalar());
    d->inferTypes();
    EXPECT_TRUE(d->isTypeInferred());
    EXPECT_TRUE(d->outputInferredTypeAt(0)->isNilNil());
    EXPECT_TRUE(d->outputInferredTypeAt(1)->isRealScalar());
    EXPECT_TRUE(d->outputInferredTypeAt(2)->isAnyAny());
    EXPECT_TRUE(d->outputInferredTypeAt(3)->isIntScalar());

    d->initInference();
    EXPECT_FALSE(d->isTypeInferred());
    for (std::int16_t i = 0; i <= 3; ++i) EXPECT_EQ(d->outputInferredTypeAt(i), nullptr);
}

TEST_F(TypeInference, SettingATypeTwiceJoinsThem) {
    FakeKind* d = kindWithOutputs(1);
    d->setOutputInferredTypeAtTo(1, InferredType::newRealScalar());
    d->setOutputInferredTypeAtTo(1, InferredType::newIntScalar());
    EXPECT_EQ(d->outputInferredTypeAt(1)->count(), 2);
    // The shared Real scalar kept its one pair.
    InferredTypeRef real(InferredType::newRealScalar());
    EXPECT_EQ(real->count(), 1);
}

TEST_F(TypeInference, PinNumbersOutsideTheRangeAreRefused) {
    FakeKind* d = kindWithOutputs(3);
    const Raised r = raised([&] { d->outputInferredTypeAt(4); });
    EXPECT_EQ(r.code, 310);
    EXPECT_EQ(r.message, "Output 4 is not present (valid range = [0..3])");
    EXPECT_EQ(raisedCode([&] { d->setOutputInferredTypeAtTo(4, InferredType::newIntScalar()); }), 310);
    // The device has no inputs, so input 1 is already out of range; inputs raise 301 where outputs
    // raise 310.
    EXPECT_EQ(raisedCode([&] { d->inputInferredTypeAt(1); }), 301);
}

TEST_F(TypeInference, TypesFlowToTheInputsTheyReach) {
    FakeKind* source = kindWithOutputs(1);
    FakeKind* d = kindWithInputs(2);
    d->inputAt(2)->pinType(PIN_CONTROL);
    d->connectInputTo(1, source, 1);
    d->connectInputTo(2, source, 1);
    EXPECT_FALSE(d->isUnconstrained());
    Owned<Collection> work(Collection::new_());
    source->propagateTypesAndAddToList(work.get());
    // Two lines reach d, yet it enters the work list once.
    EXPECT_EQ(work->size(), 1);
    EXPECT_TRUE(d->inputAt(1)->inferPinged());
    EXPECT_TRUE(d->inputAt(2)->inferPinged());
    EXPECT_TRUE(d->isUnconstrained());
    EXPECT_TRUE(d->isConstrained());
}

TEST_F(TypeInference, EveryOutputButTheErrorOutputFires) {
    FakeKind* d = kindWithOutputs(2);
    d->addExceptionHandler();
    // The 7 is a marker: the error output's slot must stay untouched, not be cleared to 0.
    std::uint8_t fired[3] = {0, 0, 7};
    d->queryOutputPinsState(fired);
    EXPECT_EQ(fired[0], 1);
    EXPECT_EQ(fired[1], 1);
    EXPECT_EQ(fired[2], 7);
}

}  // namespace
}  // namespace qel
