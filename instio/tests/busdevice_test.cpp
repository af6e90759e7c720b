/*
 * Runs a bus device against a simulated instrument, from the query sent to the values decoded.
 * LanTestDevice finds or makes a LanTestDriver for its channel, and the driver turns the device's
 * reads and writes into tarq() calls on one session. The fixtures start the simulator from
 * script(), register the device as "dvm" and activate it; the tests then send queries and read the
 * replies through the device, the driver bus or a compiled driver. Replies share the device's
 * buffer, so a test that leaves bytes unread has to flush before the next query.
 */
#include "instio/busdevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instio/driver.h"
#include "instio/driverbus.h"
#include "instio/tarqfunctions.h"
#include "instio/tests/driverfiles.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/classrecord.h"
#include "runtime/memory.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {

// A VXI-11 link of the instrument I/O library as a bus interface: reads end with END,
// or after ";" so that a message can arrive in pieces.
class LanTestDriver : public IODriver {
    QEL_CLASS(LanTestDriver, IODriver)
public:
    int busType() const override { return 4; }
    const char* typeStr() const override { return "VXI"; }
    const char* defaultName() const override { return "lan"; }
    using IODriver::channel;
    IODriver* channel(int code) override {
        channel_ = code;
        return this;
    }
    // Opens the session on first use and hands back the same one afterwards; a value of 0 or less
    // means none is open. The ";" set as termination character is what makes a read stop in the
    // middle of the "STR?" reply.
    int eid() override {
        if (session_ <= 0) {
            session_ = tarq().tq_open("dvmlan");
            tarq().tq_timeout(session_, 3000);
            tarq().tq_termchr(session_, ';');
        }
        return session_;
    }
    // Zeroing the session makes a second close do nothing and lets the next eid() open a new one.
    IODriver* closeSession() override {
        if (session_ > 0) tarq().tq_close(session_);
        session_ = 0;
        return this;
    }
    // Takes no lock on the instrument: it makes sure the session is open and sets the flag that
    // surrender clears. The argument is ignored.
    IODriver* capture(double) override {
        eid();
        captured_ = true;
        return this;
    }
    IODriver* surrender() override {
        captured_ = false;
        return this;
    }
    // Goes through eid(), so a write before any capture opens the session by itself. A nonzero
    // result from tq_write becomes error 811, the same code a failed read raises.
    IODriver* writeDataLength(const void* bytes, int n) override {
        std::int32_t written = 0;
        if (tarq().tq_write(eid(), static_cast<const char*>(bytes), n, 1, &written) != 0) errorNumber(811);
        return this;
    }
    // Makes one tq_read per call and returns how many bytes came, which may be fewer than n; the
    // caller learns from reason why the read stopped. The counter goes up before the read, so
    // failed reads count too.
    int readDataIntoCountTermReason(void* buffer, int n, int* reason) override {
        ++reads;
        std::int32_t got = 0, why = 0;
        if (tarq().tq_read(eid(), static_cast<char*>(buffer), n, &why, &got) != 0) errorNumber(811);
        *reason = why;
        return got;
    }
    // Static because the device creates the driver itself and the tests hold no pointer to it.
    // Tests set it to 0 just before the stretch they measure.
    static inline int reads = 0;
};

class LanTestDevice : public BusDevice {
    QEL_CLASS(LanTestDevice, BusDevice)
public:
    int busType() const override { return 4; }
    const char* typeStr() const override { return "VXI"; }
    using BusDevice::channel;
    // Looks for a driver already registered at this channel before making one, so devices on the
    // same channel share a driver and its session. A new driver is given its code and registered
    // before the device takes it as its channel.
    IOPath* channel(int code) override {
        IODriver* found = IODriver::atChannel(code);
        if (!found) {
            found = LanTestDriver::new_();
            found->channel(code);
            IODriver::atChannelPut(code, found);
        }
        ioChannel(found);
        return this;
    }
};

QEL_DEFINE_CLASS(LanTestDriver, nullptr);
QEL_DEFINE_CLASS(LanTestDevice, nullptr);

