/*
 * Checks the GPIB layer from two sides: its rules against a bus that records instead of sending,
 * and whole exchanges with the instrument simulator through two kinds of interface. A device turns
 * a write, read, poll or clear into calls on the driver bound to its select code, and the driver
 * works out which addressing commands must go ahead of the data. The tests therefore compare the
 * bytes or log lines that reach the bus as well as the answers. Configured devices, drivers by
 * select code and the bus library's name are shared by the whole process, so the tests put them
 * back when they are done.
 */
#include "instio/gpibdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "instio/gpibnat.h"
#include "instio/gpibtarq.h"
#include "instio/gpiotarq.h"
#include "instio/rstarq.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/classrecord.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {
const char* gpibStandinPath();

// A GPIB interface that records what would reach the bus instead of sending it.
class RecordingGpib : public GpibDriver {
    QEL_CLASS(RecordingGpib, GpibDriver)
public:
    // A session number above 0 means an open session, so the inherited code carries on without any
    // interface behind it.
    int eid() override { return session_ = 1; }
    GpibDriver* timeout(double seconds) override {
        timeout_ = seconds;
        return this;
    }
    // The terminator is kept but not recorded, so a change of it adds no line to sent.
    GpibDriver* readTerm(int term) override {
        readTerm_ = term;
        return this;
    }
    IODriver* writeDataLength(const void* bytes, int n) override {
        // The END setting is read at the moment of sending, so the record shows whether it went
        // with these bytes. The length is passed along because data may contain zero bytes.
        sent.push_back(std::string(assertEOI_ ? "data+EOI " : "data ") + std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(n)));
        return this;
    }
    // The own address fixes the commands by which the controller addresses itself: 32 + address to
    // listen, 64 + address to talk.
    RecordingGpib* ownAddress(int address) {
        myAddress_ = address;
        return this;
    }
    std::vector<std::string> sent;

protected:
    void commandBytes(const std::uint8_t* bytes, int n) override {
        std::string line = "cmd";
        for (int i = 0; i < n; ++i) line += " " + std::to_string(bytes[i]);
        sent.push_back(line);
    }
};

QEL_DEFINE_CLASS(RecordingGpib, nullptr);

