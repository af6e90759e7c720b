#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "instio/rsdevice.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/intfevent.h"
#include "kinds/miodevice.h"
#include "kinds/multidev.h"
#include "kinds/tests/heardrunninglines.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/tests/simdirectio.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// A serial instrument of the simulator, configured as "dvm" on select code 9.
class DirectIO : public SimDirectIOTest<RSDevice> {
protected:
    DirectIO() : SimDirectIOTest("serial", 9, {"dvm"}) {}
};

TEST_P(DirectIO, QueriesTheInstrumentAndReadsABlock) { queriesTheInstrumentAndReadsABlock(); }

TEST_P(DirectIO, ATimeOutLeavesThroughTheErrorPin) { aTimeOutLeavesThroughTheErrorPin(); }

// Resetting and releasing the serial port after a failed line leaves the user the
// error that failed, its message and the line it names.
TEST_P(DirectIO, ATimeOutKeepsItsMessage) {
    sim_.sim().control("fault dvm noanswer");
    device_->timeout(0.2);
    RootContext* program = load("devicequery.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> error 811"}));
    EXPECT_EQ(std::string(errorState.errorMessageBuffer).rfind("I/O error or timeout occurred", 0), 0u)
        << errorState.errorMessageBuffer;
    const std::vector<std::string> info = errorInfoLines();
    EXPECT_NE(std::find(info.begin(), info.end(), "In Transaction number 2"), info.end());
    errClear();
}

TEST_P(DirectIO, ADeviceNotLiveIsLeftAloneAndGivesZeroValues) {
    device_->isLive(false);
    RootContext* program = load("devicequery.qel");
    ASSERT_NE(program, nullptr);
    // The 3.x mode infers no types: its zero values are Int32 scalars.
    const Log zeros = GetParam() == COMPAT_3X ? Log{"Id 0", "Curve 0", "-> stop"} : Log{"Id \"\"", "Curve []", "-> stop"};
    EXPECT_EQ(run(program), zeros);
    EXPECT_EQ(sent(), "");
    EXPECT_NE(std::string(program->deviceAt(0)->name()).find("(NOT LIVE)"), std::string::npos);
}

// The program file keeps the instrument's name and its learned state byte for byte.
TEST_P(DirectIO, TheFileKeepsTheDeviceAndItsLearnedState) {
    const std::string state = "\n   (state 5 #H00FF0A2241)";
    std::string text = fileDeviceList("devicequery.qel");
    text.insert(text.find("(iopath \"dvm\")") + 15, state);
    Owned<RootContext> program(readDeviceList(text));
    ASSERT_NE(program.get(), nullptr);
    auto* object = static_cast<MIODevice*>(program->deviceAt(0));
    EXPECT_STREQ(object->ioDeviceName(), "dvm");
    ASSERT_NE(object->learnState(), nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(object->learnState()->rawBits()), 5), std::string("\0\xff\n\"A", 5));
    Owned<RootContext> again(readDeviceList(savedDeviceList(program.get())));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(savedDeviceList(again.get()), savedDeviceList(program.get()));
    EXPECT_NE(savedDeviceList(again.get()).find("(state 5 #H00FF0A2241\n"), std::string::npos);
}

// What cannot be used is named when the file is read; the object becomes a placeholder
// and the rest of the program loads.
TEST_P(DirectIO, FilesNamingWhatCannotBeUsedLoseOnlyThatObject) {
    struct Case {
        const char* to;
        const char* caution;
    } cases[] = {
        {"(iopath \"scope\")", "Configuration error:  Driver for instrument not found: \"scope\""},
        {"(iopath \"dvm\") (state 999999999 #H00)", "Undefined parameter: state"},
        {"(iopath \"dvm\") (state -1 #H00)", "Undefined parameter: state"},
    };
    const char from[] = "(iopath \"dvm\")";
    CautionRecorder recorder;
    errorState.errorReporter = &recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        recorder.cautions.clear();
        std::string text = fileDeviceList("devicequery.qel");
        text.replace(text.find(from), std::strlen(from), c.to);
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program.get(), nullptr);
        EXPECT_EQ(dynamic_cast<MIODevice*>(program->deviceAt(0)), nullptr);
        EXPECT_EQ(program->numDevices(), 4);
        ASSERT_FALSE(recorder.cautions.empty());
        EXPECT_EQ(recorder.cautions.front(), c.caution);
        errClear();
    }
    errorState.errorReporter = Object::classRecord();
}

// Two serial instruments: "dvm" on select code 9 and "psu", configured on the same port
// until a transaction's address moves it to its own, 10.
class MultiDevice : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        dvm_ = RSDevice::new_();
        psu_ = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(dvm_, "dvm", 9);
        IODevCreat::manager()->addDeviceNamedAt(psu_, "psu", 9);
    }
    void TearDown() override {
        dropPrograms();
        KindRunTest::TearDown();
    }
    // "instrument message" for each message the instruments were sent.
    std::vector<std::string> received() {
        std::vector<std::string> got;
        std::istringstream lines(sim_.sim().control("transcript"));
        for (std::string time, transport, instrument, direction, flags, bytes; lines >> time >> transport;) {
            if (time == "OK") break;
            lines >> instrument >> direction >> flags >> bytes;
            if (direction == "in") got.push_back(instrument + " " + bytes);
        }
        return got;
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Sim,DVM\") (serial))\n"
                       "(instrument \"psu\" (idn \"Sim,PSU\") (serial))\n",
                       {"dvm", "psu"}};
    RSDevice* dvm_ = nullptr;
    RSDevice* psu_ = nullptr;
};