namespace {

// The length is 8481 = 0x2121 because the two count bytes in "#A!!" and "#T!!" are both "!"
// (0x21). The count reads the same in either byte order, so one text serves both forms.
const std::string longData(8481, 'x');

// Replies for the tests below. "#15HELLO" announces one digit, then 5 bytes; "#0HELLO" and
// "#IHELLO" carry no count and run to the end of the message. Once both levels of escapes are
// removed, "STR?" answers "A;""B" with its outer quotes, while "OPEN?" answers a string whose
// closing quote never comes. "CURV?" answers four 16-bit numbers, high byte first, as a block of 8
// bytes headed "#18".
std::string script() {
    return "(instrument \"dvm\" (idn \"Sim\") (vxi11 \"inst0\") (delay answer 0 byte 0 command 0)\n"
           " (query \"DEF?\" \"#15HELLO\") (query \"IND?\" \"#0HELLO\") (query \"INF?\" \"#IHELLO\")\n"
           " (query \"AFORM?\" \"#A!!" + longData + "\") (query \"TFORM?\" \"#T!!" + longData + "\")\n"
           " (query \"STR?\" \"\\\"A;\\\"\\\"B\\\"\") (query \"OPEN?\" \"\\\"AB\")\n"
           " (query \"LRN?\" \"ABC\") (block \"CURV?\" int16 big definite 4))\n";
}


class BusDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion leaves SetUp before the device exists, which is why TearDown tests
        // the pointer.
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = LanTestDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 30);
        device->activate();
    }
    void TearDown() override {
        if (device) device->deactivate();
    }
    // Puts the message in the device's buffer and then sends it, so the reply is there for the
    // test's next read.
    void ask(const char* message) {
        device->writeStrBytes(message);
        device->writeBufferContents(true);
    }
    InstrumentSim sim{script()};
    LanTestDevice* device = nullptr;
};

TEST_F(BusDeviceTest, EveryBlockFormReadsItsBytes) {
    struct Case {
        const char* query;
        const char* fault;
        int encoding;
        // Decides who takes the line feed after a counted block: "DEF?" leaves nothing behind when
        // this is true and a line feed when it is false. With "#0" the line feed is dropped even
        // when this is false, with "#I" it counts as a sixth data byte, and with "#A" and "#T" it
        // stays unread even when this is true.
        bool consumeEOL;
        int raised;
        std::vector<int> values;  // empty: only the count is checked
        int count;
        bool lineFeedNext;        // the line feed after the block is still to read
    } cases[] = {
        {"DEF?", nullptr, ENCODING_BYTE, true, 0, {'H', 'E', 'L', 'L', 'O'}, 5, false},
        {"DEF?", nullptr, ENCODING_BYTE, false, 0, {'H', 'E', 'L', 'L', 'O'}, 5, true},
        {"IND?", nullptr, ENCODING_BYTE, false, 0, {'H', 'E', 'L', 'L', 'O'}, 5, false},
        {"INF?", nullptr, ENCODING_BYTE, true, 0, {'H', 'E', 'L', 'L', 'O', '\n'}, 6, false},
        {"AFORM?", nullptr, ENCODING_BYTE, true, 0, {}, 0x2121, true},
        {"TFORM?", nullptr, ENCODING_BYTE, true, 0, {}, 0x2121, true},
        {"CURV?", "junk", ENCODING_INT16, true, 0, {0, 16000, 0, -16000}, 4, false},
        {"CURV?", "shortblock", ENCODING_INT16, true, 811, {}, 0, false},
        {"CURV?", "hugeheader", ENCODING_INT16, true, 403, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + (c.fault ? c.fault : ""));
        if (c.fault) sim.sim().control(std::string("fault dvm ") + c.fault);
        ask(c.query);
        // The target holds Int32 whatever the encoding, so the size check uses 4 bytes a value:
        // the five bytes of HELLO fill 20 bytes, and 16-bit numbers are widened with their sign,
        // as -16000 shows.
        Owned<Container> value(Container::ofTypeStr("Int32"));
        const int code = raisedCode([&] {
            device->readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(value.get(), c.encoding, 1, 0, nullptr,
                                                                          c.consumeEOL);
        });
        errClear();
        EXPECT_EQ(code, c.raised);
        // A header announcing far more than a device may hold allocates nothing first.
        EXPECT_LT(device->capacity(), 1 << 20);
        if (code == 0) {
            // An assertion, not an expectation, because the loop below reads through the raw
            // pointer and must not run past a shorter container.
            ASSERT_EQ(value->rawBitsSize(), 4 * c.count);
            const auto* got = static_cast<const std::int32_t*>(value->rawBits());
            for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(got[i], c.values[i]) << i;
            if (c.lineFeedNext)
                EXPECT_EQ(device->nextChar(), '\n');
            else
                EXPECT_EQ(device->length() - device->position(), 0);
        }
        // Rows that leave a line feed, or that raise partway through a block, would otherwise pass
        // their remaining bytes to the next query.
        device->flushBuffers();
    }
}

