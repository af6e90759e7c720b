#include "engine/parmlist.h"

#include <gtest/gtest.h>

#include "runtime/qdc.h"

namespace qel {
namespace {

// A container the test holds one reference of for the whole test.
struct HeldQdc {
    QDC* qdc = qdcCreateDoubleScalar(1.5);
    ~HeldQdc() { qdcFree(qdc); }
};

TEST(ParmList, SlotsShareTheirContainersAndGiveThemBack) {
    HeldQdc value;
    {
        ParmList list(2);
        list.at(1)->share(value.qdc);
        list.at(2)->share(value.qdc);
        EXPECT_EQ(value.qdc->refCount, 3);
        EXPECT_EQ(list.at(1)->qdc(), value.qdc);
        // Sharing the container a slot already holds keeps it alive.
        list.at(1)->share(list.at(1)->qdc());
        EXPECT_EQ(value.qdc->refCount, 3);
        list.at(2)->share(nullptr);
        EXPECT_TRUE(list.at(2)->isEmpty());
        EXPECT_EQ(value.qdc->refCount, 2);
    }
    EXPECT_EQ(value.qdc->refCount, 1);
}

TEST(ParmList, InitializingForACallReleasesWhatTheSlotsHeld) {
    HeldQdc value;
    ParmList list(3);
    list.at(1)->share(value.qdc);
    list.initializedForOutput();
    EXPECT_EQ(value.qdc->refCount, 1);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(list.at(k)->hasNoValue()) << k;
    // A slot without a value holds nothing to free.
    list.initializedForOutput();
    EXPECT_TRUE(list.at(3)->hasNoValue());

    list.at(2)->share(value.qdc);
    list.initializedForInput();
    EXPECT_EQ(value.qdc->refCount, 1);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(list.at(k)->isEmpty()) << k;
}

TEST(ParmList, SlotsOutsideTheListAreNil) {
    ParmList list(2);
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(list.at(3), nullptr);
    EXPECT_EQ(ParmList(-4).count(), 0);
}

}  // namespace
}  // namespace qel