namespace {

// Driver rules that need no bus.

class GpibRulesTest : public ::testing::Test {
protected:
    // These tables outlive a test; a driver left on select code 7 would be met by the next one.
    void TearDown() override {
        IOPath::clearConfigList();
        IODriver::removeAll();
        errClear();
    }
    // The driver is registered under the same code it carries as its channel, which is how a
    // device with that select code comes to it. The tests use the pointer without freeing it.
    RecordingGpib* bus(int code = 7) {
        auto* made = RecordingGpib::new_();
        made->channel(code);
        IODriver::atChannelPut(code, made);
        return made;
    }
};

TEST_F(GpibRulesTest, CommandBytesLogWithTheirMeaningOnTheBus) {
    // With own address 21, 53 (32 + 21) is MLA and 85 (64 + 21) is MTA, while 37 is LISTEN 5 (32 +
    // 5), 70 is TALK 6 (64 + 6) and 99 is SEC 3 (96 + 3). 0x81 is logged as 0x01 because the top
    // bit is dropped, and 0x02, which has no meaning as a command, gets no mark after it.
    RecordingGpib* b = bus()->ownAddress(21);
    const struct {
        unsigned char byte;
        const char* line;
    } cases[] = {
        {63, "00000  *  0x3f   ?    ! UNL"},
        {37, "00000  *  0x25   %    ! LISTEN 5"},
        {53, "00000  *  0x35   5    ! MLA"},
        {85, "00000  *  0x55   U    ! MTA"},
        {70, "00000  *  0x46   F    ! TALK 6"},
        {95, "00000  *  0x5f   _    ! UNT"},
        {99, "00000  *  0x63   c    ! SEC 3"},
        {0x81, "00000  *  0x01  <SOH> ! GTL"},
        {0x14, "00000  *  0x14  <DC4> ! DCL"},
        {0x02, "00000  *  0x02  <STX>"},
    };
    for (const auto& c : cases) EXPECT_EQ(b->logLine(0, IODriver::LogCommand, c.byte), c.line) << int(c.byte);
    // Data bytes keep the plain lines.
    EXPECT_EQ(b->logLine(0, IODriver::LogWrite, 'A'), IODriver::busLogLine(0, IODriver::LogWrite, 'A'));
}

TEST_F(GpibRulesTest, AddressingIsSentOnlyWhenTheBusIsNotAlreadyAddressedSo) {
    RecordingGpib* b = bus()->ownAddress(21);
    // The first call sends UNL, MLA and TALK 5 (63, 53, 69); the second finds the bus already set
    // so and sends nothing. Address 6 needs the whole sequence again.
    b->addressToTalkReadTerm(5, 10);
    b->addressToTalkReadTerm(5, 10);
    b->addressToTalkReadTerm(6, 10);
    // 1203 is primary 12 with secondary 3. To listen it takes MTA, UNL, 44 (32 + 12) and 99 (96 +
    // 3); to talk, further down, 76 (64 + 12) replaces 44.
    b->addressToListenAssertEOI(1203, 1);
    b->addressToListenAssertEOI(1203, 1);
    b->addressToTalkReadTerm(1203, -1);
    EXPECT_EQ(b->sent, (std::vector<std::string>{"cmd 63 53 69", "cmd 63 53 70", "cmd 85 63 44 99", "cmd 63 53 76 99"}));
    EXPECT_EQ(b->addressedDevice(), 1203);
    // A bad primary reaches nothing.
    b->sent.clear();
    EXPECT_EQ(raisedCode([&] { b->addressToListenAssertEOI(32, 0); }), 401);
    // The message buffer still holds the text after raisedCode returns, until another error or
    // errClear replaces it.
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("Bus Address '32'"), std::string::npos);
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("[0..31]"), std::string::npos);
    EXPECT_TRUE(b->sent.empty());
}

TEST_F(GpibRulesTest, ABusByteListGoesOutInRunsThatShareAtnAndEndAtEoi) {
    RecordingGpib* b = bus();
    // An entry is a byte, its ATN state and its EOI mark. A run ends where ATN changes or after a
    // byte with EOI, so the three commands go together, A goes alone with END, and B and C share
    // the last run.
    const GpibDriver::BusByte entries[] = {{63, true, false}, {37, true, false}, {64, true, false},
                                           {'A', false, true}, {'B', false, false}, {'C', false, false}};
    b->sendCount(entries, 6);
    EXPECT_EQ(b->sent, (std::vector<std::string>{"cmd 63 37 64", "data+EOI A", "data BC"}));
}

TEST_F(GpibRulesTest, InstrumentStateIsKnownPerPrimaryOrSecondaryAddress) {
    RecordingGpib* b = bus();
    b->idStateKnownForSubchannel(true, 1203);
    EXPECT_TRUE(b->idStateKnownForSubchannel(1203));
    EXPECT_FALSE(b->idStateKnownForSubchannel(1204));
    // A primary-only code asks about every secondary of it.
    EXPECT_TRUE(b->idStateKnownForSubchannel(12));
    // Clearing by the primary alone forgets its secondaries too, 1203 among them.
    b->idStateKnownForSubchannel(false, 12);
    EXPECT_FALSE(b->idStateKnownForSubchannel(1203));
    // Set without an address, the state holds for any instrument, even one not named before such
    // as 3004. The question without an address still answers false.
    b->idStateKnown(true);
    EXPECT_TRUE(b->idStateKnownForSubchannel(3004));
    EXPECT_FALSE(b->idStateKnown());
}