// A driver's binary transfer takes its bytes in one read of the device, not one a byte;
// asked to stop at END it ends with the byte that came with it.
TEST_F(BusDeviceTest, TheDriverBusReadsABlockInOneRead) {
    DeviceBus bus(device);
    ask("CURV?");
    // Starts as true so that the check after the two reads shows readBytes cleared it: 3 + 8 bytes
    // are taken and the reply's line feed is still to come.
    bool end = true;
    unsigned char header[3] = {};
    unsigned char data[8] = {};
    LanTestDriver::reads = 0;
    ASSERT_EQ(bus.readBytes(header, 3, false, end), 3);
    ASSERT_EQ(bus.readBytes(data, 8, false, end), 8);
    EXPECT_EQ(LanTestDriver::reads, 2);
    EXPECT_FALSE(end);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 3), "#18");
    const unsigned char big[8] = {0x00, 0x00, 0x3E, 0x80, 0x00, 0x00, 0xC1, 0x80};  // 0, 16000, 0, -16000
    EXPECT_EQ(std::memcmp(data, big, 8), 0);
    device->flushBuffers();

    ask("CURV?");
    unsigned char all[64] = {};
    LanTestDriver::reads = 0;
    // Asks for 64 bytes though the reply has 12, so the read has to finish on END and not on the
    // count.
    EXPECT_EQ(bus.readBytes(all, 64, true, end), 12);  // header, data and line feed
    EXPECT_TRUE(end);
    EXPECT_EQ(LanTestDriver::reads, 1);
    EXPECT_EQ(all[11], '\n');
}

// A configured driver's ENTER ARRAY: the bytes it skips and then its block each come in one
// read of the instrument, as Direct I/O's do, not a read a byte.
class DriverBlockTest : public DriverFileTest {
protected:
    // The base fixture comes first because source() relies on it to write the driver file, and the
    // file is named before the device is activated. In the ENTER statement, 3 is the length of the
    // header "#18" to skip and 4 is the number of values in the array.
    void SetUp() override {
        DriverFileTest::SetUp();
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = LanTestDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 30);
        device->idFileName(source("curve", "REVISION 2.0;\n"
                                           "COMPONENT CURVE; TYPE IARRAY 4;\n"
                                           "  GET ACTIONS; OUTPUT STRING \"CURV?\"; ENTER CURVE INT16 3 1 4; END ACTIONS;\n"
                                           "END COMPONENT;\n")
                                .c_str());
        device->activate();
    }
    void TearDown() override {
        // Drivers made by the tests go first, while the device they talk to is still active; the
        // base fixture, set up first, is taken down last.
        Driver::freeAll();
        device->deactivate();
        DriverFileTest::TearDown();
    }
    InstrumentSim sim{script()};
    LanTestDevice* device = nullptr;
};

