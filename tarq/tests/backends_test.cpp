// Every back end against the instrument simulator: the same instrument reached over a
// pseudo-terminal, raw TCP, VXI-11, the VXI-11 gateway's GPIB, a map unit and the GPIB
// bus library (its stand-in forwards to the simulator's bus).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tarq/tests/simulatedunits.h"

namespace qel {
namespace {

using namespace tarqtest;

// Runs each test once per entry of backends; the entry holds the address, the read reason to
// expect and the kind of locking, where the transports differ.
class EveryBackend : public ::testing::TestWithParam<Backend> {
protected:
    // Uses EXPECT and not ASSERT because googletest's fatal checks need a function returning void.
    // After a failed open the test therefore runs on with id 0.
    std::int32_t open(std::int32_t timeout = 2000) {
        const std::int32_t id = tq_open(GetParam().address);
        EXPECT_GT(id, 0) << GetParam().address << ": " << tq_geterrstr(tq_geterrno());
        EXPECT_EQ(tq_termchr(id, '\n'), 0);
        EXPECT_EQ(tq_timeout(id, timeout), 0);
        return id;
    }
    // The ASSERT here leaves only this helper, not the test that called it.
    void expectIdn(std::int32_t id) {
        ASSERT_EQ(send(id, "*IDN?\n"), 0);
        const Result r = readFrom(id);
        EXPECT_EQ(r.status, 0) << tq_geterrstr(r.status);
        EXPECT_EQ(r.bytes, "Sim,DVM,1,1.0\n");
        EXPECT_EQ(r.reason, GetParam().idnReason);
    }

