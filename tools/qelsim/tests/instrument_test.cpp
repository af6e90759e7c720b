/*
 * Drives an Instrument directly, without transport or event loop, to check its parsing, status
 * reporting, error queue, delays, waveform blocks and faults. Most tests build the same small
 * voltmeter from dvmSpec(), send it text through ask() and compare the whole answer. Settings,
 * errors and status stay in the instrument between messages, so the order of the calls within a
 * test matters. Tests that look at an answer before it is read call receive() themselves and leave
 * it pending.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "tools/qelsim/instrument.h"
#include "tools/qelsim/waveform.h"

namespace qel::qelsim {
namespace {

// The query CONF? names a placeholder that has no setting, to show that such text stays as
// written. The block has 8 points of 2 bytes, hence 16 bytes of data.
InstrumentSpec dvmSpec() {
    InstrumentSpec spec;
    spec.name = "dvm";
    spec.idn = "Maker,DVM,1,2";
    spec.settings = {{"VOLT:RANG", "10", {"1", "10", "AUTO"}}, {"LABEL", "none", {}}};
    spec.commands = {"INIT", "*PSC"};
    spec.queries = {{"CONF?", "VOLT {VOLT:RANG} {LABEL} {UNKNOWN}"}, {"*LRN?", "VOLT:RANG {VOLT:RANG}"}};
    spec.blocks = {{"CURV?", SampleFormat::Int16, true, true, 8}};
    return spec;
}

// Sends a message and answers the whole answer ("" when none came).
std::string ask(Instrument& instrument, const std::string& message) {
    // The null origin stands for no link; ask() takes the answer itself, without waiting for
    // readyAt.
    instrument.receive(message, nullptr, Clock::now());
    const Answer* answer = instrument.answer();
    return answer ? instrument.take(answer->left()) : "";
}

// One instrument serves all the cases in turn, so later rows see what earlier ones left. The row
// with four faulty commands queues four errors, and the row after it reads 48 from the event
// register: 32 for the command errors and 16 for the execution errors. Its second read gives 0, as
// reading clears the register. The quoted "a;b" shows that a semicolon within quotes does not
// split a message.
TEST(QelsimInstrument, AnswersQueriesSettingsAndCommonCommands) {
    Instrument dvm(dvmSpec());
    struct Case {
        const char* message;
        const char* answer;
    } cases[] = {
        {"*IDN?\n", "Maker,DVM,1,2\n"},
        {"*idn?", "Maker,DVM,1,2\n"},
        {"CONF?", "VOLT 10 none {UNKNOWN}\n"},
        {"volt:rang auto;:VOLT:RANG?;LABEL \"a;b\";LABEL?", "AUTO;\"a;b\"\n"},
        {"INIT", ""},
        {"*RST;VOLT:RANG?", "10\n"},
        {"*ESE 36;*ESE?;*SRE 16;*SRE?;*OPC?;*TST?", "36;16;1;0\n"},
        {"SYST:ERR?", "0,\"No error\"\n"},
        {"VOLT:RANG 7;NOPE;VOLT:RANG;*ESE 300;SYST:ERR?;SYST:ERR?;SYST:ERR?;SYST:ERR?;SYST:ERR?",
         "-224,\"Illegal parameter value\";-113,\"Undefined header\";-109,\"Missing parameter\";"
         "-224,\"Illegal parameter value\";0,\"No error\"\n"},
        {"*ESR?;*ESR?", "48;0\n"},
        {"*lrn?;*PSC 1;*IDN?", "VOLT:RANG 10;Maker,DVM,1,2\n"},
        {"*NOPE;*NOPE?;SYST:ERR?;SYST:ERR?;SYST:ERR?", "-113,\"Undefined header\";-113,\"Undefined header\";0,\"No error\"\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ask(dvm, c.message), c.answer) << c.message;
}

// Follows the count of service requests through each change of status. The mask 20 is 16 for a
// waiting answer plus 4 for the error queue, and each new reason to ask for service must raise the
// count by exactly one.
TEST(QelsimInstrument, StatusByteSumsUpAndRequestsServiceOnce) {
    Instrument dvm(dvmSpec());
    int requests = 0;
    dvm.status().onServiceRequest = [&] { ++requests; };
    ask(dvm, "*SRE 20");  // message available, error queue
    EXPECT_EQ(requests, 0);
    dvm.receive("*IDN?", nullptr, Clock::now());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(dvm.status().byte(), Status::messageBit | Status::serviceBit);
    // A serial poll answers the latched request and clears it; the summary stays.
    EXPECT_EQ(dvm.status().poll(), Status::messageBit | Status::serviceBit);
    // The first poll gave 16 + 64; the second gives 16, since the answer is still unread.
    EXPECT_EQ(dvm.status().poll(), Status::messageBit);
    // Asks for more than is left, which empties the answer, so that the next message does not
    // interrupt it.
    dvm.take(100);
    ask(dvm, "NOPE");
    // The undefined header put an entry in the error queue, whose bit is in the mask.
    EXPECT_EQ(requests, 2);
    // Errors and the request; the answer being made is not yet a message available.
    EXPECT_EQ(ask(dvm, "*STB?"), "68\n");
    ask(dvm, "*CLS");
    EXPECT_EQ(dvm.status().byte(), 0);
    dvm.status().requestService();
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(dvm.status().poll(), Status::userBit | Status::serviceBit);
    // Enabled or not, the instrument's own request is announced once.
    ask(dvm, "*CLS;*SRE 1");
    // The mask now holds the bit of the instrument's own request, so both the bit and the direct
    // call could announce it; the count still rises by one, from 3 to 4.
    dvm.status().requestService();
    EXPECT_EQ(requests, 4);
}

// The 20 errors do not all fit. The 17th read gives the overflow entry and the 18th finds the
// queue empty, so later errors neither add entries nor push out the overflow.
TEST(QelsimInstrument, ErrorQueueOverflowsIntoItsLastEntry) {
    Instrument dvm(dvmSpec());
    for (int i = 0; i < 20; ++i) ask(dvm, "NOPE");
    std::string last;
    for (int i = 0; i < 17; ++i) last = ask(dvm, "SYST:ERR?");
    EXPECT_EQ(last, "-350,\"Queue overflow\"\n");
    EXPECT_EQ(ask(dvm, "SYST:ERR?"), "0,\"No error\"\n");
}

// The identity is never taken. The second message drops it and queues -410 before its own query
// runs, so that query already reports the interruption.
TEST(QelsimInstrument, NewMessageInterruptsAnUnreadAnswer) {
    Instrument dvm(dvmSpec());
    dvm.receive("*IDN?", nullptr, Clock::now());
    EXPECT_EQ(ask(dvm, "SYST:ERR?"), "-410,\"Query INTERRUPTED\"\n");
}

// The message holds two commands at 0.25 s each, and the answer adds 0.5 s: 1000 ms in all. The
// time is passed in and compared, so the test does not sleep.
TEST(QelsimInstrument, AnswerWaitsForItsDelays) {
    InstrumentSpec spec = dvmSpec();
    spec.delays = {0.5, 0, 0.25};
    Instrument dvm(spec);
    const Clock::time_point now = Clock::now();
    dvm.receive("INIT;*OPC?", nullptr, now);
    ASSERT_NE(dvm.answer(), nullptr);
    EXPECT_EQ(dvm.answer()->readyAt - now, std::chrono::milliseconds(1000));
}

// The int16 value of point i of a big-endian block.
int bigInt16(const std::string& data, std::size_t i) {
    // The bytes go through unsigned char so that a high bit is not spread by sign extension; the
    // last cast restores the sign. 0xC1 0x80 gives 49536, which is -16000 as int16.
    return static_cast<std::int16_t>((static_cast<unsigned char>(data[2 * i]) << 8) | static_cast<unsigned char>(data[2 * i + 1]));
}

// In "#216" the 2 counts the digits that follow and 16 the data bytes: 8 points of 2 bytes. The
// wave peaks a quarter of the way through and has its trough at three quarters, so points 2 and 6
// of 8 hold the extremes.
TEST(QelsimInstrument, BlocksCarryTheWaveformInTheirFormat) {
    BlockSpec spec{"W?", SampleFormat::Int16, true, true, 8};
    const std::string block = waveBlock(spec);
    ASSERT_EQ(block.substr(0, 4), "#216");
    EXPECT_EQ(bigInt16(block.substr(4), 2), 16000);
    EXPECT_EQ(bigInt16(block.substr(4), 6), -16000);

    // An indefinite block starts with "#0" and gives no length: 2 bytes of header, then 4 points
    // of 4 bytes. Point 1 of 4 is the peak.
    spec = {"W?", SampleFormat::Real32, false, false, 4};
    const std::string real = waveBlock(spec);
    ASSERT_EQ(real.size(), 2u + 16u);
    EXPECT_EQ(real.substr(0, 2), "#0");
    float value = 0;
    std::memcpy(&value, real.data() + 2 + 4, 4);  // little-endian host
    EXPECT_FLOAT_EQ(value, 1.0f);

    spec = {"W?", SampleFormat::Real64, true, true, 4};
    const std::string big = waveBlock(spec);
    EXPECT_EQ(big.substr(0, 4), "#232");
    EXPECT_EQ(static_cast<unsigned char>(big[4 + 8]), 0x3F);  // 1.0 = 3FF0..., high byte first

    // The short block still announces 16 bytes but carries 8. The huge header announces 999999999
    // bytes before the usual 16.
    EXPECT_EQ(waveBlock({"W?", SampleFormat::Int16, true, true, 8}, BlockFlaw::Short), "#216" + block.substr(4, 8));
    EXPECT_EQ(waveBlock({"W?", SampleFormat::Int16, true, true, 8}, BlockFlaw::HugeHeader), "#9999999999" + block.substr(4));
}

// A scope whose waveform has as many points as its setting asks for.
TEST(QelsimInstrument, ABlockCountedByASettingSendsThatManyPoints) {
    InstrumentSpec spec;
    spec.name = "scope";
    spec.settings = {{"WAV:POIN", "256", {}}};
    // The block names its setting in lower case while the setting is in upper case, so the match
    // must ignore case.
    spec.blocks = {{"WAV:DATA?", SampleFormat::Real32, false, true, 0, "wav:poin"}};
    Instrument scope(spec);
    struct Case {
        const char* message;
        const char* header;  // of the block that follows
        std::size_t points;
    } cases[] = {
        {"WAV:DATA?", "#41024", 256},
        {"WAV:POIN 128;WAV:DATA?", "#3512", 128},
        {"wav:poin 2;WAV:DATA?", "#18", 2},
        // Not a count the block can carry: refused, the last one stays.
        {"WAV:POIN 0;WAV:POIN 12x;WAV:POIN 1048577;WAV:POIN -4;WAV:DATA?", "#18", 2},
        {"*RST;WAV:DATA?", "#41024", 256},
    };
    // The header follows from the count: 256 points of 4 bytes are 1024 bytes, so "#41024"; 2
    // points are 8 bytes, so "#18".
    for (const Case& c : cases) {
        const std::string answer = ask(scope, c.message);
        const std::string header = c.header;
        ASSERT_EQ(answer.substr(0, header.size()), header) << c.message;
        // The data, then the line feed that ends every answer.
        ASSERT_EQ(answer.size(), header.size() + 4 * c.points + 1) << c.message;
        EXPECT_EQ(answer.back(), '\n');
        float quarter = 0;
        std::memcpy(&quarter, answer.data() + header.size() + 4 * (c.points / 4), 4);  // little-endian host
        // Only a count divisible by four has a point exactly at the peak; 2 points have none.
        if (c.points % 4 == 0) {
            EXPECT_FLOAT_EQ(quarter, 1.0f) << c.message;
        }
    }
    // One error for each of the four refused counts, 0, 12x, 1048577 and -4; *RST left them in the
    // queue.
    EXPECT_EQ(ask(scope, "SYST:ERR?;SYST:ERR?;SYST:ERR?;SYST:ERR?;SYST:ERR?"),
              "-224,\"Illegal parameter value\";-224,\"Illegal parameter value\";-224,\"Illegal parameter value\";"
              "-224,\"Illegal parameter value\";0,\"No error\"\n");
}

// Each fault is armed with spoil() and used up by the first answer it fits.
TEST(QelsimInstrument, FaultsSpoilTheNextAnswerOnly) {
    Instrument dvm(dvmSpec());
    dvm.spoil(Fault::NoAnswer, 0);
    EXPECT_EQ(ask(dvm, "*IDN?"), "");
    EXPECT_EQ(ask(dvm, "*IDN?"), "Maker,DVM,1,2\n");

    dvm.spoil(Fault::Truncate, 5);
    dvm.receive("*IDN?", nullptr, Clock::now());
    ASSERT_NE(dvm.answer(), nullptr);
    // A cut answer does not claim to end, so a transport can tell it from a complete one.
    EXPECT_FALSE(dvm.answer()->ends);
    EXPECT_EQ(dvm.take(100), "Maker");

    dvm.spoil(Fault::Disconnect, 0);
    dvm.receive("*IDN?", nullptr, Clock::now());
    ASSERT_NE(dvm.answer(), nullptr);
    // The instrument only marks the answer; closing the stream is left to the link that sends it.
    EXPECT_TRUE(dvm.answer()->disconnect);
    dvm.clear();

    // Block faults wait for a block.
    dvm.spoil(Fault::Junk, 0);
    // The plain answer neither shows the junk nor uses it up; the block after it does, and the
    // second block is whole again.
    EXPECT_EQ(ask(dvm, "*IDN?"), "Maker,DVM,1,2\n");
    const std::string block = ask(dvm, "CURV?");
    EXPECT_EQ(block.substr(0, 9), "\x01junk#216");
    EXPECT_EQ(ask(dvm, "CURV?").substr(0, 4), "#216");
}

}  // namespace
}  // namespace qel::qelsim