TEST_F(DriverBlockTest, AnArrayComesInOneReadAfterItsSkippedHeader) {
    const Raised r = raised([&] {
        Driver* d = Driver::create("dvm");
        const int curve = d->image().findComponent("CURVE");
        // Reset only after the driver is created and the component found, so that the count covers
        // get() alone.
        LanTestDriver::reads = 0;
        d->interpreter().get(curve);
        EXPECT_EQ(LanTestDriver::reads, 2);  // "#18", then the 8 bytes
        // A component's record does not hold its array: the kArrayArea field gives the ordinal of
        // another record, and the values lie there two bytes apart.
        const std::uint8_t* area = d->image().record(cidI16(d->image().record(curve).data() + cid::component::kArrayArea)).data();
        const std::int16_t sent[] = {0, 16000, 0, -16000};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cidI16(area + 2 * i), sent[i]) << i;
    });
    EXPECT_EQ(r.code, 0) << r.message;
}

TEST_F(BusDeviceTest, AQuotedStringCutByTheBufferReadsOn) {
    // The read stops at ";" inside the quotes: the rest of the string is read, not refused.
    ask("STR?");
    // The first read ends just after "A;", with the quote still open, so nextString has to fetch
    // more. The doubled quote then becomes a single one, giving A;"B.
    EXPECT_STREQ(device->nextString(true), "A;\"B");
    EXPECT_EQ(device->length() - device->position(), 0);
    ask("OPEN?");
    // Here the message ends with the quote still open; there is nothing more to fetch, and that
    // raises 623.
    EXPECT_EQ(raisedCode([&] { device->nextString(true); }), 623);
}

TEST_F(BusDeviceTest, QuotedTextsDoubleTheirQuotes) {
    EXPECT_STREQ(BusDevice::convertToQStr("a\"b"), "\"a\"\"b\"");
    // A null text is written as an empty quoted string, not refused.
    EXPECT_STREQ(BusDevice::convertToQStr(nullptr), "\"\"");
}

TEST_F(BusDeviceTest, WrittenBlockHeadersFollowTheStandard) {
    // Ten Int32 values make 40 bytes. The 488.2 header is "#240": two digits follow, and they say
    // 40. The older forms hold the count in two raw bytes, 0x00 0x28 for "#A" and the reverse for
    // "#T", where 0x28 is "(". Those headers contain a zero byte, so the strings are built with an
    // explicit length of 4.
    struct Case {
        std::int16_t standard;
        std::int16_t format;
        std::string header;
    } cases[] = {
        {BusDevice::Ieee4882, BusDevice::ABlock, "#240"},
        {BusDevice::Ieee488, BusDevice::ABlock, std::string("#A\0(", 4)},
        {BusDevice::Ieee488, BusDevice::TBlock, std::string("#A(\0", 4)},
    };
    Owned<Container> value(Container::ofTypeStr("Int32"));
    const std::int32_t ten = 10;
    value->numDims(1);
    value->dimSizes(&ten);
    for (const Case& c : cases) {
        device->standard(c.standard)->binblockFormat(c.format);
        device->rwMode(IOBuffer::WriteMode);
        device->writeBinBlockEncodingAngleUnitsCount(value.get(), ENCODING_INT32, 0, 10);
        // In write mode the position marks the end of what was written, so the block is checked in
        // the buffer without sending it.
        const std::string written(device->bufferData(), static_cast<std::size_t>(device->position()));
        EXPECT_EQ(written.substr(0, c.header.size()), c.header);
        EXPECT_EQ(written.size(), c.header.size() + 40);
        device->rwMode(IOBuffer::NoMode);
    }
}

TEST_F(BusDeviceTest, TheLearnStringIsReadByCountOrToEnd) {
    Owned<Memory> state(Memory::new_());
    device->uploadStateIntoCmnd(state.get(), "LRN?");
    EXPECT_EQ(std::string(static_cast<const char*>(state->rawBits()), static_cast<std::size_t>(state->size())), "ABC\n");
    // With no size set, the read above ran to the end and kept the line feed, giving 4 bytes. A
    // size of 2 stops after "AB" and leaves "C" and the line feed, hence the flush before going
    // on.
    device->stateSize(2);
    device->uploadStateIntoCmnd(state.get(), "LRN?");
    EXPECT_EQ(std::string(static_cast<const char*>(state->rawBits()), static_cast<std::size_t>(state->size())), "AB");
    device->flushBuffers();
    // An IEEE 488 instrument needs its own command in front of a learn string.
    EXPECT_EQ(raisedCode([&] { device->downloadStateFromNumBytes("AB", 2); }), 642);
    device->standard(BusDevice::Ieee4882);
    EXPECT_STREQ(device->uploadStateCmndStr(), "*LRN?");
    EXPECT_STREQ(device->resetCmndStr(), "*RST");
}