    // googletest builds a new fixture for every test, so a killed simulator or a fault set in one
    // does not reach the next.
    SimulatedUnits units_;
};

TEST_P(EveryBackend, IdnRoundTrip) {
    const std::int32_t id = open();
    expectIdn(id);
    // The second query shows that the first left nothing unread behind.
    expectIdn(id);
    EXPECT_EQ(tq_close(id), 0);
}

TEST_P(EveryBackend, TheDefaultsEndATextAnswerAtTheLineFeed) {
    // Opened directly, not through open(), so neither terminator nor time-out is set and the
    // link's own defaults are what is tested.
    const std::int32_t id = tq_open(GetParam().address);
    ASSERT_GT(id, 0) << tq_geterrstr(tq_geterrno());
    expectIdn(id);
    EXPECT_EQ(tq_timeout(id, -1), TQ_EPARAM);
    EXPECT_EQ(tq_geterrno(), TQ_EPARAM);
    tq_close(id);
}

// A load only delays the end, so the bound above is loose: it still tells the time set from
// twice it, from the 2 s set by default and from a read that never ends.
TEST_P(EveryBackend, TimeOutEndsTheReadNearTheTimeSet) {
    const std::int32_t id = open(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readFrom(id).status, TQ_ETIMEOUT);
    const double waited = millisecondsSince(start);
    // 60 ms of slack below the 300 set, so a read that gives up at once still fails the test.
    EXPECT_GE(waited, 240);
    EXPECT_LT(waited, 600);
    tq_close(id);
}

TEST_P(EveryBackend, AKilledSimulatorIsALostConnection) {
    const std::int32_t id = open();
    expectIdn(id);
    units_.killSimulator();
    const std::int32_t written = send(id, "*IDN?\n");
    // The loss may show in the write already or only in the read after it, depending on the
    // transport; either one must say TQ_ECONNLOST.
    EXPECT_EQ(written ? written : readFrom(id).status, TQ_ECONNLOST);
    // Once lost, every later call says so, even a write the system would still take.
    EXPECT_EQ(send(id, "*IDN?\n"), TQ_ECONNLOST);
    EXPECT_EQ(readFrom(id).status, TQ_ECONNLOST);
    tq_close(id);
}

TEST_P(EveryBackend, AnotherLinksLockRefuses) {
    const std::int32_t id = open(200);
    switch (GetParam().locking) {
    case Locking::none: EXPECT_EQ(tq_lock(id), TQ_ENOTSUPPORTED); break;
    case Locking::otherSession: {
        const std::int32_t other = open(200);
        // Unlocking a lock that was not taken is an error of its own, checked before the lock is
        // taken.
        EXPECT_EQ(tq_unlock(other), TQ_ENOTLOCKED);
        ASSERT_EQ(tq_lock(other), 0);
        EXPECT_EQ(tq_lock(id), TQ_ELOCKED);
        tq_close(other);
        // Closing the other session has released its lock, so this one gets it without an explicit
        // unlock.
        EXPECT_EQ(tq_lock(id), 0);
        break;
    }
    case Locking::simulatorFault:
        // Here the simulator plays the other holder, and data calls are refused as well as the
        // lock.
        units_.sim().control("fault dvm lock");
        EXPECT_EQ(tq_lock(id), TQ_ELOCKED);
        EXPECT_EQ(send(id, "*IDN?\n"), TQ_ELOCKED);
        units_.sim().control("fault dvm unlock");
        EXPECT_EQ(tq_lock(id), 0);
        EXPECT_EQ(tq_unlock(id), 0);
        break;
    }
    tq_close(id);
}

TEST_P(EveryBackend, WakeUpDescriptorEndsABlockedReadAndTheLinkGoesOn) {
    // The 30 s time-out is far above the 5 s bound below, so a read that ends in time was ended by
    // the descriptor.
    const std::int32_t id = open(30000);
    int wake[2];
    ASSERT_EQ(::pipe(wake), 0);
    ASSERT_EQ(tq_wakefd(wake[0]), 0);
    std::thread stopper([&] {
        // Gives the read time to block before the byte arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(::write(wake[1], "x", 1), 1);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readFrom(id).status, TQ_EABORTED);
    EXPECT_LT(millisecondsSince(start), 5000);
    stopper.join();
    // The byte is never read from the pipe, so the descriptor stays readable and would abort the
    // next read too. It is taken back before the pipe is closed.
    tq_wakefd(-1);
    ::close(wake[0]);
    ::close(wake[1]);
    EXPECT_EQ(tq_timeout(id, 2000), 0);
    expectIdn(id);
    tq_close(id);
}

TEST_P(EveryBackend, APeerThatDropsTheLinkMidAnswerIsALostConnection) {
    const std::int32_t id = open();
    units_.sim().control("fault dvm disconnect");
    ASSERT_EQ(send(id, "*IDN?\n"), 0);
    const Result r = readFrom(id);
    EXPECT_EQ(r.status, TQ_ECONNLOST) << r.bytes;
    tq_close(id);
}

TEST_P(EveryBackend, AHugeBlockHeaderEndsTheReadAtItsCountOrTimeOut) {
    const std::int32_t id = open(300);
    units_.sim().control("fault dvm hugeheader");
    ASSERT_EQ(send(id, "CURV?\n"), 0);
    const Result r = readFrom(id, 64);
    // The 64 bytes asked for may all arrive, or the instrument may stop short and the time-out
    // ends the read; both are right.
    EXPECT_TRUE(r.status == 0 || r.status == TQ_ETIMEOUT) << r.status;
    // rfind with position 0 can match only at the start, so this checks for a prefix.
    EXPECT_EQ(r.bytes.rfind("#9999999999", 0), 0u) << r.bytes;
    // Clears away what is left of the block, so that the identity that follows is read from its
    // beginning.
    EXPECT_EQ(tq_clear(id), 0);
    expectIdn(id);
    tq_close(id);
}

// The entry's name becomes the end of the test's name, so it must be unique and made of characters
// googletest accepts.
INSTANTIATE_TEST_SUITE_P(Tarq, EveryBackend, ::testing::ValuesIn(backends),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel

namespace qel {
namespace {

using namespace tarqtest;

// The commands a controller at address 0 sends to make device the listener or the talker.
std::string listenCommands(int device) { return {'?', '@', static_cast<char>(0x20 + device)}; }
// For device 5 this gives "? E", as 0x40 + 5 is 'E', and the listen form gives "?@%", as 0x20 + 5
// is '%'. '?' first removes the earlier listeners.
std::string talkCommands(int device) { return {'?', ' ', static_cast<char>(0x40 + device)}; }

std::int32_t command(std::int32_t id, const std::string& bytes) {
    return tq_gpibsendcmd(id, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Asks the instrument at address its identity through the interface session id.
std::string identity(std::int32_t id, int address) {
    // The order matters: the instrument must listen before the query is sent and talk before the
    // answer is read. The closing untalk and unlisten leave the bus free for the next address.
    EXPECT_EQ(command(id, listenCommands(address)), 0);
    EXPECT_EQ(send(id, "*IDN?\n"), 0);
    EXPECT_EQ(command(id, talkCommands(address)), 0);
    const Result r = readFrom(id);
    EXPECT_EQ(r.status, 0) << tq_geterrstr(r.status);
    EXPECT_EQ(command(id, "_?"), 0);  // untalk, unlisten
    return r.bytes;
}

// For tests tied to particular units, which they open by name, instead of running over every back
// end.
class BusAndServiceRequests : public ::testing::Test {
protected:
    std::int32_t open(const char* unit) {
        const std::int32_t id = tq_open(unit);
        EXPECT_GT(id, 0) << tq_geterrstr(tq_geterrno());
        EXPECT_EQ(tq_termchr(id, '\n'), 0);
        EXPECT_EQ(tq_timeout(id, 2000), 0);
        return id;
    }
    std::int32_t status(std::int32_t id, std::int32_t request) {
        // Starts at -1, so a failed query is not taken for a line state of 0 or 1.
        std::int32_t value = -1;
        EXPECT_EQ(tq_gpibbusstatus(id, request, &value), 0);
        return value;
    }

    SimulatedUnits units_;
};

TEST_F(BusAndServiceRequests, GatewayCarriesTheCommandBytesToTheBus) {
    const std::int32_t id = open("gpib1");
    EXPECT_EQ(status(id, 4), 1);
    EXPECT_EQ(status(id, 5), 1);
    EXPECT_EQ(identity(id, 5), "Sim,DVM,1,1.0\n");
    EXPECT_EQ(identity(id, 7), "Sim,SCOPE,2,2.0\n");
    const std::string transcript = units_.sim().control("transcript");
    // These lines show the command bytes on the simulated bus itself, in the order identity sent
    // them.
    EXPECT_NE(transcript.find("gpib - cmd ATN,UNL,TAD0,LAD5 \"?@%\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("gpib dvm in END \"*IDN?\\n\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("gpib - cmd ATN,UNL,LAD0,TAD7 \"? G\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("gpib scope in END \"*IDN?\\n\""), std::string::npos) << transcript;
    tq_close(id);
}

TEST_F(BusAndServiceRequests, MapUnitRoutesToTheAddressedInstruments) {
    const std::int32_t id = open("gpib2");
    EXPECT_EQ(status(id, 5), 1);
    EXPECT_EQ(identity(id, 5), "Sim,DVM,1,1.0\n");
    EXPECT_EQ(identity(id, 7), "Sim,SCOPE,2,2.0\n");
    const std::string transcript = units_.sim().control("transcript");
    // The same identities as through the gateway, but the transcript now has them as VXI-11
    // messages to each instrument, not as bus traffic.
    EXPECT_NE(transcript.find("vxi11 dvm in END \"*IDN?\\n\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("vxi11 scope in END \"*IDN?\\n\""), std::string::npos) << transcript;
    // A serial poll answers the talker's status byte with END.
    EXPECT_EQ(command(id, std::string("? E\x18", 4)), 0);
    const Result poll = readFrom(id, 1);
    EXPECT_EQ(poll.status, 0);
    EXPECT_EQ(poll.reason, TQ_REASON_END | TQ_REASON_COUNT);
    EXPECT_EQ(command(id, "\x19_"), 0);
    EXPECT_NE(units_.sim().control("transcript").find("vxi11 dvm cmd readstb"), std::string::npos);
    // Nobody is mapped at 9: no listener, nothing sent.
    EXPECT_EQ(command(id, listenCommands(9)), 0);
    EXPECT_EQ(status(id, 3), 0);
    EXPECT_EQ(send(id, "*RST\n"), TQ_ENOLISTENER);
    // The transcript covers the whole test, so the missing text shows that the refused write
    // reached no instrument.
    EXPECT_EQ(units_.sim().control("transcript").find("*RST"), std::string::npos);
    // The unit itself is held by its session, as an interface a program captures.
    EXPECT_EQ(tq_lock(id), 0);
    // A second lock is refused even to the session that holds the first: locks do not nest.
    EXPECT_EQ(tq_lock(id), TQ_ELOCKED);
    EXPECT_EQ(tq_unlock(id), 0);
    EXPECT_EQ(tq_unlock(id), TQ_ENOTLOCKED);
    tq_close(id);
}

// Atomic because the handler may run on another thread than the test that reads the count.
std::atomic<int> serviceRequests{0};
void countServiceRequest(std::int32_t) { ++serviceRequests; }

TEST_F(BusAndServiceRequests, AServiceRequestReachesTheHandlerOnceHandlersAreReleased) {
    const std::int32_t id = open("gpib1");
    serviceRequests = 0;
    ASSERT_EQ(tq_introff(), 0);
    ASSERT_EQ(tq_onsrq(id, countServiceRequest), 0);
    units_.sim().control("srq dvm");
    // Time enough for the request to arrive, so the 0 below shows it being held, not merely late.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(serviceRequests, 0);
    // Delivered before the release returns.
    ASSERT_EQ(tq_intron(), 0);
    // Checked with no wait, which is what proves delivery inside tq_intron.
    EXPECT_EQ(serviceRequests, 1);
    EXPECT_EQ(status(id, 2), 1);
    EXPECT_EQ(tq_onsrq(id, nullptr), 0);
    tq_close(id);
}

std::atomic<std::int32_t> requestingSession{0};
void noteServiceRequest(std::int32_t id) {
    requestingSession = id;
    ++serviceRequests;
}

// Waits at most 500 times 10 ms, 5 s in all. The final comparison is for equality, so a handler
// called too often fails as well.
bool waitForServiceRequests(int count) {
    for (int tries = 0; tries < 500 && serviceRequests < count; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return serviceRequests == count;
}

// Every way an instrument's service request reaches a handler: the VXI-11 interrupt
// channel, the status byte asked over a stream, the bus's SRQ line, and map units of them.
TEST_F(BusAndServiceRequests, AnInstrumentsServiceRequestReachesTheHandlerOnEveryTransport) {
    for (const char* unit : {"dvm", "dvmtcp", "COM1", "gpib2,5", "gpib3,5", "gpib1"}) {
        const std::int32_t id = open(unit);
        serviceRequests = 0;
        requestingSession = 0;
        ASSERT_EQ(tq_onsrq(id, noteServiceRequest), 0) << unit;
        // A query answered before leaves the status byte free to be asked again.
        if (unit != std::string("gpib1")) {
            ASSERT_EQ(send(id, "*IDN?\n"), 0);
            EXPECT_EQ(readFrom(id).bytes, "Sim,DVM,1,1.0\n") << unit;
        }
        units_.sim().control("srq dvm");
        EXPECT_TRUE(waitForServiceRequests(1)) << unit << ": " << serviceRequests;
        EXPECT_EQ(requestingSession, id) << unit;
        // Once per request; cleared, and known to be, a new request calls it again.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Still 1 after the pause: a request that stays pending must not call the handler again.
        EXPECT_EQ(serviceRequests, 1) << unit;
        if (unit != std::string("gpib1")) {
            // *CLS clears the status, and the answer to *OPC? shows the instrument has carried
            // that out before the next request is raised.
            ASSERT_EQ(send(id, "*CLS;*OPC?\n"), 0);
            EXPECT_EQ(readFrom(id).bytes, "1\n") << unit;
            // Leaves time for the cleared status to be noticed, or the next request would look
            // like the old one.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            units_.sim().control("srq dvm");
            EXPECT_TRUE(waitForServiceRequests(2)) << unit << ": " << serviceRequests;
            ASSERT_EQ(send(id, "*CLS;*OPC?\n"), 0);
            EXPECT_EQ(readFrom(id).bytes, "1\n") << unit;
        }
        EXPECT_EQ(tq_onsrq(id, nullptr), 0);
        tq_close(id);
    }
}

// Asking the status byte never comes between a query of the caller's and its answer.
TEST_F(BusAndServiceRequests, AskingTheStatusByteLeavesTheCallersAnswersAlone) {
    for (const char* unit : {"dvmtcp", "COM1", "gpib3,5"}) {
        const std::int32_t id = open(unit);
        ASSERT_EQ(tq_onsrq(id, noteServiceRequest), 0) << unit;
        for (int k = 0; k < 5; ++k) {
            ASSERT_EQ(send(id, "*IDN?\n"), 0);
            // Opens a gap between query and answer, where a status query from the library could
            // slip in.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const Result r = readFrom(id);
            EXPECT_EQ(r.status, 0) << unit << ": " << tq_geterrstr(r.status);
            EXPECT_EQ(r.bytes, "Sim,DVM,1,1.0\n") << unit;
        }
        ASSERT_EQ(send(id, "WAV?\n"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // 2007 bytes are the 10 of the first read and the 1997 of the second. The split puts
        // another pause in the middle of one answer.
        std::string block(2007, '\0');
        std::int32_t reason = 0, actual = 0;
        EXPECT_EQ(tq_read(id, block.data(), 10, &reason, &actual), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(tq_read(id, block.data() + 10, 1997, &reason, &actual), 0);
        // Both bits are due: the last byte is the terminator and also fills the count.
        EXPECT_EQ(reason, TQ_REASON_TERM | TQ_REASON_COUNT) << unit;
        // An empty error queue shows that the instrument saw no query interrupted.
        ASSERT_EQ(send(id, "SYST:ERR?\n"), 0);
        EXPECT_EQ(readFrom(id).bytes, "0,\"No error\"\n") << unit;
        EXPECT_EQ(tq_onsrq(id, nullptr), 0);
        tq_close(id);
    }
}

TEST(LanUnit, OpensAVxi11DeviceOnTheHostInBrackets) {
    SimulatedUnits units;
    // With a port, and by the host alone through its port mapper.
    for (const std::string& address : {"lan[127.0.0.1:" + units.sim().value("vxi11") + "]:inst1", std::string("lan[127.0.0.1]:inst1"),
                                      std::string("lan[localhost]:inst1")}) {
        const std::int32_t id = tq_open(address.c_str());
        ASSERT_GT(id, 0) << address << ": " << tq_geterrstr(tq_geterrno());
        ASSERT_EQ(send(id, "*IDN?\n"), 0);
        EXPECT_EQ(readFrom(id).bytes, "Sim,SCOPE,2,2.0\n") << address;
        tq_close(id);
    }
    // 395183 is the program number of the VXI-11 core channel. The entry shows that an address
    // without a port had it looked up.
    EXPECT_NE(units.sim().control("transcript").find("vxi11 - cmd GETPORT \"395183,1\""), std::string::npos);
    // In turn: no device after the bracket, a bracket left open, port 0, and no host.
    for (const char* bad : {"lan[127.0.0.1]", "lan[127.0.0.1:inst1", "lan[127.0.0.1:0]:inst1", "lan[]:inst1"}) {
        EXPECT_EQ(tq_open(bad), 0) << bad;
        EXPECT_EQ(tq_geterrno(), TQ_EADDRESS) << bad;
    }
}

}  // namespace
}  // namespace qel