// What the views of the program's first object hear while it runs with execution flow shown.
std::vector<int> heardWithFlowShown(RootContext* program, const std::function<void()>& run) {
    Owned<HeardRunningLines> views(HeardRunningLines::new_());
    NPortDevice* io = program->deviceAt(0);
    io->addDependent(views.get());
    modelSession().execFlowEnabled = true;
    run();
    modelSession().execFlowEnabled = false;
    io->removeDependent(views.get());
    return views->heard;
}

// With execution flow shown the views hear each transaction as it starts and the end of
// the list; a MultiDevice object ends each transaction's highlight, its instrument's
// interface being its own.
TEST_P(DirectIO, TheRunningTransactionIsShown) {
    RootContext* program = load("devicequery.qel");
    ASSERT_NE(program, nullptr);
    std::vector<int> expected;
    for (int i = 0; i < static_cast<MIODevice*>(program->deviceAt(0))->numTransactions(); ++i) expected.push_back(i);
    expected.push_back(-1);
    EXPECT_EQ(heardWithFlowShown(program, [&] { run(program); }), expected);
}

TEST_P(MultiDevice, TheRunningTransactionIsShown) {
    RootContext* program = load("multidevice.qel");
    ASSERT_NE(program, nullptr);
    std::vector<int> expected;
    for (int i = 0; i < static_cast<MultiDev*>(program->deviceAt(0))->numTransactions(); ++i)
        expected.insert(expected.end(), {i, -1});
    EXPECT_EQ(heardWithFlowShown(program, [&] { run(program); }), expected);
}

// Each transaction talks to its own instrument; the address the program computes moves
// "psu" to its port before its first transaction.
TEST_P(MultiDevice, EachTransactionTalksToItsInstrument) {
    RootContext* program = load("multidevice.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Dvm \"Sim,DVM\"", "Psu \"Sim,PSU\"", "-> stop"}));
    EXPECT_EQ(psu_->fullAddress(), 10);
    EXPECT_EQ(received(), (std::vector<std::string>{"dvm \"*IDN?\\n\"", "psu \"*IDN?\\n\""}));
}

// An instrument that is not live is skipped without a word; the others run.
TEST_P(MultiDevice, AnInstrumentNotLiveIsSkipped) {
    psu_->isLive(false);
    RootContext* program = load("multidevice.qel");
    ASSERT_NE(program, nullptr);
    const Log log = run(program);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Dvm \"Sim,DVM\"");
    EXPECT_EQ(log.back(), "-> stop");
    EXPECT_EQ(received(), (std::vector<std::string>{"dvm \"*IDN?\\n\""}));
}

// A transaction naming an instrument the configuration lacks stops the run before any
// instrument is touched.
TEST_P(MultiDevice, AMissingInstrumentIsNamedBeforeTheRun) {
    RootContext* program = load("multidevice.qel");
    ASSERT_NE(program, nullptr);
    IODevCreat::manager()->removeDeviceNamed("psu");
    psu_ = nullptr;
    EXPECT_EQ(run(program), (Log{"-> error 801"}));
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("Device/Instrument 'psu' is missing"), std::string::npos)
        << errorState.errorMessageBuffer;
    errClear();
    EXPECT_EQ(received(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Modes, MultiDevice, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

// The Interface Event waits for the instrument's answer to arrive on the serial port it
// is on: its value is the number of bytes waiting.
TEST_P(DirectIO, AnInterfaceEventWakesWhenDataArrive) {
    RootContext* program = load("intfevent.qel");
    ASSERT_NE(program, nullptr);
    const Log log = run(program);
    ASSERT_EQ(log.size(), 2u);
    const int waiting = std::atoi(log[0].c_str() + std::strlen("Waiting "));
    EXPECT_TRUE(waiting > 0 && waiting <= 14) << log[0];
    EXPECT_EQ(log[1], "-> stop");
}

// NO WAIT looks once: with nothing arriving the value is 0 and the flow goes on.
TEST_P(DirectIO, AnInterfaceEventThatDoesNotWaitLooksOnce) {
    sim_.sim().control("fault dvm noanswer");
    std::string text = fileDeviceList("intfevent.qel");
    text.replace(text.find("(sense wait)"), 12, "(sense nowait)");
    Owned<RootContext> program(readDeviceList(text));
    ASSERT_NE(program.get(), nullptr);
    EXPECT_EQ(run(program.get()), (Log{"Waiting 0", "-> stop"}));
}

TEST_P(DirectIO, AnInterfaceEventKeepsItsSettingsInTheFile) {
    RootContext* program = load("intfevent.qel");
    ASSERT_NE(program, nullptr);
    auto* event = static_cast<IntfEvent*>(program->deviceAt(1));
    EXPECT_EQ(event->channel(), 9);
    EXPECT_EQ(event->event(), IntfEvent::Dav);
    EXPECT_EQ(event->sense(), IntfEvent::Wait);
    EXPECT_NE(savedDeviceList(program).find("\t(gateway \"This host\")\n\t(channel 9)\n\t(busType 3)\n\t(sense wait)\n"
                                            "\t(event dav)\n\t(timeout 5)\n"),
              std::string::npos);
    // A time-out below 0 is kept as 0; an unknown sense word leaves the sense alone.
    event->timeout(-3);
    EXPECT_EQ(event->timeout(), 0);
    std::string text = fileDeviceList("intfevent.qel");
    text.replace(text.find("(sense wait)"), 12, "(sense maybe)");
    Owned<RootContext> again(readDeviceList(text));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(static_cast<IntfEvent*>(again->deviceAt(1))->sense(), IntfEvent::Wait);
}

INSTANTIATE_TEST_SUITE_P(Modes, DirectIO, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
