// The transaction editor's choices of Direct I/O and MultiDevice Direct I/O
// follow the instrument's bus: its encodings, commands, lines and wait kinds,
// an IEEE 488 instrument's learn-string prefix and a VXI instrument's register
// and memory names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instio/gpibdevice.h"
#include "instio/gpiodevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "instio/simdevice.h"
#include "instio/tcpdevice.h"
#include "instio/vxidevice.h"
#include "kinds/miodevice.h"
#include "kinds/multidev.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"

namespace qel {
namespace {

using Codes = std::vector<std::int16_t>;
using NameList = std::vector<std::string>;

// These have the element type of Codes, so they can stand in its braced lists without a narrowing
// conversion. The spelling kase avoids the keyword.
constexpr std::int16_t textEnc = FORMAT_TEXT, byte = FORMAT_BYTE, kase = FORMAT_CASE, binary = FORMAT_BINARY,
                       block = FORMAT_BINBLOCK, container = FORMAT_CONTAINER, reg = FORMAT_REG, mem = FORMAT_MEM,
                       state = FORMAT_STATE, status = FORMAT_IOSTATUS, control = FORMAT_IOCONTROL;

// The codes of the list a choice offers, in its order.
Codes offered(const TransChoice& choice) {
    Codes codes;
    // A choice carries only the id of its list; transList turns that id into the entries. The
    // order is kept, so the comparisons in the tests fail on a reordered list as well as on a
    // missing code.
    for (const TransChoiceEntry& e : transList(choice.list).entries) codes.push_back(e.code);
    return codes;
}

// One instrument of each bus, configured without an interface bound (no I/O is
// done).
class DeviceTransChoices : public ::testing::Test {
protected:
    void SetUp() override {
        IOPath::clearConfigList();
        add(GpibDevice::new_(), "gpib");
        // Kept in the fixture because one test adds register and memory names to this instrument
        // before it asks for the choices.
        vxi = static_cast<VXIDevice*>(VXIDevice::new_());
        add(vxi, "vxi");
        add(GpioDevice::new_(), "gpio");
        add(RSDevice::new_(), "serial");
        add(TcpDevice::new_(), "tcp");
    }
    // Objects are freed first, while the instruments they name are still configured; the path
    // list, the drivers and the manager follow. The error state is cleared as well, so an error
    // raised in one test does not reach the next.
    void TearDown() override {
        for (MIOPath* o : objects)
            o->free();
        errClear();
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
    }
    // The cast to IOPath is unchecked, so the device passed must be one. Every instrument is added
    // with the same last argument, 0, and differs from the others by its name.
    void add(Object* device, const char* name) {
        IODevCreat::manager()->addDeviceNamedAt(static_cast<IOPath*>(device), name, 0);
    }
    // Setting the name does not check it: an object for an instrument that is not configured can
    // be made, and the error comes only when its transactions are asked for. The fixture frees the
    // object, so a test must not.
    MIODevice* directIO(const char* device) {
        auto* o = static_cast<MIODevice*>(MIODevice::new_());
        o->ioDeviceName(device);
        objects.push_back(o);
        return o;
    }
    // Takes no instrument name, since each transaction of this object names its own.
    MultiDev* multi() {
        auto* o = static_cast<MultiDev*>(MultiDev::new_());
        objects.push_back(o);
        return o;
    }

