/*
 * Checks the alternates of a container: conversions to another class that the owner keeps, hands
 * out again and brings up to date when it has changed. Most tests ask a PlainReal for its Real
 * alternate, change the owner, ask again and look at the pointer received the first time.
 * PlainReal carries two static switches shared by the tests: failing makes conversions fail, and
 * refreshes counts the conversions done. The rest covers refused changes, failures, running out of
 * memory and who owns what.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/qdcconform.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "values/longint.h"
#include "values/tests/plainreal.h"
#include "values/tests/valuetesting.h"

namespace qel {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Alternates : public ::testing::Test {
protected:
    // The statics of PlainReal outlive a test, so both are put back before the owner is made.
    void SetUp() override {
        PlainReal::failing = false;
        PlainReal::refreshes = 0;
        owner.reset(PlainReal::of({1, 2, 3}));
    }
    void TearDown() override { errClear(); }
    // Goes through writableBits, which is what tells the owner that its elements may have changed.
    void setOwner(double a, double b, double c) {
        auto* x = static_cast<double*>(owner->writableBits());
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
    // Shortens 4, 5, 6 to 4, 5, so the second request has to carry over the element count as well
    // as the values.
    owner->curNumElements(2);
    Container* second = owner->alternateFor(Real::classRecord());
    EXPECT_EQ(second, first);
    EXPECT_THAT(reals(second), ElementsAre(4, 5));
    EXPECT_EQ(owner->alternates()->size(), 1);
    // One conversion for each request, since the owner changed in between.
    EXPECT_EQ(PlainReal::refreshes, 2);
}

TEST_F(Alternates, TheAlternateFollowsTheMappingsOfItsOwner) {
    owner->atDimPutRange(1, 0, 3);
    Container* alternate = owner->alternateFor(Real::classRecord());
    EXPECT_TRUE(alternate->isMapped());
    owner->unMap();
    // The answer is not needed: the request updates the same object, and the pointer from before
    // shows the mapping gone.
    owner->alternateFor(Real::classRecord());
    EXPECT_FALSE(alternate->isMapped());
}

TEST_F(Alternates, FreeLeavesAnAlternateAlive) {
    Container* alternate = owner->alternateFor(Real::classRecord());
    // An alternate belongs to its owner, so free answers the alternate itself instead of nil and
    // its elements stay readable.
    EXPECT_EQ(alternate->free(), alternate);
    EXPECT_THAT(reals(alternate), ElementsAre(1, 2, 3));
    EXPECT_EQ(owner->alternates()->size(), 1);
}

TEST_F(Alternates, EveryChangeThroughAnAlternateIsRefused) {
    Container* alt = owner->alternateFor(Real::classRecord());
    const double x = 1;
    const std::int32_t sizes[QDC_MAX_DIMS] = {2};
    Value other(realArray({1, 2}));
    // Each entry tries one way of changing shape, mapping or elements. They run one after another
    // on the same alternate, so a change that slipped through would also show in the elements
    // compared after the loop.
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
    // Renaming is refused with a message of its own and so stands outside the list.
    EXPECT_THAT(raised([&] { alt->name("x"); }).message, HasSubstr("name: on an alternate container"));
    EXPECT_THAT(reals(alt), ElementsAre(1, 2, 3));
    // Conforming to itself changes nothing and is let through; a raise here would fail the test.
    alt->conformTo(alt);
}

TEST_F(Alternates, AFailedConversionAnswersNilAndLeavesNoError) {
    PlainReal::failing = true;
    EXPECT_EQ(owner->alternateFor(Real::classRecord()), nullptr);
    // Not even an empty list of alternates is left behind.
    EXPECT_EQ(owner->alternates(), nullptr);
    EXPECT_EQ(errorState.errorInfo, nullptr);
    EXPECT_EQ(owner->independentAltFor(Real::classRecord()), nullptr);
}

TEST_F(Alternates, RunningOutOfMemoryForANewAlternateLeavesNothing) {
    // At each allocation in turn: failing to convert answers nil, failing to keep the
    // alternate raises, and neither leaves a half-made alternate.
    for (long n = 0;; ++n) {
        // A new container each round, made before the failure is armed, so that its own
        // allocations are not counted and no earlier round has left it an alternate.
        Value fresh(PlainReal::of({1, 2, 3}));
        sc_failallocationafter(n);
        Container* alt = nullptr;
        const int code = raisedCode([&] { alt = fresh->alternateFor(Real::classRecord()); });
        // Disarms the failure before the checks allocate anything. A negative answer means that
        // the failure was reached in this round.
        const bool failed = sc_failallocationafter(-1) < 0;
        errClear();
        // A round that ends without meeting its failure has gone past the last allocation, so
        // every earlier one has been tried and the loop can stop.
        if (!failed) {
            ASSERT_NE(alt, nullptr);
            EXPECT_THAT(reals(alt), ElementsAre(1, 2, 3));
            break;
        }
        EXPECT_EQ(alt, nullptr) << n;
        // 0 is the conversion that answered nil, 910 the raise when the alternate could not be
        // kept.
        EXPECT_TRUE(code == 0 || code == 910) << n << ": " << code;
        // The list itself may have been made by then, but it must be empty.
        EXPECT_TRUE(!fresh->alternates() || fresh->alternates()->size() == 0) << n;
    }
}

TEST_F(Alternates, AFailedRefreshOfAnExistingAlternateIsRaised) {
    owner->alternateFor(Real::classRecord());
    PlainReal::failing = true;
    setOwner(4, 5, 6);
    // Unlike a first conversion, which answers nil, a refresh has an alternate already handed out
    // that would now show old values, so the failure is raised.
    EXPECT_EQ(raisedCode([&] { owner->alternateFor(Real::classRecord()); }), 464);
    PlainReal::failing = false;
    // The failed refresh must not count as done: the next request converts again and finds 4, 5,
    // 6.
    EXPECT_THAT(reals(owner->alternateFor(Real::classRecord())), ElementsAre(4, 5, 6));
}

TEST_F(Alternates, AnAlternateIsRebuiltOnlyAfterItsOwnerChanged) {
    const double x = 9;
    // Subscripts count from 0, so this is the second element.
    const std::int32_t second[QDC_MAX_DIMS] = {1};
    // Each entry names one way of changing a container, used as the label when a check fails. Name
    // and range are among them although they leave the elements alone, because the alternate
    // carries both.
    const struct {
        const char* path;
        std::function<void(Container*)> change;
    } changes[] = {
        {"writableBits", [](Container* v) { static_cast<double*>(v->writableBits())[2] = 9; }},
        {"writableQdp", [&](Container* v) { qdcSetElement(v->writableQdp(), &x, 0); }},
        {"scalarValueAtOffset", [&](Container* v) { v->scalarValueAtOffset(&x, 1); }},
        {"scalarValueAt", [&](Container* v) { v->scalarValueAt(&x, second); }},
        {"shift", [](Container* v) { v->shift(1); }},
        {"rotate", [](Container* v) { v->rotate(1); }},
        {"append", [&](Container* v) { v->appendScalarValue(&x); }},
        {"insert", [&](Container* v) { v->insertScalarValueAt(&x, 0); }},
        {"removeValueAt", [](Container* v) { v->removeValueAt(0); }},
        {"removeValuesAt", [](Container* v) { Value at(longArray({0, 2})); v->removeValuesAt(at.get()); }},
        {"deleteFirstValues", [](Container* v) { v->deleteFirstValues(2); }},
        {"zeroDataBlock", [](Container* v) { v->zeroDataBlock(); }},
        {"curNumElements", [](Container* v) { v->curNumElements(2); }},
        {"sort", [](Container* v) { v->sort(1); }},
        {"copyFrom", [](Container* v) { Value other(PlainReal::of({7, 8})); v->copyFrom(other.get()); }},
        {"conformTo", [](Container* v) { Value other(realArray({7, 8, 9, 10})); v->conformTo(other.get()); }},
        {"initWith", [](Container* v) { Value other(realArray({7, 8, 9})); v->initWith(other.get()); }},
        {"negate", [](Container* v) { v->applyArgsCount(FuncCode::NEGATE, nullptr, -1); }},
        {"add into", [](Container* v) { Value one(realScalar(1)); v->executeWithResult(ExprOp::ADD, one.get(), v); }},
        {"name", [](Container* v) { v->name("renamed"); }},
        {"range", [](Container* v) { v->atDimPutRange(1, 0, 3); }},
    };
    for (const auto& c : changes) {
        // Out of order on purpose, so that sorting really changes something.
        Value source(PlainReal::of({3, 1, 2}));
        source->name("v");
        PlainReal::refreshes = 0;
        Container* alternate = source->alternateFor(Real::classRecord());
        c.change(source.get());
        // The pointer has to stay the same, since callers may still hold the one they got first.
        EXPECT_EQ(source->alternateFor(Real::classRecord()), alternate) << c.path;
        EXPECT_EQ(reals(alternate), reals(source.get())) << c.path;
        EXPECT_STREQ(alternate->name(), source->name()) << c.path;
        EXPECT_EQ(alternate->isMapped(), source->isMapped()) << c.path;
        // One conversion for the first request and one after the change.
        EXPECT_EQ(PlainReal::refreshes, 2) << c.path;
        source->alternateFor(Real::classRecord());
        // A third request with nothing changed in between must not convert again.
        EXPECT_EQ(PlainReal::refreshes, 2) << c.path << ": unchanged since";
    }
}

TEST_F(Alternates, AConversionFollowsEachChangeOfItsSource) {
    Value source(realArray({1.4, 2.6}));
    Container* ints = source->as(LongInt::classRecord());
    ASSERT_NE(ints, nullptr);
    // Rounded to the nearest whole number: 2.6 gives 3, not 2.
    EXPECT_THAT(longs(ints), ElementsAre(1, 3));
    // Puts -7.2 at offset 1, the second element, which rounds to -7.
    static_cast<Real*>(source.get())->realValueAt(-7.2, 1);
    EXPECT_EQ(source->as(LongInt::classRecord()), ints);
    EXPECT_THAT(longs(ints), ElementsAre(1, -7));
}

TEST_F(Alternates, WritingIntoAnAlternateItselfIsUndoneAtTheNextRequest) {
    Container* alternate = owner->alternateFor(Real::classRecord());
    // The owner has not changed here, so a check of the owner alone would leave the 100 standing.
    static_cast<double*>(alternate->writableBits())[0] = 100;
    EXPECT_THAT(reals(owner->alternateFor(Real::classRecord())), ElementsAre(1, 2, 3));
}

TEST_F(Alternates, IndependentCopiesBelongToTheCaller) {
    // Not entered in the owner's list, so the caller has to free it, here through the Value.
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
    // Read before freeAlternates, after which this pointer is no longer good.
    EXPECT_THAT(reals(alt), ElementsAre(7, 8, 9));
    owner->freeAlternates();
    EXPECT_EQ(owner->alternates(), nullptr);
    // Adding nil is ignored and does not start a list.
    owner->addAlternate(nullptr);
    EXPECT_EQ(owner->alternates(), nullptr);
}

TEST_F(Alternates, CopiesStartWithoutAlternates) {
    owner->alternateFor(Real::classRecord());
    Value copy(static_cast<Container*>(owner->copy()));
    EXPECT_EQ(copy->alternates(), nullptr);
    // A copy taken of an alternate is an ordinary container that its holder may change and free.
    Value altCopy(static_cast<Container*>(owner->alternates()->at(0)->copy()));
    EXPECT_FALSE(altCopy->isAlternate());
}

}  // namespace
}  // namespace qel
