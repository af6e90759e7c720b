#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "kinds/delay.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/eventservice.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// An event loop whose clock moves a quarter second each time it is read.
class FakePump : public EventService {
public:
    const std::atomic<std::uint32_t>* getHeartBeatCount() override { return &beat; }
    void serviceUserNoTimeCheck() override {}
    void serviceUserWait() override {}
    double clockSeconds() override { return now += 0.25; }
    std::atomic<std::uint32_t> beat{0};
    double now = 1000;
};

FakePump* pump = nullptr;
EventService* fakePump() { return pump; }

class Timed : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        pump = &pump_;
        eventServiceSource(fakePump);
    }
    void TearDown() override {
        eventServiceSource(nullptr);
        pump = nullptr;
        KindRunTest::TearDown();
    }
    FakePump pump_;
};

// What follows a Delay runs once the clock has passed its deadline; a delay of 0 still
// yields once.
TEST_P(Timed, DelayFiresItsOutputWhenItsTimeHasCome) {
    struct Case {
        double delay;
        double atLeast, below;
    };
    const Case cases[] = {{1.5, 1.5, 2.0}, {0, 0.25, 0.75}};
    RootContext* program = load("delay.qel");
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        static_cast<Delay*>(program->deviceAt(1))->delayTime(&c.delay);
        const double start = pump_.now;
        EXPECT_EQ(run(program), (Log{"First", "Last", "-> stop"})) << c.delay;
        EXPECT_GE(pump_.now - start, c.atLeast) << c.delay;
        EXPECT_LT(pump_.now - start, c.below) << c.delay;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Timed, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

class Clocked : public Timed {};

// Each pass stamps the clock's time then, on the date-time scale.
TEST_P(Clocked, TimeStampOutputsTheTimeOfItsRun) {
    RootContext* program = load("timestamp.qel");
    ASSERT_NE(program, nullptr);
    const double before = pump_.now + clockEpochOffset;
    const Log log = run(program);
    const double after = pump_.now + clockEpochOffset;
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "Pass 0");
    EXPECT_EQ(log[2], "Pass 1");
    const double first = std::stod(log[1].substr(6)), second = std::stod(log[3].substr(6));
    EXPECT_GT(first, before);
    EXPECT_GT(second, first);
    EXPECT_LE(second, after);
    EXPECT_EQ(log[4], "-> stop");
}

INSTANTIATE_TEST_SUITE_P(Modes, Clocked, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