// The I/O objects ask and set the state as devices: each instrument on the bus has its own.
TEST_F(GpibRulesTest, ADevicesInstrumentStateIsItsAddresssOwn) {
    RecordingGpib* b = bus();
    // The devices are released at the end of the test body, before TearDown removes the driver
    // they are bound to.
    Owned<GpibDevice> first(GpibDevice::new_()), second(GpibDevice::new_());
    // 705 and 706 share select code 7 and differ in the bus address, so a state kept per bus
    // instead of per address would fail here.
    first->fullAddress(705);
    second->fullAddress(706);
    IODevice* devices[] = {first.get(), second.get()};
    for (IODevice* d : devices) d->idStateKnown(true);
    devices[0]->idStateKnown(false);
    EXPECT_FALSE(devices[0]->idStateKnown());
    EXPECT_TRUE(devices[1]->idStateKnown());
    EXPECT_FALSE(b->idStateKnownForSubchannel(5));
    EXPECT_TRUE(b->idStateKnownForSubchannel(6));
    // A new sub-address makes the state unknown for that instrument only.
    devices[1]->subAddress("CH2");
    EXPECT_FALSE(b->idStateKnownForSubchannel(6));
    devices[0]->idStateKnown(true);
    EXPECT_TRUE(b->idStateKnownForSubchannel(5));
}

TEST_F(GpibRulesTest, FullAddressesBindTheSelectCodeAndTheBusAddress) {
    bus(7);
    bus(14);
    Owned<GpibDevice> device(GpibDevice::new_());
    // Up to four digits, the last two are the bus address: 1405 is select code 14, address 5. With
    // five or more, the last four are primary and secondary: 70901 is select code 7, primary 9,
    // secondary 1. Zero unbinds the device and leaves select code -1.
    const struct {
        int full;
        int selectCode, address;
        const char* shown;
    } cases[] = {{723, 7, 23, "723"}, {70901, 7, 901, "70901"}, {1405, 14, 5, "1405"}, {0, -1, 0, "000"}};
    for (const auto& c : cases) {
        device->fullAddress(c.full);
        EXPECT_EQ(device->selectCode(), c.selectCode) << c.full;
        EXPECT_EQ(device->deviceAddress(), c.address) << c.full;
        EXPECT_STREQ(device->fullAddrStr(), c.shown) << c.full;
    }
    // The last row set the address to 0, so no driver may remain bound.
    EXPECT_EQ(device->driver(), nullptr);
    // 99 has no digits left for a select code, and 1000000 has more than a full address can hold.
    EXPECT_EQ(raisedCode([&] { device->fullAddress(99); }), 402);
    EXPECT_EQ(raisedCode([&] { device->fullAddress(1000000); }), 313);
    EXPECT_EQ(raisedCode([&] { device->fullAddress(1305); }), 313);  // no interface kind on 13
}

TEST_F(GpibRulesTest, ASelectCodeHeldByAnotherBusIsRefused) {
    // A serial driver takes code 9 first. Binding a GPIB device to it must raise instead of
    // replacing that driver or using it as a bus.
    auto* serial = RSTarq::new_();
    serial->channel(9);
    IODriver::atChannelPut(9, serial);
    Owned<GpibDevice> device(GpibDevice::new_());
    EXPECT_EQ(raisedCode([&] { device->channel(9); }), 801);
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("conflicts with the existing I/O channel serial9"),
              std::string::npos);
}

TEST_F(GpibRulesTest, AnUnsetAddressReachesNothing) {
    RecordingGpib* b = bus();
    Owned<GpibDevice> device(GpibDevice::new_());
    // The select code is bound and the address is not, so the errors come from the address and not
    // from a missing driver. Writing gives 800 where clear and poll give 642; locking is refused
    // as unsupported.
    device->channel(7);
    device->deviceAddress(-1);
    EXPECT_EQ(raisedCode([&] { device->clear(); }), 642);
    EXPECT_EQ(raisedCode([&] { device->spoll(); }), 642);
    EXPECT_EQ(raisedCode([&] { device->writeDataLengthEnd("x", 1, true); }), 800);
    EXPECT_EQ(raisedCode([&] { device->lockDevice(); }), 313);
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("Device locking/unlocking is not supported on Xo-IB"),
              std::string::npos);
    EXPECT_TRUE(b->sent.empty());
}

