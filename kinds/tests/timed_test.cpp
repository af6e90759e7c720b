#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "kinds/beep.h"
#include "kinds/delay.h"
#include "kinds/stopwatch.h"
#include "kinds/tests/kindrun.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "runtime/eventservice.h"
#include "runtime/owned.h"
#include "runtime/tonesounder.h"
#include "runtime/testsupport/raised.h"
#include "values/real.h"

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

// Time1 at the start, Time2 when a Delay of 1.5 s has passed: the Timer puts out the
// interval in seconds and shows the same value object.
TEST_P(Timed, TimerMeasuresTheIntervalBetweenItsInputs) {
    RootContext* program = load("timer.qel");
    ASSERT_NE(program, nullptr);
    auto* timer = static_cast<StopWatch*>(program->deviceAt(2));
    for (int pass = 0; pass < 2; ++pass) {
        const Log log = run(program);
        ASSERT_EQ(log.back(), "-> stop");
        ASSERT_NE(timer->timerComponent(), nullptr);
        const double seconds = timer->timerComponent()->realValue();
        EXPECT_GE(seconds, 1.5);
        EXPECT_LE(seconds, 2.0);
        EXPECT_EQ(seconds * 1e6, timer->elapsedMicroseconds());
        char line[40];
        std::snprintf(line, sizeof line, "Interval %.15g", seconds);
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << ::testing::PrintToString(log);
    }
    // Time2 before any Time1 of the run.
    timer->preRun();
    EXPECT_EQ(raisedCode([&] { timer->executeXeqPin(); }), 941);
}

// Beeps wait for the one before them, of any Beep object, and sound clamped; with no
// sound device nothing sounds, the waiting holds all the same and nothing fails.
TEST_P(Timed, BeepsKeepTimeWithoutASoundDevice) {
    RootContext* program = load("timer.qel");
    ASSERT_NE(program, nullptr);
    auto* loud = static_cast<Beep*>(program->deviceAt(4));
    auto* quiet = static_cast<Beep*>(program->deviceAt(5));
    EXPECT_EQ(run(program).back(), "-> stop");
    EXPECT_EQ(loud->lastSound().volume, 100);
    EXPECT_EQ(loud->lastSound().frequency, 20000);
    EXPECT_EQ(loud->lastSound().milliseconds, 500);
    EXPECT_FALSE(loud->lastSound().sounded);

    // Each clock read moves it a quarter second: a beep that waits reads it more often.
    struct Case {
        double first, second;
        bool waits;
    };
    const Case cases[] = {{0.5, 0.25, true}, {0.0004, 0.25, false}, {-1, 0.25, false}};
    for (const Case& c : cases) {
        loud->preRun();
        loud->duration(&c.first);
        quiet->duration(&c.second);
        loud->execute();
        const double loudEnds = Beep::busyUntil();
        const double before = pump_.now;
        quiet->execute();
        const double quietStarted = Beep::busyUntil() - c.second;
        EXPECT_GE(quietStarted, loudEnds) << c.first;
        EXPECT_EQ(pump_.now - before > 0.5, c.waits) << c.first;
        EXPECT_EQ(loud->lastSound().milliseconds, static_cast<int>(c.first * 1000)) << c.first;
        EXPECT_FALSE(quiet->lastSound().sounded) << "volume 0 never sounds";
    }
}

// The 3.x engine pings the Timer: Time2 is refused while Time1 holds no value, and
// measures from the latest Time1.
TEST_P(Timed, TimerAnswersTheInterpretiveEnginesPings) {
    RootContext* program = load("timer.qel");
    ASSERT_NE(program, nullptr);
    setCompatMode(COMPAT_3X);
    auto* timer = static_cast<StopWatch*>(program->deviceAt(2));
    Owned<Real> value(static_cast<Real*>(Real::new_()));
    timer->preRun();
    EXPECT_FALSE(timer->pingWithMode(2, value.get(), 0));
    EXPECT_FALSE(timer->isReady());
    timer->pingWithMode(1, value.get(), 0);
    timer->pingWithMode(1, value.get(), 0);

    const double started = pump_.now;
    EXPECT_TRUE(timer->pingWithMode(2, value.get(), 0));
    const double read = pump_.now;
    ASSERT_TRUE(timer->isReady());
    timer->execute();
    EXPECT_FALSE(timer->isReady());
    EXPECT_EQ(timer->timerComponent()->realValue(), read - started);
}

// With a sounder installed (the toolkit's, at start-up) a Beep sounds its clamped tone
// through it; a volume of 0 never reaches it.
TEST_P(Timed, BeepsSoundThroughTheInstalledSounder) {
    static std::vector<std::string> heard;
    heard.clear();
    struct Installed {
        Installed() {
            toneSounder([](int volume, int frequency, int milliseconds) {
                heard.push_back(std::to_string(volume) + " " + std::to_string(frequency) + " " +
                                std::to_string(milliseconds));
                return true;
            });
        }
        ~Installed() { toneSounder(nullptr); }
    } installed;
    RootContext* program = load("timer.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program).back(), "-> stop");
    EXPECT_EQ(heard, std::vector<std::string>{"100 20000 500"});
    EXPECT_TRUE(static_cast<Beep*>(program->deviceAt(4))->lastSound().sounded);
    EXPECT_FALSE(static_cast<Beep*>(program->deviceAt(5))->lastSound().sounded);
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

// What follows a Delay runs once the clock has passed its deadline; a delay of 0 still
// yields once.
TEST_P(Clocked, DelayFiresItsOutputWhenItsTimeHasCome) {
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

// Each pass ticks with its due time on the date-time scale, the first at once; a body
// that overruns the period of 10 s skips the due times it missed; a "Cycle" input sets
// the period. The third pass fires
// the Break, which ends the loop, or the Stop, which ends the run.
TEST_P(Clocked, OnCycleRunsItsBodyOncePerPeriod) {
    struct Case {
        double body;  // the Delay in the body
        int ends;     // the Test output the third pass fires
        double spacing;
        Log end;
        const char* file = "oncycle.qel";
    };
    const Case cases[] = {
        {0, 1, 10, {"After", "-> stop"}},
        {25, 1, 30, {"After", "-> stop"}},
        {0, 1, 20, {"After", "-> stop"}, "oncycleinput.qel"},  // a "Cycle" input of 20 s
        {0, 2, 10, {"-> error 951"}},
    };
    for (const Case& c : cases) {
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr) << c.file;
        static_cast<Delay*>(program->deviceAt(2))->delayTime(&c.body);
        script.chooses["Test"] = [pass = 0, &c](double) mutable { return ++pass == 3 ? c.ends : 0; };
        const double start = pump_.now + clockEpochOffset;
        const Log log = run(program);
        ASSERT_EQ(log.size(), 6 + c.end.size()) << ::testing::PrintToString(log);
        std::vector<double> ticks;
        for (std::size_t k = 0; k < 6; k += 2) {
            ASSERT_EQ(log[k].substr(0, 5), "Tick ") << log[k];
            EXPECT_EQ(log[k + 1], "Test");
            ticks.push_back(std::stod(log[k].substr(5)));
        }
        EXPECT_GE(ticks[0], start);
        EXPECT_LT(ticks[0], start + 1);
        EXPECT_EQ(ticks[1] - ticks[0], c.spacing) << c.file << " " << c.body;
        EXPECT_EQ(ticks[2] - ticks[1], c.spacing) << c.file << " " << c.body;
        EXPECT_EQ(Log(log.begin() + 6, log.end()), c.end);
    }
    EXPECT_EQ(modelSession().exitCode, 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, Clocked, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
