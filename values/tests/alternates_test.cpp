#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/raised.h"
#include "values/tests/plainreal.h"
#include "values/tests/valuetesting.h"

namespace qel {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Alternates : public ::testing::Test {
protected:
    void SetUp() override {
        PlainReal::failing = false;
        PlainReal::refreshes = 0;
        owner.reset(PlainReal::of({1, 2, 3}));
    }
    void TearDown() override { errClear(); }
    void setOwner(double a, double b, double c) {
        auto* x = static_cast<double*>(owner->rawBits());
        x[0] = a, x[1] = b, x[2] = c;
    }
    Value owner;
};

TEST_F(Alternates, TheSameAlternateIsReusedAndRefreshed) {
    owner->name("v");
    Container* first = owner->alternateFor(Real::classRecord());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isAlternate());
    EXPECT_STREQ(first->name(), "v");
    EXPECT_THAT(reals(first), ElementsAre(1, 2, 3));
    setOwner(4, 5, 6);
    owner->curNumElements(2);
    Container* second = owner->alternateFor(Real::classRecord());
    EXPECT_EQ(second, first);
    EXPECT_THAT(reals(second), ElementsAre(4, 5));
    EXPECT_EQ(owner->alternates()->size(), 1);
    EXPECT_EQ(PlainReal::refreshes, 2);
}

TEST_F(Alternates, TheAlternateFollowsTheMappingsOfItsOwner) {
    owner->atDimPutRange(1, 0, 3);
    Container* alternate = owner->alternateFor(Real::classRecord());
    EXPECT_TRUE(alternate->isMapped());
    owner->unMap();
    owner->alternateFor(Real::classRecord());
    EXPECT_FALSE(alternate->isMapped());
}

TEST_F(Alternates, FreeLeavesAnAlternateAlive) {
    Container* alternate = owner->alternateFor(Real::classRecord());
    EXPECT_EQ(alternate->free(), alternate);
    EXPECT_THAT(reals(alternate), ElementsAre(1, 2, 3));
    EXPECT_EQ(owner->alternates()->size(), 1);
}

TEST_F(Alternates, EveryChangeThroughAnAlternateIsRefused) {
    Container* alt = owner->alternateFor(Real::classRecord());
    const double x = 1;
    const std::int32_t sizes[QDC_MAX_DIMS] = {2};
    Value other(realArray({1, 2}));
    const std::function<void()> changes[] = {
        [&] { alt->numDims(2); },
        [&] { alt->dimSizes(sizes); },
        [&] { alt->curNumElements(2); },
        [&] { alt->shift(1); },
        [&] { alt->rotate(1); },
        [&] { alt->atDimPutMapping(1, QDC_LINEAR); },
        [&] { alt->atDimPutLowerLimit(1, 0); },
        [&] { alt->atDimPutUpperLimit(1, 1); },
        [&] { alt->atDimPutRange(1, 0, 1); },
        [&] { alt->scalarValueAtOffset(&x, 0); },
        [&] { alt->zeroDataBlock(); },
        [&] { alt->reset(); },
        [&] { alt->deleteFirstValues(1); },
        [&] { alt->appendScalarValue(&x); },
        [&] { alt->insertScalarValueAt(&x, 0); },
        [&] { alt->removeValueAt(0); },
        [&] { alt->copyFrom(other.get()); },
        [&] { alt->conformTo(other.get()); },
        [&] { alt->conformTo(nullptr); },
    };
    for (const auto& change : changes) {
        Raised r = raised(change);
        EXPECT_EQ(r.code, 999);
        EXPECT_THAT(r.message, HasSubstr("invalid operation -- container is alternate"));
    }
    EXPECT_THAT(raised([&] { alt->name("x"); }).message, HasSubstr("name: on an alternate container"));
    EXPECT_THAT(reals(alt), ElementsAre(1, 2, 3));
    alt->conformTo(alt);
}

TEST_F(Alternates, AFailedConversionAnswersNilAndLeavesNoError) {
    PlainReal::failing = true;
    EXPECT_EQ(owner->alternateFor(Real::classRecord()), nullptr);
    EXPECT_EQ(owner->alternates(), nullptr);
    EXPECT_EQ(errorState.errorInfo, nullptr);
    EXPECT_EQ(owner->independentAltFor(Real::classRecord()), nullptr);
}

TEST_F(Alternates, AFailedRefreshOfAnExistingAlternateIsRaised) {
    owner->alternateFor(Real::classRecord());
    PlainReal::failing = true;
    EXPECT_EQ(raisedCode([&] { owner->alternateFor(Real::classRecord()); }), 464);
}

TEST_F(Alternates, IndependentCopiesBelongToTheCaller) {
    Value copy(owner->independentAltFor(Real::classRecord()));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isAlternate());
    EXPECT_EQ(owner->alternates(), nullptr);
    EXPECT_THAT(reals(copy.get()), ElementsAre(1, 2, 3));
}

TEST_F(Alternates, UpdateAlternatesRefreshesEachInOrder) {
    Container* alt = owner->alternateFor(Real::classRecord());
    setOwner(7, 8, 9);
    owner->updateAlternates();
    EXPECT_THAT(reals(alt), ElementsAre(7, 8, 9));
    owner->freeAlternates();
    EXPECT_EQ(owner->alternates(), nullptr);
    owner->addAlternate(nullptr);
    EXPECT_EQ(owner->alternates(), nullptr);
}

TEST_F(Alternates, CopiesStartWithoutAlternates) {
    owner->alternateFor(Real::classRecord());
    Value copy(static_cast<Container*>(owner->copy()));
    EXPECT_EQ(copy->alternates(), nullptr);
    Value altCopy(static_cast<Container*>(owner->alternates()->at(0)->copy()));
    EXPECT_FALSE(altCopy->isAlternate());
}

}  // namespace
}  // namespace qel
