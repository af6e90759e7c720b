// The Bus I/O Monitor: the settings its interface's driver keeps for every monitor of
// it, and the traffic a run leaves in the log (the simulator's instrument on its socket,
// select code 20).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instio/tcpdevice.h"
#include "instio/tcptarq.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/chanlog.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class BusMonitorTest : public ::testing::Test {
protected:
    void TearDown() override {
        IODriver::removeAll();
        errClear();
    }
    // A registered socket driver; no session is opened here.
    TcpTarq* driverAt(int code) {
        TcpTarq* driver = TcpTarq::new_();
        driver->channel(code);
        IODriver::atChannelPut(code, driver);
        return driver;
    }
    ChanLog* monitorOn(int code) {
        auto* monitor = static_cast<ChanLog*>(ChanLog::new_());
        monitor->channelAtGateway(code, nullptr);
        return monitor;
    }
};

TEST_F(BusMonitorTest, MonitorsOfOneInterfaceShareItsSettingsAndTheLastOneSwitchesLoggingOff) {
    TcpTarq* driver = driverAt(20);
    ChanLog* a = monitorOn(20);
    ChanLog* b = monitorOn(20);
    EXPECT_STREQ(a->name(), "Bus I/O Monitor ( tcp20 @ 20 )");
    EXPECT_EQ(driver->numLogDevices(), 2);
    a->enableLogging();
    EXPECT_TRUE(b->loggingEnabled());
    b->clearAtActivate(false);
    EXPECT_FALSE(a->clearAtActivate());
    a->free();
    EXPECT_TRUE(driver->loggingEnabled());
    EXPECT_EQ(driver->numLogDevices(), 1);
    b->free();
    EXPECT_FALSE(driver->loggingEnabled());
    EXPECT_EQ(driver->numLogDevices(), 0);
}

TEST_F(BusMonitorTest, RebindingMovesTheMonitorFromOneInterfaceToTheOther) {
    TcpTarq* first = driverAt(20);
    TcpTarq* second = driverAt(21);
    Owned<ChanLog> monitor(monitorOn(20));
    monitor->channelAtGateway(21, nullptr);
    EXPECT_EQ(first->numLogDevices(), 0);
    EXPECT_EQ(second->numLogDevices(), 1);
    // No interface there: refused, and the monitor watches nothing, so a later binding
    // lowers no count it never raised.
    const Raised r = raised([&] { monitor->channelAtGateway(23, nullptr); });
    EXPECT_EQ(r.code, 801);
    EXPECT_NE(r.message.find("Driver at channel: 23 not found"), std::string::npos) << r.message;
    EXPECT_EQ(second->numLogDevices(), 0);
    EXPECT_EQ(monitor->ioDriver(), nullptr);
    errClear();
    errorState.errorSource = nullptr;
    monitor->channelAtGateway(20, nullptr);
    EXPECT_EQ(first->numLogDevices(), 1);
    EXPECT_EQ(second->numLogDevices(), 0);
}

TEST_F(BusMonitorTest, ARunNeedsTheInterface) {
    Owned<ChanLog> unbound(static_cast<ChanLog*>(ChanLog::new_()));
    const Raised none = raised([&] { unbound->preRun(); });
    EXPECT_EQ(none.code, 999);
    EXPECT_NE(none.message.find("missing channel spec for I/O bus monitor"), std::string::npos) << none.message;
    errClear();
    errorState.errorSource = nullptr;
    driverAt(20);
    Owned<ChanLog> monitor(monitorOn(20));
    IODriver::removeAtChannelAtGateway(20, IODriver::thisHost);
    const Raised gone = raised([&] { monitor->preRun(); });
    EXPECT_EQ(gone.code, 801);
    EXPECT_NE(gone.message.find("Required channel #20 not currently configured"), std::string::npos) << gone.message;
    errorState.errorSource = nullptr;
}

