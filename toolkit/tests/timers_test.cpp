/*
 * Exercises the timer table, the driver calls that start and kill timers, the system command
 * observers and the heartbeat thread. The LoopTest cases move pump.now by hand and call
 * eventReady(), so a timer fires by the test's clock and not by real time. TickCounter receivers
 * write to eventLog, and takeLog() hands back what has gathered since it was last called. The
 * heartbeat case runs against real time, because a second thread does the counting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "runtime/block.h"
#include "toolkit/dispdriver.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/loopfixture.h"
#include "toolkit/timerblocks.h"

namespace qel {

// Counts what its timers and observers send it.
class TickCounter : public Object {
    QEL_CLASS(TickCounter, Object)
public:
    void tick() { eventLog.push_back(name + " tick"); }
    void stopAll();
    std::string name;
    DispDriver* driver = nullptr;
};
QEL_DEFINE_CLASS(TickCounter, nullptr, QEL_METHOD("tick", &TickCounter::tick),
                 QEL_METHOD("stopAll", &TickCounter::stopAll));

void TickCounter::stopAll() {
    eventLog.push_back(name + " stopAll");
    // This runs while the driver is still going through its observers, so cancelling has to cope
    // with a list in use.
    driver->cancelNotifyOnSysCommand(this);
}

namespace {

using L = std::vector<std::string>;

TEST(TimerBlocks, IdsWrapAfter65535AndSkipIdsInUse) {
    TimerBlocks timers;
    Block* kept = Block::new_();
    EXPECT_EQ(timers.add(10, kept, 0), 1);
    std::int16_t id = 0;
    // The rounds hand out ids 2 to 65535 and free each at once, so id 1 is the one left in use at
    // the wrap.
    for (int i = 0; i < 65534; ++i) {
        id = timers.add(10, Block::new_(), 0);
        timers.removeHandleBlockPair(id);
    }
    // The id is a signed 16-bit value and reads as -1 here; the cast gives 65535 back.
    EXPECT_EQ(static_cast<std::uint16_t>(id), 65535);
    // 0 is not given out and 1 still belongs to kept, so the next id is 2.
    EXPECT_EQ(timers.add(10, Block::new_(), 0), 2);
    EXPECT_EQ(timers.mapHandleToBlock(1), kept);
    EXPECT_EQ(timers.mapHandleToBlock(3), nullptr);
    timers.removeHandleBlockPair(1);
    timers.removeHandleBlockPair(2);
    EXPECT_EQ(timers.size(), 0);
}

TEST_F(LoopTest, TimersFireEveryPeriodUntilKilled) {
    auto* counter = TickCounter::new_();
    counter->name = "t";
    const std::int16_t id = driver->setITimerMessageReceiver(100, "tick", counter);
    EXPECT_EQ(TimerBlocks::instance().millisecondsToNext(pump.now), 100);
    // 99 ms is too early, 100 ms fires, 150 ms lies before the second due time and 250 ms is past
    // it: two ticks.
    for (const double later : {0.099, 0.1, 0.15, 0.25}) {
        pump.now = 1000 + later;
        driver->eventReady();
    }
    EXPECT_EQ(takeLog(), (L{"t tick", "t tick"}));
    driver->killTimer(id);
    pump.now += 1;
    driver->eventReady();
    EXPECT_TRUE(takeLog().empty());
    // With no timer left there is nothing to wait for, and the answer is -1.
    EXPECT_EQ(TimerBlocks::instance().millisecondsToNext(pump.now), -1);
    counter->free();
}

TEST_F(LoopTest, TheSingleTimerIsReplacedNotAdded) {
    auto* counter = TickCounter::new_();
    driver->setTimerMessageReceiver(100, "tick", counter);
    driver->setTimerMessageReceiver(200, "tick", counter);
    EXPECT_EQ(TimerBlocks::instance().size(), 1);
    EXPECT_EQ(TimerBlocks::instance().millisecondsToNext(pump.now), 200);
    driver->killTimer();
    driver->killTimer();
    EXPECT_EQ(TimerBlocks::instance().size(), 0);
    counter->free();
}

TEST_F(LoopTest, SystemCommandObserversRunUntilCancelled) {
    auto* a = TickCounter::new_();
    auto* b = TickCounter::new_();
    a->name = "a";
    b->name = "b";
    b->driver = driver;
    driver->notifyOnSysCommandSelector(a, "tick")
        ->notifyOnSysCommandSelector(b, "stopAll")
        ->notifyOnSysCommandSelector(b, "tick");
    driver->sysCommandNotify();
    driver->sysCommandNotify();
    // stopAll cancels both entries of b in the middle of the first round, so its "tick" does not
    // run even there; the second round reaches a alone.
    EXPECT_EQ(takeLog(), (L{"a tick", "b stopAll", "a tick"}));
    driver->cancelNotifyOnSysCommand(a);
    driver->sysCommandNotify();
    EXPECT_TRUE(takeLog().empty());
    a->free();
    b->free();
}

// The heartbeat only counts, and stopping it waits for its thread: the count stands
// still from then on. The deadline only keeps a heartbeat that never counts from
// hanging the test.
TEST(HeartBeat, CountsUntilStopped) {
    DispDriver* d = DispDriver::new_();
    const std::atomic<std::uint32_t>* count = d->setHeartBeatEvery(1);
    EXPECT_EQ(count, d->getHeartBeatCount());
    // The checks use the difference from this value, which stays right for unsigned numbers even
    // if the counter wraps.
    const std::uint32_t start = count->load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count->load() - start < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_GE(count->load() - start, 3u) << "the heartbeat did not count";
    d->stopHeartBeat()->stopHeartBeat();
    const std::uint32_t stopped = count->load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // twenty beats, were it still counting
    EXPECT_EQ(count->load(), stopped);
    d->free();
}

}  // namespace
}  // namespace qel
