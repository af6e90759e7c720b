#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "instio/gpibdevice.h"
#include "instio/gpibdriver.h"
#include "instio/rsdevice.h"
#include "instio/vxidevice.h"
#include "instio/vxidriver.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/intftrans.h"
#include "kinds/mintftrans.h"
#include "kinds/tests/heardrunninglines.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Lines = std::vector<std::string>;

// The simulator's GPIB bus, with an instrument at address 5, as the interface of select
// code 7; a serial instrument's port as select code 9.
class InterfaceOperation : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        auto* device = GpibDevice::new_();
        device->deviceAddress(5);
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 7);
        meter_ = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(meter_, "meter", 9);
        dvm_ = device;
        bus_ = device->gpibDriver();
        bus_->capture(2.0);
        sim_.sim().control("transcript clear");
    }
    void TearDown() override {
        bus_->release();
        KindRunTest::TearDown();
    }
    // Runs the line (nil: none) on the bus and answers what the bus saw: each command run as its
    // flags ("ATN,UNL,LAD5"), each message an instrument received as "dvm" and its bytes.
    Lines run(const char* line) {
        if (line) {
            Owned<IntfTrans> t(IntfTrans::parse(line));
            t->evalWithDriver(nullptr, bus_);
        }
        Lines seen;
        const std::string raw = sim_.sim().control("transcript");
        sim_.sim().control("transcript clear");
        std::istringstream log(raw);
        for (std::string time, transport, who, direction, flags, bytes; log >> time >> transport;) {
            if (time == "OK") break;
            log >> who >> direction >> flags;
            std::getline(log, bytes);
            if (direction == "cmd") seen.push_back(flags);
            if (direction == "in") seen.push_back(who + bytes);
        }
        return seen;
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (gpib 5))\n"
                       "(instrument \"meter\" (idn \"Sim,Meter\") (serial))\n",
                       {"meter"}};
    GpibDriver* bus_ = nullptr;
    GpibDevice* dvm_ = nullptr;
    RSDevice* meter_ = nullptr;
};

