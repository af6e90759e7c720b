// The serial back end against a pseudo-terminal whose other side the test plays: what
// the simulator cannot send (several answers at once, a partial answer) and the line
// settings. The checks every back end shares are in backends_test.cpp.

#include <gtest/gtest.h>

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

// A driver reads its answer a byte at a time: each byte comes in order, the terminator ends
// the answer, and the next answer, already arrived, is left whole for the next read.
TEST_F(SerialUnit, AnAnswerReadByteByByteLeavesTheNextAnswerWhole) {
    const std::int32_t id = open();
    peer_.send("+1.5E+00\n0,\"No error\"\n");
    std::string answer;
    std::int32_t reason = 0;
    for (int i = 0; i < 20 && !(reason & TQ_REASON_TERM); ++i) {
        const Read got = read(id, 1);
        ASSERT_EQ(got.status, 0);
        answer += got.bytes;
        reason = got.reason;
    }
    EXPECT_EQ(answer, "+1.5E+00\n");
    EXPECT_EQ(reason, TQ_REASON_TERM | TQ_REASON_COUNT);
    const Read next = read(id, 100);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.reason, TQ_REASON_TERM);
    EXPECT_EQ(next.bytes, "0,\"No error\"\n");
    tq_close(id);
}

TEST_F(SerialUnit, TimeOutKeepsThePartialAnswer) {
    const std::int32_t id = open(100);
    peer_.send("1.25");
    const Read got = read(id, 100);
    EXPECT_EQ(got.status, TQ_ETIMEOUT);
    EXPECT_EQ(tq_geterrno(), TQ_ETIMEOUT);
    EXPECT_EQ(got.bytes, "1.25");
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