TEST_F(GpibRulesTest, EndIsAssertedOnlyWhenTheDeviceAllowsIt) {
    RecordingGpib* b = bus();
    Owned<GpibDevice> device(GpibDevice::new_());
    device->fullAddress(705);
    // An end is asked for but EOI is not enabled yet, so the byte goes out without END. The third
    // write has EOI enabled but asks for no end.
    device->writeDataLengthEnd("a", 1, true);
    device->enableEOI();
    device->writeDataLengthEnd("b", 1, true);
    device->writeDataLengthEnd("c", 1, false);
    // Addressing goes out once for the three writes. This bus was given no own address, so MTA is
    // 64 + 0, followed by UNL and 37 for listener 5.
    EXPECT_EQ(b->sent, (std::vector<std::string>{"cmd 64 63 37", "data a", "data+EOI b", "data c"}));
}

TEST_F(GpibRulesTest, TheConfigurationKeepsTheBusAddress) {
    bus(7);
    for (const char* key : {"subchannel", "BUSADDRESS", "busAddress"}) {
        const std::string text = std::string("(sysconfig (iodevice \"dvm\" (type \"Xo-IB\") (channel 7) (") + key +
                                 " 12)))\n";
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.c_str()));
        SysConfig::readSysConfigFrom(in.get(), "qel.io");
        // The lookup returns a general path, and the cast gives null if the entry made some other
        // kind of device.
        auto* device = dynamic_cast<GpibDevice*>(IOPath::atName("dvm"));
        ASSERT_NE(device, nullptr) << key;
        EXPECT_STREQ(device->fullAddrStr(), "712") << key;
    }
    // Whichever of the three spellings was read, the configuration is written back as subchannel.
    EXPECT_NE(SysConfig::sysConfigText().find("(subchannel 12)"), std::string::npos) << SysConfig::sysConfigText();
}

TEST_F(GpibRulesTest, The4882LibrarysTimeOutCodesHoldTheTimeOut) {
    const struct {
        double seconds;
        int code;
        double limit;
    } cases[] = {{0, 0, 0}, {-1, 0, 0}, {0.0005, 5, 0.001}, {1, 11, 1}, {5, 13, 10}, {400, 17, 1000}};
    // The library knows fixed limits only, so a time-out is rounded up to the next one: 5 s takes
    // code 13, which allows 10 s, and 400 s takes 1000 s. Zero and negative times share code 0.
    for (const auto& c : cases) {
        EXPECT_EQ(GpibNat::timeoutCode(c.seconds), c.code) << c.seconds;
        EXPECT_EQ(GpibNat::timeoutLimit(c.code), c.limit) << c.seconds;
    }
}

TEST_F(GpibRulesTest, A4882BoardRefusesRemoteGatewaysAndLocksBeforeLinkingTheLibrary) {
    // Linking this name fails with 700, as the last eid below shows. Getting 313 before that
    // proves that the gateway and the lock are refused without trying the library.
    GpibNat::libraryName("/nonexistent/libgpib.so.0");
    auto* board = GpibNat::new_();
    board->gatewayName("bench7");
    board->channel(14);
    IODriver::atChannelPut(14, board);
    EXPECT_EQ(raisedCode([&] { board->eid(); }), 313);
    EXPECT_EQ(raisedCode([&] { board->lockInterface(); }), 313);
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("Interface locking and unlocking"), std::string::npos);
    EXPECT_FALSE(GpibNat::libraryLinked());
    board->gatewayName(IODriver::thisHost);
    EXPECT_EQ(raisedCode([&] { board->eid(); }), 700);
    // The name is static and would otherwise reach the tests that follow.
    GpibNat::libraryName("libgpib.so.0");
}

