#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "instio/gpibdevice.h"
#include "instio/gpibdriver.h"
#include "instio/rsdevice.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/intftrans.h"
#include "kinds/tests/kindrun.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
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
        IODevCreat::manager()->addDeviceNamedAt(RSDevice::new_(), "meter", 9);
        bus_ = device->gpibDriver();
        bus_->capture(2.0);
        sim_.sim().control("transcript clear");
    }
    void TearDown() override {
        bus_->release();
        KindRunTest::TearDown();
    }
    // Runs the line on the bus and answers what the bus saw: each command run as its
    // flags ("ATN,UNL,LAD5"), each message an instrument received as "dvm" and its bytes.
    Lines run(const char* line) {
        Owned<IntfTrans> t(IntfTrans::parse(line));
        t->evalWithDriver(nullptr, bus_);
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

}  // namespace
}  // namespace qel