// The simulator's instrument "dvm" on its socket, which busmonitor.qel queries and watches.
class BusMonitorRun : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        auto* device = TcpDevice::new_();
        device->timeout(2.0);
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 20);
    }
    void TearDown() override {
        dropPrograms();
        KindRunTest::TearDown();
    }
    // The log after its heading (the date and time, then an empty line).
    static std::vector<std::string> traffic() {
        std::vector<std::string> lines;
        StrFifo* log = IODriver::atChannel(20)->logStream();
        for (int i = 2; i < log->size(); ++i) lines.emplace_back(log->strAt(i));
        return lines;
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Sim,DVM,7,1.0\") (tcp))\n", {}};
};

TEST_P(BusMonitorRun, TheLogShowsTheTrafficOfTheRun) {
    RootContext* program = load("busmonitor.qel");
    ASSERT_NE(program, nullptr);
    const Log answered{"Id \"Sim,DVM,7,1.0\"", "-> stop"};
    EXPECT_EQ(run(program), answered);
    // "*IDN?\n" out, "Sim,DVM,7,1.0\n" back: a line a byte.
    const std::vector<std::string> once = traffic();
    ASSERT_EQ(once.size(), 6u + 14u);
    EXPECT_EQ(once.front(), "00000  >  0x2a   *   ");
    EXPECT_EQ(once[5], "00005  >  0x0a  <LF> ");
    EXPECT_EQ(once[6], "00006  <  0x53   S   ");
    EXPECT_EQ(once.back(), "00019  <  0x0a  <LF> ");
    // Cleared at every run's start: the second run's traffic alone.
    EXPECT_EQ(run(program), answered);
    EXPECT_EQ(traffic(), once);
    auto* monitor = static_cast<ChanLog*>(deviceNamed(program, "Bus I/O Monitor ( tcp20 @ 20 )"));
    ASSERT_NE(monitor, nullptr);
    monitor->clearAtPrerun(false);
    EXPECT_EQ(run(program), answered);
    EXPECT_EQ(traffic().size(), 2 * once.size());
    // Switched off, the log keeps what it had.
    monitor->disableLogging();
    EXPECT_EQ(run(program), answered);
    EXPECT_EQ(traffic().size(), 2 * once.size());
}

TEST_P(BusMonitorRun, TheFileKeepsTheMonitorsInterfaceAndSettings) {
    RootContext* program = load("busmonitor.qel");
    ASSERT_NE(program, nullptr);
    const std::string saved = savedDeviceList(program);
    EXPECT_NE(saved.find("(gateway \"This host\")\n\t(channel 20)\n\t(enabled 1)\n\t(clearAtPrerun 1)\n"
                         "\t(clearAtActivate 0)\n\t(fileLoggingEnabled 0)\n\t(logFilename \"myLogFile\")\n"),
              std::string::npos)
        << saved;
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(savedDeviceList(again.get()), saved);
}

// The channel is read from its first digit on; a value without one, or an interface not
// configured, costs only the monitor.
TEST_P(BusMonitorRun, SavedChannelValues) {
    struct Case {
        const char* channel;
        int bound;            // the select code watched, or -1 when the monitor did not load
        const char* caution;  // part of the caution when it did not
    } cases[] = {
        {"(channel tcp20)", 20, nullptr},
        {"(channel x)", -1, "missing arg for (channel <name>|<number>)"},
        {"(channel 23)", -1, "Driver at channel: 23 not found"},
    };
    CautionRecorder recorder;
    errorState.errorReporter = &recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        recorder.cautions.clear();
        std::string text = fileDeviceList("busmonitor.qel");
        text.replace(text.find("(channel 20)"), std::strlen("(channel 20)"), c.channel);
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program.get(), nullptr);
        auto* monitor = dynamic_cast<ChanLog*>(program->deviceAt(2));
        if (c.bound >= 0) {
            ASSERT_NE(monitor, nullptr);
            EXPECT_EQ(monitor->channel(), c.bound);
            EXPECT_EQ(monitor->ioDriver(), IODriver::atChannel(c.bound));
        } else {
            EXPECT_EQ(monitor, nullptr);
            ASSERT_FALSE(recorder.cautions.empty());
            EXPECT_NE(recorder.cautions.front().find(c.caution), std::string::npos) << recorder.cautions.front();
        }
        errClear();
    }
    errorState.errorReporter = Object::classRecord();
}

INSTANTIATE_TEST_SUITE_P(Modes, BusMonitorRun, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