TEST_F(GpibRulesTest, UnlockingALibraryInterfaceThatIsNotLockedRaises811) {
    const struct {
        IODriver* driver;
        int code;
        const char* info;
    } cases[] = {{GpibTARQ::new_(), 7, "Xo-IB interface was not locked prior to unlock"},
                 {GpioTarq::new_(), 12, "GPIO interface was not locked prior to unlock"},
                 {RSTarq::new_(), 9, "Serial interface was not locked prior to unlock"}};
    for (const auto& c : cases) {
        c.driver->channel(c.code);
        IODriver::atChannelPut(c.code, c.driver);
        int raised = 0;
        std::vector<std::string> info;
        // The information lines are copied in the handler, while the error still stands, because
        // errClear below resets it.
        escGuard([&] { c.driver->unlockInterface(); },
                 [&](int code) {
                     raised = code;
                     info = errorInfoLines();
                 });
        errClear();
        EXPECT_EQ(raised, 811) << c.info;
        EXPECT_TRUE(std::find(info.begin(), info.end(), c.info) != info.end()) << c.info;
        // The refused unlock must not have opened a session on the way.
        EXPECT_EQ(c.driver->session(), 0) << c.info;
    }
}

// A GPIB instrument of the simulator through each interface kind.

constexpr const char* gpibScript =
    "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (gpib 5) (delay answer 0 byte 0 command 0)\n"
    " (query \"MEAS:VOLT?\" \"1.2345\") (block \"CURV?\" int16 big definite 1000))\n";

// The select code picks the kind of driver behind the device, so the same test bodies run through
// both kinds by changing this number.
struct Interface {
    const char* name;
    int selectCode;
};

class GpibDeviceTest : public ::testing::TestWithParam<Interface> {
protected:
    void SetUp() override {
        // If the simulator is not ready, SetUp stops here and the test body is skipped, but
        // TearDown still runs.
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        // The name has to be in place before the session opens, since that is when the 488.2 board
        // links its library.
        GpibNat::libraryName(gpibStandinPath());
        device = GpibDevice::new_();
        device->deviceAddress(5);
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", GetParam().selectCode);
        device->timeout(2.0);
        // Logging starts before activation, but what activation itself sends is dropped from both
        // the log and the transcript below, so a test sees its own traffic alone.
        device->driver()->enableLogging();
        device->activate();
        device->driver()->resetLog();
        sim.sim().control("transcript clear");
    }
    void TearDown() override {
        // The pointer is still null when SetUp stopped before making the device.
        if (device) device->deactivate();
        IOPath::clearConfigList();
        IODriver::removeAll();
        GpibNat::libraryName("libgpib.so.0");
    }
    void send(const char* message) {
        device->writeStrBytes(message);
        // The text waits in the device's buffer until this call sends it as one message with END.
        // The simulator receives it with a line feed added, as "*IDN?\n".
        device->writeBufferContents(true);
    }
    std::string query(const char* message) {
        send(message);
        return device->nextString(false);
    }
    GpibDriver* bus() const { return device->gpibDriver(); }
    // The meanings of the command bytes logged, in order ("UNL", "TALK 5" ...), and "data"
    // for each run of data bytes.
    std::vector<std::string> busOperations() const {
        std::vector<std::string> operations;
        StrFifo* log = bus()->logStream();
        for (int i = 2; i < log->size(); ++i) {
            const std::string line = log->strAt(i);
            const std::size_t mark = line.find("! ");
            // A command line has the star and, after "! ", its meaning: the line for 0x25 yields
            // "LISTEN 5". A command byte without a meaning would fall through and count as data.
            if (line.find("  *  ") != std::string::npos && mark != std::string::npos)
                operations.push_back(line.substr(mark + 2));
            else if (operations.empty() || operations.back() != "data")
                operations.push_back("data");
        }
        return operations;
    }
    std::string transcript() { return sim.sim().control("transcript"); }

