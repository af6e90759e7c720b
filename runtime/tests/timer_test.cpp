/*
 * Times a busy wait with Timer, once as new_ sets it up and once through newNoInit, and checks the
 * bounds and granularity of the microseconds answered.
 */
#include "runtime/timer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/classrecord.h"
#include "runtime/clock.h"

namespace qel {
namespace {

TEST(Timer, MeasuresWholeMicrosecondsSinceStart) {
    Timer* timer = Timer::new_();
    ASSERT_TRUE(timer->isKindOf(Object::classRecord()));
    EXPECT_STREQ(timer->class_()->className(), "Timer");
    timer->start();
    const double first = timer->getElapsedUSeconds();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1e6);
    clockBusyWait(0.03);
    const double later = timer->getElapsedUSeconds();
    EXPECT_GE(later, 25000);  // the wall clock moves in milliseconds
    EXPECT_LT(later, 5e6);
    EXPECT_EQ(later, std::trunc(later));

    // start begins a new measurement.
    timer->start();
    // Reading straight after the restart must give less than the earlier 25000 or more, which
    // fails if start keeps the old starting point.
    EXPECT_LT(timer->getElapsedUSeconds(), later);
    timer->free();
}

TEST(Timer, WithoutTheCounterCountsMilliseconds) {
    Timer* timer = Timer::newNoInit();  // never asked for the counter
    timer->start();
    clockBusyWait(0.03);
    const double elapsed = timer->getElapsedUSeconds();
    EXPECT_GE(elapsed, 25000);
    EXPECT_LT(elapsed, 5e6);
    // Milliseconds scaled to microseconds leave no remainder: 30 ms reads 30000.
    EXPECT_EQ(std::fmod(elapsed, 1000), 0);
    timer->free();
}

TEST(Timer, StartCanBeSentByValue) {
    Timer* timer = Timer::new_();
    EXPECT_TRUE(timer->respondsTo("start"));
    // start answers its receiver, compared here as the Word that perform returns.
    EXPECT_EQ(timer->perform("start"), reinterpret_cast<Word>(timer));
    EXPECT_GE(timer->getElapsedUSeconds(), 0);
    timer->free();
}

}  // namespace
}  // namespace qel