    VXIDevice* vxi = nullptr;
    std::vector<MIOPath*> objects;
};

TEST_F(DeviceTransChoices, EachBusOffersItsOwnChoices) {
    struct Case {
        const char* device;
        // An empty list in a case means that the bus must offer nothing there, as with the status
        // and control lines of GPIB. Inside the table, status and control are the format codes
        // defined above, not these members.
        Codes actions, writes, reads, status, control, commands, waits;
    } cases[] = {
        {"gpib",
         {IO_READ, IO_WRITE, IO_EXECUTE, IO_WAIT},
         {textEnc, byte, kase, binary, block, container, state},
         {textEnc, binary, block, container},
         {},
         {},
         {COMMAND_CLEAR, COMMAND_LOCAL, COMMAND_REMOTE, COMMAND_TRIGGER},
         {WAIT_INTERVAL, WAIT_SPOLL}},
        {"vxi",
         {IO_READ, IO_WRITE, IO_EXECUTE, IO_WAIT},
         {textEnc, byte, kase, binary, block, container, state, reg, mem},
         {textEnc, binary, block, container, reg, mem},
         {},
         {},
         {COMMAND_CLEAR, COMMAND_LOCAL, COMMAND_REMOTE, COMMAND_TRIGGER, COMMAND_LOCK_DEVICE, COMMAND_UNLOCK_DEVICE},
         {WAIT_INTERVAL, WAIT_SPOLL, WAIT_REG, WAIT_MEM}},
        {"gpio",
         {IO_READ, IO_WRITE, IO_EXECUTE, IO_WAIT},
         {binary, control},
         {binary, status},
         {STATUS_STS},
         {CONTROL_CTL, CONTROL_PCTL},
         {COMMAND_RESET},
         {WAIT_INTERVAL}},
        {"serial",
         {IO_READ, IO_WRITE, IO_EXECUTE, IO_WAIT},
         {textEnc, byte, kase, binary, block, container, control},
         {textEnc, binary, block, container, status},
         {STATUS_RTS, STATUS_DTR, STATUS_DSR, STATUS_CTS},
         {CONTROL_RTS, CONTROL_DTR},
         {COMMAND_BREAK, COMMAND_CLOSE, COMMAND_RESET},
         {WAIT_INTERVAL}},
        // A socket has no EXECUTE, so its command list never shows.
        {"tcp",
         {IO_READ, IO_WRITE, IO_WAIT},
         {textEnc, byte, kase, binary, block, container},
         {textEnc, binary, block, container},
         {},
         {},
         {COMMAND_CLOSE},
         {WAIT_INTERVAL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        MIODevice* o = directIO(c.device);
        // Every bus in the table offers WAIT with an interval, so one line suits all cases. It
        // also gives index 0 a transaction to read; without one, getTransAt would add a new line.
        o->addTransStr("WAIT INTERVAL:1");
        TransBuffer r;
        o->getTransAt(r, 0);
        EXPECT_EQ(offered(r.mode), c.actions);
        EXPECT_EQ(offered(r.writeFormat), c.writes);
        EXPECT_EQ(offered(r.readFormat), c.reads);
        EXPECT_EQ(offered(r.ioStatus), c.status);
        EXPECT_EQ(offered(r.ioControl), c.control);
        EXPECT_EQ(offered(r.command), c.commands);
        EXPECT_EQ(offered(r.waitKind), c.waits);
        EXPECT_EQ(r.arrayModes, TransListId::SizeOrBlock);
        // The object itself holds the instrument here, so the line has no target of its own,
        // unlike a line of a MultiDevice object.
        EXPECT_FALSE(r.hasTarget());
    }
}

// A MultiDevice object has no learned state to write; the choices follow the
// instrument the editor shows, as they change when another is picked.
TEST_F(DeviceTransChoices, AMultiDeviceLineFollowsItsInstrumentWithoutTheLearnString) {
    MultiDev* o = multi();
    o->addTransStr("WRITE \"gpib\" TEXT a EOL");
    TransBuffer r;
    o->getTransAt(r, 0);
    EXPECT_EQ(r.target.name, "gpib");
    // The list of a Direct I/O object on the same instrument with the last entry, state, left out.
    EXPECT_EQ(offered(r.writeFormat), (Codes{textEnc, byte, kase, binary, block, container}));
    EXPECT_EQ(offered(r.waitKind), (Codes{WAIT_INTERVAL, WAIT_SPOLL}));
    // Only the editor's record changes here; the stored transaction still names gpib. transOptions
    // works the lists out again from the name in the record, so it has to be called after each
    // change of that name.
    r.target.name = "vxi";
    o->transOptions(r);
    EXPECT_EQ(offered(r.writeFormat), (Codes{textEnc, byte, kase, binary, block, container, reg, mem}));
    r.target.name = "serial";
    o->transOptions(r);
    EXPECT_EQ(offered(r.command), (Codes{COMMAND_BREAK, COMMAND_CLOSE, COMMAND_RESET}));
    EXPECT_EQ(offered(r.ioControl), (Codes{CONTROL_RTS, CONTROL_DTR}));
}

TEST_F(DeviceTransChoices, TheLearnStringPrefixIsTheInstrumentsDownloadCommand) {
    // All cases change this one configured instrument, so each sets both the standard and the
    // command and takes nothing over from the case before.
    auto* gpib = static_cast<GpibDevice*>(IOPath::atName("gpib"));
    struct Case {
        std::int16_t standard;
        const char* command;
        const char* transaction;
        // The expected stateCommandFlag: true when the prefix belongs to the line or is left to
        // the user, false when the instrument decides it.
        bool ownPrefix;
        const char* shown;
    } cases[] = {
        // 488.2 instruments take their state back without a command.
        {BusDevice::Ieee4882, "", "WAIT INTERVAL:1", false, ""},
        {BusDevice::Ieee488, "SET ", "WAIT INTERVAL:1", false, "\"SET \""},
        // No command configured: the user gives one.
        {BusDevice::Ieee488, "", "WAIT INTERVAL:1", true, ""},
        // A line with its own command shows it.
        {BusDevice::Ieee488, "SET ", "WRITE STATE \"LRN \"", true, "\"LRN \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + c.transaction);
        gpib->standard(c.standard);
        gpib->downloadStateCmndStr(c.command);
        MIODevice* o = directIO("gpib");
        o->addTransStr(c.transaction);
        TransBuffer r;
        // Text from an earlier use of the record. The first case expects an empty prefix, so it
        // passes only if getTransAt overwrites this.
        r.stateCommand = "\"left from before\"";
        o->getTransAt(r, 0);
        EXPECT_EQ(r.stateCommandFlag, c.ownPrefix);
        // Skips the text check for the case with no configured command, where only the flag is
        // tested.
        if (c.ownPrefix && !*c.shown) continue;
        // The prefix is shown as a quoted string: the configured command SET and its trailing
        // space come back with quotes around them.
        EXPECT_EQ(r.stateCommand, c.shown);
    }
}

TEST_F(DeviceTransChoices, AVxiInstrumentOffersItsConfiguredNamesAndOthersNone) {
    using K = VxiRegisterList::Kind;
    // "status" is added before "level", yet the list is expected as level, status, so the names
    // are offered sorted and not in the order of configuration. No entry is made for writing
    // memory, which leaves that list empty.
    vxi->addEntry(K::ReadRegisters, "status", 4, ENCODING_WORD16)
        ->addEntry(K::ReadRegisters, "level", 8, ENCODING_WORD16)
        ->addEntry(K::WriteRegisters, "control", 4, ENCODING_WORD16)
        ->addEntry(K::ReadMemory, "buffer", 0x10000, ENCODING_WORD32);
    MIODevice* o = directIO("vxi");
    o->addTransStr("READ REG:\"status\" x");
    TransBuffer r;
    o->getTransAt(r, 0);
    EXPECT_EQ(r.readReg.offered, (NameList{"level", "status"}));
    EXPECT_EQ(r.readReg.name, "status");
    EXPECT_EQ(r.writeReg.offered, (NameList{"control"}));
    EXPECT_EQ(r.readMem.offered, (NameList{"buffer"}));
    EXPECT_TRUE(r.writeMem.offered.empty());
    // The same editor record on an instrument without registers keeps none of
    // them.
    MIODevice* other = directIO("gpib");
    other->addTransStr("WAIT INTERVAL:1");
    // Passes the record just filled from the VXI instrument, so the empty lists and the empty name
    // below show that old values are cleared and not merely never set.
    other->getTransAt(r, 0);
    EXPECT_TRUE(r.readReg.offered.empty());
    EXPECT_TRUE(r.readMem.offered.empty());
    EXPECT_EQ(r.readReg.name, "");
}

TEST_F(DeviceTransChoices, AGpioInstrumentsNewLineIsABinaryWrite) {
    MIODevice* o = directIO("gpio");
    TransBuffer r;
    // The object has no transaction yet, so asking for index 0 adds one and reads it back. GPIO
    // offers no TEXT format, which is why the new line is a binary one.
    o->getTransAt(r, 0);
    EXPECT_EQ(o->ioText().front(), "WRITE BINARY a INT16");
    EXPECT_EQ(r.writeFormat.code, binary);
    EXPECT_EQ(r.writeBinaryEncoding, ENCODING_INT16);
}

// An object the editor cannot offer choices for refuses before adding a new
// line.
TEST_F(DeviceTransChoices, AMissingOrUnknownInstrumentIsRefusedWithoutANewLine) {
    // This instrument is configured, so finding it by name succeeds and the refusal is about its
    // type, error 313, where the unknown name "scope" gives 801.
    add(static_cast<SimDevice*>(SimDevice::new_())->bus(7), "odd");
    struct Case {
        const char* device;
        int code;
        const char* message;
    } cases[] = {
        {"scope", 801, "Device 'scope' not configured"},
        {"odd", 313, "I/O path type is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        MIODevice* o = directIO(c.device);
        TransBuffer r;
        const Raised raisedBy = raised([&] { o->getTransAt(r, 0); });
        errClear();
        // Reset along with the error, so that the next case starts with no source left from this
        // one.
        errorState.errorSource = nullptr;
        EXPECT_EQ(raisedBy.code, c.code);
        EXPECT_NE(raisedBy.message.find(c.message), std::string::npos) << raisedBy.message;
        // Shows that the refusal comes before the new line is added: the same call on an empty
        // GPIO object leaves one transaction behind.
        EXPECT_EQ(o->numTransactions(), 0);
    }
}

}  // namespace
}  // namespace qel