    // Must stay ahead of gateway: members are built in the order they are declared, and gateway's
    // value takes the port from the running simulator.
    InstrumentSim sim{gpibScript, {}};
    ScopedEnv gateway{"QEL_GPIB_STANDIN", ("127.0.0.1:" + sim.sim().value("vxi11")).c_str()};
    GpibDevice* device = nullptr;
};

TEST_P(GpibDeviceTest, AnIdentificationQueryAddressesTheInstrumentEachWay) {
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
    // Both interface kinds must give this same order: the controller talks and instrument 5
    // listens for the query, then the roles are turned round for the answer.
    EXPECT_EQ(busOperations(), (std::vector<std::string>{"MTA", "UNL", "LISTEN 5", "data", "UNL", "MLA", "TALK 5", "data"}));
    EXPECT_NE(transcript().find("gpib dvm in END \"*IDN?\\n\""), std::string::npos) << transcript();
}

TEST_P(GpibDeviceTest, ReadingOnFromTheSameTalkerSendsNoAddressing) {
    send("MEAS:VOLT?");
    // One byte more than is read in each array keeps the text ended by a zero.
    char first[3] = {}, rest[4] = {};
    ASSERT_EQ(raisedCode([&] { device->readBytesIntoCount(first, 2); }), 0) << errorState.errorMessageBuffer;
    ASSERT_EQ(raisedCode([&] { device->readBytesIntoCount(rest, 3); }), 0) << errorState.errorMessageBuffer;
    EXPECT_EQ(std::string(first, 2) + std::string(rest, 3), "1.234");
    const std::vector<std::string> operations = busOperations();
    // The second read finds the instrument still addressed as talker, so its talk address was sent
    // once for both.
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "TALK 5"), 1);
}

TEST_P(GpibDeviceTest, ASerialPollAnswersAndClearsTheServiceRequest) {
    EXPECT_FALSE(bus()->srqStatus());
    sim.sim().control("srq dvm");
    EXPECT_TRUE(bus()->srqStatus());
    // Bit 0x40 of the status byte says that this instrument asked for service. The poll that
    // reports it also withdraws the request, so the second poll finds the bit clear.
    EXPECT_EQ(device->spoll() & 0x40, 0x40);
    EXPECT_FALSE(bus()->srqStatus());
    EXPECT_EQ(device->spoll() & 0x40, 0);
    const std::vector<std::string> operations = busOperations();
    // These seven steps are the first poll; the steps of the second follow them in the log. The
    // status byte is the one data entry, between enabling and disabling the poll.
    EXPECT_EQ(std::vector<std::string>(operations.begin(), operations.begin() + 7),
              (std::vector<std::string>{"UNL", "MLA", "TALK 5", "SPE", "data", "SPD", "UNT"}));
    // The poll leaves the talker unaddressed: the next read addresses it again.
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
}

TEST_P(GpibDeviceTest, ADeviceClearDropsAnAnswerNotRead) {
    send("*IDN?");
    device->clear();
    // Without the clear the unread answer would put -410 in the error queue.
    EXPECT_EQ(query("SYST:ERR?"), "0,\"No error\"");
    device->trigger();
    device->local();
    const std::string text = transcript();
    // The return to local is looked for in the transcript alone, the clear and the trigger in the
    // log as well.
    for (const char* order : {"ATN,SDC", "ATN,GET", "ATN,GTL"}) EXPECT_NE(text.find(order), std::string::npos) << order;
    const std::vector<std::string> operations = busOperations();
    EXPECT_NE(std::find(operations.begin(), operations.end(), "SDC"), operations.end());
    EXPECT_NE(std::find(operations.begin(), operations.end(), "GET"), operations.end());
}

TEST_P(GpibDeviceTest, AnAnswerThatNeverComesTimesOut) {
    sim.sim().control("fault dvm noanswer");
    // Short, so that the test does not wait out the full two seconds for an answer that will not
    // come.
    device->timeout(0.2);
    EXPECT_EQ(raisedCode([&] { query("*IDN?"); }), 811);
    errClear();
    // Recovery goes step by step: the normal time-out returns, the device's buffers are emptied,
    // and the instrument is cleared before it is asked again. The fault is not lifted here, so it
    // can have held back one answer only.
    device->timeout(2.0);
    device->flushBuffers();
    device->clear();
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
}

TEST_P(GpibDeviceTest, ABinaryBlockArrivesWhole) {
    send("CURV?");
    Owned<Container> value(Container::ofTypeStr("Int32"));
    device->readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(value.get(), ENCODING_INT16, 1, 0, nullptr, true);
    // The 1000 points arrive as 16-bit words and are widened to 32 bits, hence four bytes a point.
    ASSERT_EQ(value->rawBitsSize(), 4 * 1000);
    const auto* points = static_cast<const std::int32_t*>(value->rawBits());
    EXPECT_EQ(points[0], 0);
    // The two opposite peaks show up errors of byte order or sign: 16000 is 0x3E80, and with its
    // bytes swapped it would read as -32706.
    EXPECT_EQ(points[250], 16000);
    EXPECT_EQ(points[750], -16000);
    // The line feed after the block was consumed with it, so nothing is left to spoil the next
    // read.
    EXPECT_EQ(device->length() - device->position(), 0);
}

TEST_P(GpibDeviceTest, AMessageReadToItsEndGrowsTheBuffer) {
    send("CURV?");
    const int held = device->readToEOI();
    // The header #42000 takes 6 characters, a 4 for the digits that follow and then the count;
    // 1000 points of two bytes make 2000, and the line feed is the last one.
    EXPECT_EQ(held, 6 + 2000 + 1);
    EXPECT_TRUE(device->eofFound());
}

// The instrument I/O library alone asks the bus who listens.
using GpibLibraryDeviceTest = GpibDeviceTest;

TEST_P(GpibLibraryDeviceTest, AnAddressWhereNobodyListensIsFound) {
    // Address 5 has a listener, so this passes; at 9 the simulator has no instrument.
    device->listenTest();
    device->deviceAddress(9);
    EXPECT_EQ(raisedCode([&] { device->listenTest(); }), 800);
}

// Control passed to an instrument: a new session refuses the interface, keeps its session
// nonetheless, and an interface clear takes control back.
TEST_P(GpibLibraryDeviceTest, AnInterfaceThatIsNotControllerIsRefusedButKeepsItsSession) {
    device->deactivate();
    GpibDriver* board = bus();
    board->passControl(5);
    // Whether the interface is controller is checked when a session opens, so the old one has to
    // go first. With a session already there, eid just returns it, as the repeated call below
    // shows.
    board->closeSession();
    ASSERT_EQ(board->session(), 0);
    EXPECT_EQ(raisedCode([&] { board->eid(); }), 813);
    errClear();
    const int kept = board->session();
    EXPECT_GT(kept, 0);
    EXPECT_EQ(board->eid(), kept);
    // The interface clear makes this board the active controller again, without which the query at
    // the end could not address the instrument.
    board->abort();
    EXPECT_TRUE(board->activeController());
    device->activate();
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
}

// The 488.2 bus library has no call that asks who listens: the board says so (991) and
// the bus stays usable.
using Gpib4882DeviceTest = GpibDeviceTest;

TEST_P(Gpib4882DeviceTest, AListenTestIsNotOffered) {
    const Raised r = raised([&] { device->listenTest(); });
    EXPECT_EQ(r.code, 991);
    EXPECT_NE(r.message.find("listenTest:"), std::string::npos) << r.message;
    errClear();
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
}

// Runs each test once per interface and names it by that interface. GoogleTest takes only letters,
// digits and underscores there, which a new Interface name must respect.
INSTANTIATE_TEST_SUITE_P(Interfaces, GpibDeviceTest,
                         ::testing::Values(Interface{"library", 7}, Interface{"bus488", 14}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Interfaces, GpibLibraryDeviceTest, ::testing::Values(Interface{"library", 7}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Interfaces, Gpib4882DeviceTest, ::testing::Values(Interface{"bus488", 14}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel
