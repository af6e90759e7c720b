// The serial back end against a pseudo-terminal whose other side the test plays.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "runtime/testsupport/tempfolder.h"
#include "tarq/tarq.h"
#include "tarq/tests/ptypeer.h"

namespace qel {
namespace {

class SerialUnit : public ::testing::Test {
protected:
    SerialUnit() : units_("QEL_TARQ_UNITS", folder_.write("tarq.units", "9 COM1 serial " + peer_.slave() + "\n").c_str()) {}

    // Opens COM1 with a line-feed terminator and the given time-out.
    std::int32_t open(std::int32_t timeout = 2000) {
        const std::int32_t id = tq_open("COM1");
        EXPECT_GT(id, 0) << tq_geterrstr(tq_geterrno());
        EXPECT_EQ(tq_termchr(id, '\n'), 0);
        EXPECT_EQ(tq_timeout(id, timeout), 0);
        return id;
    }

    struct Read {
        std::int32_t status, reason;
        std::string bytes;
    };
    static Read read(std::int32_t id, std::int32_t count) {
        std::string buffer(static_cast<std::size_t>(count), '\0');
        std::int32_t reason = -1, actual = -1;
        const std::int32_t status = tq_read(id, buffer.data(), count, &reason, &actual);
        buffer.resize(static_cast<std::size_t>(std::max(actual, 0)));
        return {status, reason, buffer};
    }

    TempFolder folder_;
    PtyPeer peer_;
    ScopedEnv units_;
};

TEST_F(SerialUnit, QueryRoundTripGivesTheReasonBits) {
    const std::int32_t id = open();
    std::int32_t written = 0;
    ASSERT_EQ(tq_write(id, "*IDN?\n", 6, 1, &written), 0);
    EXPECT_EQ(written, 6);
    EXPECT_EQ(peer_.received(), "*IDN?\n");
    peer_.send("Sim,PSU,1,2\nSim,PSU,1,2\n#14ab\ncd\nabcdef");
    const struct {
        std::int32_t count, reason;
        const char* bytes;
    } reads[] = {
        {100, TQ_REASON_TERM, "Sim,PSU,1,2\n"},
        {12, TQ_REASON_TERM | TQ_REASON_COUNT, "Sim,PSU,1,2\n"},
        {100, TQ_REASON_TERM, "#14ab\ncd\n"},  // the line feed inside the block does not end it
        {4, TQ_REASON_COUNT, "abcd"},
        {2, TQ_REASON_COUNT, "ef"},
    };
    for (const auto& r : reads) {
        const Read got = read(id, r.count);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.reason, r.reason) << r.bytes;
        EXPECT_EQ(got.bytes, r.bytes);
    }
    EXPECT_EQ(tq_close(id), 0);
    EXPECT_EQ(tq_close(id), TQ_EBADID);
}

TEST_F(SerialUnit, TimeOutKeepsThePartialAnswer) {
    const std::int32_t id = open(200);
    peer_.send("1.25");
    const auto start = std::chrono::steady_clock::now();
    const Read got = read(id, 100);
    const auto waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(got.status, TQ_ETIMEOUT);
    EXPECT_EQ(tq_geterrno(), TQ_ETIMEOUT);
    EXPECT_EQ(got.bytes, "1.25");
    EXPECT_GE(waited, 160);
    EXPECT_LE(waited, 240);
    tq_close(id);
}

TEST_F(SerialUnit, ALostPortGivesConnectionLost) {
    const std::int32_t id = open();
    peer_.hangUp();
    EXPECT_EQ(read(id, 10).status, TQ_ECONNLOST);
    tq_close(id);
}

TEST_F(SerialUnit, AnotherSessionsLockRefusesUntilReleased) {
    const std::int32_t first = open(), second = open(100);
    EXPECT_EQ(tq_unlock(first), TQ_ENOTLOCKED);
    ASSERT_EQ(tq_lock(first), 0);
    EXPECT_EQ(tq_lock(second), TQ_ELOCKED);
    EXPECT_EQ(tq_unlock(first), 0);
    EXPECT_EQ(tq_lock(second), 0);
    tq_close(first);
    tq_close(second);
}

TEST_F(SerialUnit, WakeUpDescriptorEndsABlockedRead) {
    const std::int32_t id = open(30000);
    int wake[2];
    ASSERT_EQ(::pipe(wake), 0);
    ASSERT_EQ(tq_wakefd(wake[0]), 0);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(::write(wake[1], "x", 1), 1);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read(id, 10).status, TQ_EABORTED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    stopper.join();
    tq_wakefd(-1);
    ::close(wake[0]);
    ::close(wake[1]);
    tq_close(id);
}

TEST_F(SerialUnit, LineSettingsAreCheckedAndBytesWaitingCounted) {
    const std::int32_t id = open();
    const struct {
        std::int32_t request, value, status;
    } settings[] = {
        // A pseudo-terminal keeps no parity or character width: only their checks show here.
        {1, 19200, 0}, {1, 12345, TQ_EPARAM}, {2, 5, TQ_EPARAM}, {3, 2, 0},  {3, 3, TQ_EPARAM},
        {4, 9, TQ_EPARAM},     {5, 2, 0}, {5, 3, TQ_ENOTSUPPORTED}, {10, 512, 0}, {9, 1, 0},
    };
    for (const auto& s : settings)
        EXPECT_EQ(tq_serialctrl(id, s.request, s.value), s.status) << s.request << " " << s.value;
    peer_.send("12345");
    std::int32_t waiting = 0;
    for (int tries = 0; tries < 100 && waiting < 5; ++tries) {
        ASSERT_EQ(tq_serialstat(id, 14, &waiting), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(waiting, 5);
    EXPECT_EQ(read(id, 2).bytes, "12");
    ASSERT_EQ(tq_serialstat(id, 14, &waiting), 0);
    EXPECT_EQ(waiting, 3);
    tq_close(id);
}

TEST_F(SerialUnit, BadAddressesAndSessions) {
    EXPECT_EQ(tq_open("COM7"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_ENOTFOUND);
    EXPECT_EQ(tq_open("COM1,5"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_EADDRESS);
    std::int32_t reason = 0, actual = 0;
    char byte = 0;
    EXPECT_EQ(tq_read(12345, &byte, 1, &reason, &actual), TQ_EBADID);
    EXPECT_EQ(tq_gpibsendcmd(open(), "?", 1), TQ_ENOTSUPPORTED);
}

}  // namespace
}  // namespace qel