TEST_F(BusDeviceTest, AWriteStateSendsTheLearnedStateBack) {
    // The state goes out behind a command when there is one: "*ESE " and "20" set the mask to 20.
    // Under 488.2 the state may also be the whole message, as "*ESE 36" is. The instrument keeps
    // its mask from row to row, so the refused last row must still answer 4, the value the row
    // before it set.
    struct Case {
        int standard;
        const char* configured;  // the instrument's own download command
        const char* command;     // the transaction's command
        const char* state;
        int raised;
        const char* enableMask;  // what "*ESE?" answers afterwards
    } cases[] = {
        {BusDevice::Ieee4882, nullptr, nullptr, "*ESE 36", 0, "36"},
        {BusDevice::Ieee4882, nullptr, "*ESE ", "20", 0, "20"},
        {BusDevice::Ieee488, "*ESE ", nullptr, "8", 0, "8"},
        {BusDevice::Ieee488, nullptr, "*ESE ", "4", 0, "4"},
        {BusDevice::Ieee488, nullptr, nullptr, "*ESE 2", 642, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        device->standard(static_cast<std::int16_t>(c.standard))->downloadStateCmndStr(c.configured);
        Owned<Memory> state(Memory::new_());
        // Sized to the text without its terminating zero, which must not reach the instrument.
        state->capacity(static_cast<std::int32_t>(std::strlen(c.state)));
        std::memcpy(state->rawBits(), c.state, std::strlen(c.state));
        IOPath* path = device;
        EXPECT_EQ(raisedCode([&] { path->downloadLearnedState(state.get(), c.command); }), c.raised);
        errClear();
        device->flushBuffers();
        // Asking the instrument for its mask proves that the state arrived and was obeyed, not
        // merely that bytes were sent.
        ask("*ESE?");
        EXPECT_STREQ(device->nextToken(), c.enableMask);
        device->flushBuffers();
    }
}

TEST_F(BusDeviceTest, AnIeee4882InstrumentSavesNoBlockFormOrLearnString) {
    // All three settings are made while the device follows IEEE 488, so their absence from the
    // later text is due to the change of standard alone.
    device->binblockFormat(BusDevice::ABlock)->uploadStateCmndStr("LRN?")->stateSize(40);
    const auto saved = [&] {
        Owned<MemStream> out(MemStream::new_());
        device->saveToLevel(out.get(), 0);
        return std::string(out->readBuffer());
    };
    const std::string ieee488 = saved();
    EXPECT_NE(ieee488.find("(binblock \"#A\")"), std::string::npos) << ieee488;
    EXPECT_NE(ieee488.find("(upload \"LRN?\")"), std::string::npos) << ieee488;
    device->standard(BusDevice::Ieee4882);
    const std::string ieee4882 = saved();
    EXPECT_NE(ieee4882.find("(standard 488.2)"), std::string::npos) << ieee4882;
    EXPECT_EQ(ieee4882.find("binblock"), std::string::npos) << ieee4882;
    EXPECT_EQ(ieee4882.find("state"), std::string::npos) << ieee4882;
    // What was saved reads back as it was.
    Owned<LanTestDevice> twin(LanTestDevice::new_());
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(dvm\n" + ieee488 + ")").c_str())));
    in->nextKey();
    // The change to 488.2 kept these settings out of the saved text without erasing them: back
    // under IEEE 488, the device has to write the same text as at first.
    device->standard(BusDevice::Ieee488);
    twin->getFrom(in.get());
    EXPECT_EQ(saved(), ieee488);
}

}  // namespace
}  // namespace qel