TEST_P(InterfaceOperation, EachOperationPutsItsBytesOnTheBus) {
    struct Case {
        const char* line;
        Lines bus;
    } cases[] = {
        {"EXECUTE CLEAR", {"ATN,DCL"}},
        {"EXECUTE TRIGGER", {"ATN,GET"}},
        {"EXECUTE REMOTE", {"REN", "ATN,off"}},
        {"EXECUTE LOCAL", {"REN,off", "ATN,off"}},
        {"EXECUTE LOCALLOCKOUT", {"ATN,LLO"}},
        {"SEND CMD 63, 95", {"ATN,UNL,UNT"}},
        {"SEND MSG SDC", {"ATN,SDC"}},
        {"SEND TALK 37", {"ATN,TAD5"}},
        {"SEND LISTEN 5, 9", {"ATN,LAD5,LAD9"}},
        {"SEND UNL", {"ATN,UNL"}},
        {"SEND UNT", {"ATN,UNT"}},
        // Addresses keep their low five bits.
        {"SEND SEC 2, 35", {"ATN,SAD2,SAD3"}},
        {"SEND MTA", {"ATN,TAD0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.bus);
    }
}

// Data go to the instruments the line before addressed to listen, the last byte with END.
TEST_P(InterfaceOperation, DataReachTheAddressedListener) {
    EXPECT_EQ(run("SEND MTA"), Lines{"ATN,TAD0"});
    EXPECT_EQ(run("SEND LISTEN 5"), Lines{"ATN,LAD5"});
    EXPECT_EQ(run("SEND DATA \"*RST\", 10 EOI"), Lines{"dvm \"*RST\\n\""});
}

// The text of a line reads back to the same line.
TEST_P(InterfaceOperation, TheTextOfALineReadsBackToTheSameLine) {
    const char* lines[] = {"SEND CMD 63, 95",     "SEND DATA 13, 10 EOI",       "SEND DATA \"x\"",
                           "SEND MSG DCL",        "SEND LISTEN 9, 11",          "SEND TALK 5",
                           "SEND SEC 1",          "SEND MLA",                   "EXECUTE TRIGGER TTL: 3 PULSE",
                           "EXECUTE TRIGGER ALL ON", "EXECUTE PASS_CONTROL 9",  "EXECUTE LOCK INTERFACE",
                           "EXECUTE UNLOCK INTERFACE", "EXECUTE LOCALLOCKOUT",  "EXECUTE ABORT"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        IntfTrans* t = nullptr;
        const Raised r = raised([&] { t = IntfTrans::parse(line); });
        ASSERT_EQ(r.code, 0) << r.message;
        Owned<IntfTrans> owned(t);
        EXPECT_STREQ(t->str(), line);
        // A twin (a copied object's line) is the same operation.
        Owned<Object> twin(t->copy());
        EXPECT_STREQ(twin->str(), line);
    }
}

// What a line cannot do on an interface is refused before anything reaches it.
TEST_P(InterfaceOperation, WhatTheInterfaceCannotDoIsRefused) {
    IODriver* serial = IODriver::atChannelAtGateway(9, IODriver::thisHost);
    ASSERT_NE(serial, nullptr);
    struct Case {
        const char* line;
        IODriver* driver;
        int code;
        const char* says;
    } cases[] = {
        {"EXECUTE CLEAR", serial, 821, "Serial interface"},
        {"SEND CMD 1", serial, 821, "Serial interface"},
        {"EXECUTE PASS_CONTROL 31", bus_, 800, "31"},
        {"EXECUTE PASS_CONTROL -1", bus_, 800, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Owned<IntfTrans> t(IntfTrans::parse(c.line));
        const Raised r = raised([&] { t->evalWithDriver(nullptr, c.driver); });
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
        errClear();
    }
    // Locking is what a serial interface takes; on the bus it is the gateway's lock.
    for (const char* line : {"EXECUTE LOCK INTERFACE", "EXECUTE UNLOCK INTERFACE"}) {
        Owned<IntfTrans> t(IntfTrans::parse(line));
        EXPECT_EQ(raised([&] { t->evalWithDriver(nullptr, serial); }).code, 0) << line;
    }
    EXPECT_EQ(run("EXECUTE LOCK INTERFACE"), Lines{"lock"});
    EXPECT_EQ(run("EXECUTE UNLOCK INTERFACE"), Lines{"unlock"});
    // An instrument's EXECUTE forms make no interface operation.
    for (const char* line : {"EXECUTE \"dvm\" CLEAR", "EXECUTE CMND: \"x\"", "WRITE TEXT 1"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(raised([&] { IntfTrans::parse(line); }).code, 0);
        errClear();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, InterfaceOperation, ::testing::Values(COMPAT_50), modeName);

// The Interface Operations object runs its lines on the bus of its select code, holding
// the interface (the gateway's lock) from the first line to the last.
class InterfaceOperations : public InterfaceOperation {
protected:
    void SetUp() override {
        InterfaceOperation::SetUp();
        // The object takes the interface itself.
        bus_->release();
        sim_.sim().control("transcript clear");
    }
    void TearDown() override {
        bus_->capture(2.0);
        dropPrograms();
        InterfaceOperation::TearDown();
    }
    Lines busLog() { return run(nullptr); }
};

TEST_P(InterfaceOperations, RunTheirLinesOnTheBus) {
    RootContext* program = load("intfops.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(KindRunTest::run(program), (std::vector<std::string>{"-> stop"}));
    EXPECT_EQ(busLog(), (Lines{"lock", "REN", "ATN,off", "ATN,TAD0", "ATN,LAD5", "dvm \"*RST\\n\"", "ATN,GET",
                              "REN,off", "ATN,off", "unlock"}));
}

// An error in a line names it and leaves the interface released.
TEST_P(InterfaceOperations, AnErrorNamesItsLine) {
    std::string text = fileDeviceList("intfops.qel");
    text.replace(text.find("\"SEND LISTEN address\""), std::strlen("\"SEND LISTEN address\""),
                 "\"EXECUTE PASS_CONTROL 31\"");
    Owned<RootContext> program(readDeviceList(text));
    ASSERT_NE(program.get(), nullptr);
    EXPECT_EQ(KindRunTest::run(program.get()), (std::vector<std::string>{"-> error 800"}));
    EXPECT_STREQ(errorState.errorMessageBuffer, "No such device or incorrect address  31");
    const std::vector<std::string> info = errorInfoLines();
    EXPECT_NE(std::find(info.begin(), info.end(), "In Transaction number 3"), info.end());
    errClear();
    const Lines log = busLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "unlock");
}

// The lines may have changed the instruments on the interface, so a panel driver on one must
// set it up again: its state is unknown after the run, even when a line failed.
TEST_P(InterfaceOperations, LeaveTheInstrumentsStateUnknown) {
    struct Case {
        const char* channel;
        IODevice* device;
        const char* ends;
    } cases[] = {
        {"(channel 7)", dvm_, "-> stop"},
        // The bus lines are refused on a serial port, after the state was given up.
        {"(channel 9)", meter_, "-> error 821"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        std::string text = fileDeviceList("intfops.qel");
        text.replace(text.find("(channel 7)"), std::strlen("(channel 7)"), c.channel);
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program.get(), nullptr);
        c.device->idStateKnown(true);
        ASSERT_TRUE(c.device->idStateKnown());
        EXPECT_EQ(KindRunTest::run(program.get()), (std::vector<std::string>{c.ends}));
        errClear();
        EXPECT_FALSE(c.device->idStateKnown());
    }
}

// With execution flow shown the views hear each line as it starts and the end of the
// list; a failing line stays highlighted, flow shown or not.
TEST_P(InterfaceOperations, TheRunningLineIsShown) {
    std::string failing = fileDeviceList("intfops.qel");
    failing.replace(failing.find("\"SEND LISTEN address\""), std::strlen("\"SEND LISTEN address\""),
                    "\"EXECUTE PASS_CONTROL 31\"");
    struct Case {
        bool fails;
        bool flow;
        std::vector<int> heard;
    };
    const Case cases[] = {
        {false, true, {0, 1, 2, 3, 4, 5, -1}},
        {false, false, {}},
        {true, true, {0, 1, 2, 2}},
        {true, false, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fails " << c.fails << ", flow " << c.flow);
        Owned<RootContext> program(readDeviceList(c.fails ? failing : fileDeviceList("intfops.qel")));
        ASSERT_NE(program.get(), nullptr);
        NPortDevice* object = program->deviceAt(0);
        Owned<HeardRunningLines> views(HeardRunningLines::new_());
        object->addDependent(views.get());
        modelSession().execFlowEnabled = c.flow;
        KindRunTest::run(program.get());
        modelSession().execFlowEnabled = false;
        object->removeDependent(views.get());
        errClear();
        EXPECT_EQ(views->heard, c.heard);
    }
}

// The file keeps the interface and the time-out; a program read binds the interface and
// takes its title from it.
TEST_P(InterfaceOperations, TheFileKeepsTheInterface) {
    RootContext* program = load("intfops.qel");
    ASSERT_NE(program, nullptr);
    auto* object = static_cast<MIntfTrans*>(program->deviceAt(0));
    EXPECT_EQ(object->channel(), 7);
    EXPECT_EQ(object->busType(), 1);
    EXPECT_EQ(object->timeout(), 2);
    EXPECT_EQ(object->numTransactions(), 6);
    const std::string saved = savedDeviceList(program);
    EXPECT_NE(saved.find("(gateway \"This host\")\n\t(channel 7)\n\t(timeout 2)\n"), std::string::npos) << saved;
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(savedDeviceList(again.get()), saved);
    object->timeout(-3);
    EXPECT_EQ(object->timeout(), 0);
}

// A VXI interface takes CLEAR and its trigger lines, the lines of a group by the
// argument's value; every other operation is refused naming VXI.
TEST(VxiInterfaceOperation, ClearAndTriggerLinesReachTheMainframe) {
    InstrumentSim sim("(vximainframe \"vxi0\" (device 24 register))\n", {});
    ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
    auto* device = VXIDevice::new_();
    IODevCreat::manager()->addDeviceNamedAt(device, "regs", 16);
    device->fullAddress(16024);
    VXIDriver* vxi = device->vxiDriver();
    vxi->capture(2.0);
    struct Case {
        const char* line;
        int code;
        const char* seen;
    } cases[] = {
        {"EXECUTE TRIGGER TTL: 5 PULSE", 0, "vxi0/0 cmd TRIG \"pulse 20480\""},
        {"EXECUTE TRIGGER ECL: 2 ON", 0, "vxi0/0 cmd TRIG \"on 2097152\""},
        {"EXECUTE TRIGGER ALL OFF", 0, "vxi0/0 cmd TRIG \"off -1\""},
        {"EXECUTE CLEAR", 0, "vxi0/0 cmd SYSRESET"},
        {"EXECUTE TRIGGER TTL: 256 PULSE", 401, nullptr},
        {"SEND CMD 63", 821, nullptr},
        {"EXECUTE LOCK INTERFACE", 821, nullptr},
        {"EXECUTE REMOTE", 821, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        sim.sim().control("transcript clear");
        Owned<IntfTrans> t(IntfTrans::parse(c.line));
        const Raised r = raised([&] { t->evalWithDriver(nullptr, vxi); });
        EXPECT_EQ(r.code, c.code) << r.message;
        if (c.code == 821) {
            EXPECT_NE(r.message.find("VXI"), std::string::npos) << r.message;
        }
        const std::string transcript = sim.sim().control("transcript");
        if (c.seen) {
            EXPECT_NE(transcript.find(c.seen), std::string::npos) << transcript;
        } else {
            EXPECT_EQ(transcript.find(" vxi "), std::string::npos) << transcript;
        }
    }
    vxi->surrender();
}

// The older form keeps the interface's attributes in an iopath block: its type is
// ignored, an attribute it does not know costs a caution and the rest still reads.
TEST_P(InterfaceOperations, TheOlderIopathBlockNamesTheInterface) {
    std::string text = fileDeviceList("intfops.qel");
    const std::string from = "(gateway \"This host\")\n    (channel 7)";
    text.replace(text.find(from), from.size(),
                 "(iopath\n     (type gpib)\n     (speed 9)\n     (gateway \"This host\")\n     (channel 7)\n    )");
    CautionRecorder recorder;
    errorState.errorReporter = &recorder;
    Owned<RootContext> program(readDeviceList(text));
    errorState.errorReporter = Object::classRecord();
    ASSERT_NE(program.get(), nullptr);
    auto* object = dynamic_cast<MIntfTrans*>(program->deviceAt(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->channel(), 7);
    EXPECT_EQ(object->timeout(), 2);
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"Unknown I/O driver attribute \"speed\""}));
    EXPECT_EQ(KindRunTest::run(program.get()), (std::vector<std::string>{"-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, InterfaceOperations, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
