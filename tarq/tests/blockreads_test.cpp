// Binary blocks over every back end with the line-feed terminator set: a definite block is
// read by its header's count whatever bytes its data hold, an indefinite one to END; the
// terminator ends only text. The simulator's 1000-point waveform holds line feeds and
// carriage returns among its data.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

#include "tarq/tests/simulatedunits.h"

namespace qel {
namespace {

using namespace tarqtest;

// The simulator's waveform of points 16-bit big-endian samples.
std::string waveform(int points) {
    std::string out;
    for (int i = 0; i < points; ++i) {
        const auto v = static_cast<std::uint16_t>(std::lround(std::sin(2 * std::numbers::pi * i / points) * 16000));
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xff);
    }
    return out;
}

// A whole message read in reads of at most piece bytes; the reason of the last.
Result readMessage(std::int32_t id, std::int32_t piece) {
    Result whole{0, 0, {}};
    for (int reads = 0; reads < 10000; ++reads) {
        const Result r = readFrom(id, piece);
        whole.bytes += r.bytes;
        whole.status = r.status;
        whole.reason = r.reason;
        if (r.status != 0 || (r.reason & ~TQ_REASON_COUNT) != 0) break;
    }
    return whole;
}

class BlockReads : public ::testing::TestWithParam<Backend> {
protected:
    std::int32_t open() {
        const std::int32_t id = tq_open(GetParam().address);
        EXPECT_GT(id, 0) << GetParam().address << ": " << tq_geterrstr(tq_geterrno());
        EXPECT_EQ(tq_termchr(id, '\n'), 0);
        EXPECT_EQ(tq_timeout(id, 2000), 0);
        return id;
    }

    SimulatedUnits units_;
};

TEST_P(BlockReads, ADefiniteBlockIsReadByItsCountWhateverItsDataHold) {
    const std::string data = waveform(1000);
    ASSERT_NE(data.find('\n'), std::string::npos);
    ASSERT_NE(data.find('\r'), std::string::npos);
    const std::string message = "#42000" + data + "\n";
    const std::int32_t id = open();
    // In one read, in reads of a few bytes, and in reads that stop inside the header.
    for (const std::int32_t piece : {4096, 100, 7, 3}) {
        ASSERT_EQ(send(id, "WAV?\n"), 0);
        const Result r = readMessage(id, piece);
        EXPECT_EQ(r.status, 0) << tq_geterrstr(r.status) << " in reads of " << piece;
        EXPECT_EQ(r.bytes.size(), message.size()) << "in reads of " << piece;
        EXPECT_TRUE(r.bytes == message) << "in reads of " << piece;
        EXPECT_EQ(r.reason & ~TQ_REASON_COUNT, GetParam().idnReason) << "in reads of " << piece;
    }
    // Text after a block ends at the terminator again.
    ASSERT_EQ(send(id, "*IDN?\n"), 0);
    EXPECT_EQ(readFrom(id).bytes, "Sim,DVM,1,1.0\n");
    tq_close(id);
}

// Where a link carries END an indefinite block runs to it; a stream has none, so there
// the terminator ends it.
TEST_P(BlockReads, AnIndefiniteBlockRunsToEnd) {
    const std::string whole = "#0" + waveform(1000) + "\n";
    const std::string message = GetParam().carriesEnd ? whole : whole.substr(0, whole.find('\n') + 1);
    const std::int32_t reason = GetParam().carriesEnd ? TQ_REASON_END : TQ_REASON_TERM;
    const std::int32_t id = open();
    for (const std::int32_t piece : {4096, 100}) {
        ASSERT_EQ(send(id, "WAVI?\n"), 0);
        const Result r = readMessage(id, piece);
        EXPECT_EQ(r.status, 0) << tq_geterrstr(r.status);
        EXPECT_TRUE(r.bytes == message) << r.bytes.size() << " bytes in reads of " << piece;
        EXPECT_EQ(r.reason & ~TQ_REASON_COUNT, reason) << "in reads of " << piece;
        EXPECT_EQ(tq_clear(id), 0);
    }
    tq_close(id);
}

TEST_P(BlockReads, ABlockTheClearCutsOffLeavesNothingBehind) {
    const std::int32_t id = open();
    ASSERT_EQ(send(id, "WAV?\n"), 0);
    EXPECT_EQ(readFrom(id, 10).status, 0);  // the header and the first data bytes
    EXPECT_EQ(tq_clear(id), 0);
    ASSERT_EQ(send(id, "*IDN?\n"), 0);
    const Result r = readFrom(id);
    EXPECT_EQ(r.status, 0) << tq_geterrstr(r.status);
    EXPECT_EQ(r.bytes, "Sim,DVM,1,1.0\n");
    tq_close(id);
}

// A stream brings what arrived, however many answers that holds: each read still ends
// with its own message, the rest waits for the next.
TEST(StreamReads, AnswersThatArriveTogetherAreReadOneByOne) {
    SimulatedUnits units;
    const std::string block = "#42000" + waveform(1000) + "\n";
    for (const char* unit : {"COM1", "dvmtcp", "gpib3,5"}) {
        const std::int32_t id = tq_open(unit);
        ASSERT_GT(id, 0) << unit;
        ASSERT_EQ(send(id, "*IDN?\n"), 0);
        ASSERT_EQ(send(id, "WAV?\n"), 0);
        ASSERT_EQ(send(id, "*IDN?\n"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(readFrom(id).bytes, "Sim,DVM,1,1.0\n") << unit;
        const Result r = readMessage(id, 4096);
        EXPECT_EQ(r.reason, TQ_REASON_TERM) << unit;
        EXPECT_TRUE(r.bytes == block) << unit << ": " << r.bytes.size() << " bytes";
        EXPECT_EQ(readFrom(id).bytes, "Sim,DVM,1,1.0\n") << unit;
        tq_close(id);
    }
}

INSTANTIATE_TEST_SUITE_P(Tarq, BlockReads, ::testing::ValuesIn(backends),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel
