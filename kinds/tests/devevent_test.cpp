#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/qthread.h"
#include "instio/gpibdevice.h"
#include "instio/rsdevice.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/devevent.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// An instrument at address 5 of the simulator's GPIB bus, configured as "dvm" on the
// bus's select code 7.
class DeviceEvent : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        device_ = GpibDevice::new_();
        device_->deviceAddress(5);
        device_->timeout(2.0);
        IODevCreat::manager()->addDeviceNamedAt(device_, "dvm", 7);
        sim_.sim().control("transcript clear");
    }
    void TearDown() override {
        dropPrograms();
        KindRunTest::TearDown();
    }
    int serialPolls() {
        const std::string log = sim_.sim().control("transcript");
        int polls = 0;
        for (std::size_t at = 0; (at = log.find(",SPE", at)) != std::string::npos; ++at) ++polls;
        return polls;
    }
    static std::string withProperty(const char* from, const char* to) {
        std::string text = fileDeviceList("devevent.qel");
        text.replace(text.find(from), std::strlen(from), to);
        return text;
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (gpib 5))\n", {}};
    GpibDevice* device_ = nullptr;
};

// The program waits, polling, until the instrument requests service: the status byte
// that ends the wait (the request bit and the instrument's own bit) reaches the output.
TEST_P(DeviceEvent, AServiceRequestEndsTheWaitWithTheStatusByte) {
    RootContext* program = load("devevent.qel");
    ASSERT_NE(program, nullptr);
    std::thread instrument([this] {
        // Requested only once the program has polled and found nothing.
        for (int i = 0; i < 500 && serialPolls() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sim_.sim().control("srq dvm");
    });
    const Log log = run(program);
    instrument.join();
    EXPECT_EQ(log, (Log{"Status 65", "-> stop"}));
}

// The wait sleeps between its looks: with the request 300 ms into the wait, the
// instrument is polled less than once every 2 ms on average; a wait that did not sleep
// would poll it as fast as it answers.
TEST_P(DeviceEvent, TheWaitSleepsBetweenItsLooks) {
    using Clock = std::chrono::steady_clock;
    RootContext* program = load("devevent.qel");
    ASSERT_NE(program, nullptr);
    std::thread instrument([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sim_.sim().control("srq dvm");
    });
    const Clock::time_point start = Clock::now();
    const Log log = run(program);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    instrument.join();
    EXPECT_EQ(log, (Log{"Status 65", "-> stop"}));
    EXPECT_LT(serialPolls(), took / 2) << took << " ms";
}

// NO WAIT polls once and goes on with what it found.
TEST_P(DeviceEvent, NoWaitPollsOnce) {
    Owned<RootContext> program(readDeviceList(withProperty("(sense set)", "(sense nowait)")));
    ASSERT_NE(program.get(), nullptr);
    EXPECT_EQ(run(program.get()), (Log{"Status 0", "-> stop"}));
    EXPECT_EQ(serialPolls(), 1);
}

TEST_P(DeviceEvent, AnInstrumentMissingFromTheConfigurationIsNamedByTheRun) {
    Owned<RootContext> program(readDeviceList(withProperty("(iopath \"dvm\")", "(iopath \"scope\")")));
    ASSERT_NE(program.get(), nullptr);
    EXPECT_EQ(run(program.get()), (Log{"-> error 801"}));
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("Device 'scope' not configured"), std::string::npos)
        << errorState.errorMessageBuffer;
    errClear();
    EXPECT_EQ(serialPolls(), 0);
}

// The Interface Event on the same bus: a service request of any instrument, or the
// interface being active controller, is seen on the interface itself with the value 1.
TEST_P(DeviceEvent, AnInterfaceEventSeesTheBusEvents) {
    const auto onTheBus = [](const char* event, const char* sense) {
        std::string text = fileDeviceList("intfevent.qel");
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"(channel 9)", "(channel 7)"},
                                       {"(busType 3)", "(busType 1)"},
                                       {"(event dav)", std::string("(event ") + event + ")"},
                                       {"(sense wait)", std::string("(sense ") + sense + ")"}})
            text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* event;
        const char* sense;
        bool request;
        const char* value;
    } cases[] = {
        {"srq", "wait", true, "Waiting 1"},
        {"srq", "nowait", false, "Waiting 0"},
        {"activectlr", "wait", false, "Waiting 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.sense);
        Owned<RootContext> program(readDeviceList(onTheBus(c.event, c.sense)));
        ASSERT_NE(program.get(), nullptr);
        std::thread instrument([&] {
            if (!c.request) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sim_.sim().control("srq dvm");
        });
        const Log log = run(program.get());
        instrument.join();
        EXPECT_EQ(log, (Log{c.value, "-> stop"}));
        // The request stays until a poll takes it.
        if (c.request) device_->spoll();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceEvent, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

// The mask is tested on the status byte's 8 bits (its remainder by 256, so -1 is every
// bit), and whole on an interrupt value.
TEST(DeviceEventMask, TestsTheStatusByteOrTheWholeValue) {
    struct Case {
        int sense;
        std::int64_t mask, value;
        bool statusByte, seen;
    } cases[] = {
        {DevEvent::AnySet, 0x40, 0x41, true, true},     {DevEvent::AnySet, 0x40, 0x01, true, false},
        {DevEvent::AllClear, 0x40, 0x01, true, true},   {DevEvent::AllClear, 0x40, 0x41, true, false},
        {DevEvent::AnySet, 0x140, 0x40, true, true},    {DevEvent::AnySet, 0x140, 0x100, true, false},
        {DevEvent::AnySet, 0x140, 0x100, false, true},  {DevEvent::AnySet, 256, 0xFF, true, false},
        {DevEvent::AnySet, -1, 0x01, true, true},       {DevEvent::AllClear, -1, 0x80, true, false},
        {DevEvent::NoWait, 0x40, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sense << " " << c.mask << " " << c.value << " " << c.statusByte);
        EXPECT_EQ(DevEvent::maskTest(c.sense, c.mask, c.value, c.statusByte), c.seen);
    }
}

// The file keeps the instrument, bus, event, sense and mask, the mask as hexadecimal.
TEST_P(DeviceEvent, TheFileKeepsTheSettings) {
    RootContext* program = load("devevent.qel");
    ASSERT_NE(program, nullptr);
    auto* event = static_cast<DevEvent*>(program->deviceAt(0));
    EXPECT_EQ(event->ioDevice(), device_);
    EXPECT_EQ(event->mask(), 0x40);
    const std::string saved = savedDeviceList(program);
    EXPECT_NE(saved.find("(iopath \"dvm\")\n\t(busType 1)\n\t(event spoll)\n\t(sense set)\n\t(mask 0x40)\n"),
              std::string::npos)
        << saved;
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(savedDeviceList(again.get()), saved);
    struct Case {
        const char* mask;
        const char* written;
    } masks[] = {{"0", "0"}, {"255", "0xff"}, {"0x140", "0x140"}};
    for (const Case& c : masks) {
        event->maskValue(c.mask);
        EXPECT_STREQ(event->maskValue(), c.written);
    }
}

// A GPIB instrument offers only the serial poll, whatever the file says; an instrument
// of another bus cannot be chosen.
TEST_P(DeviceEvent, AGpibInstrumentOffersOnlyTheSerialPoll) {
    Owned<RootContext> program(readDeviceList(withProperty("(event spoll)", "(event srq)")));
    ASSERT_NE(program.get(), nullptr);
    auto* event = static_cast<DevEvent*>(program->deviceAt(0));
    EXPECT_EQ(event->eventType(), DevEvent::Spoll);
    RSDevice* serial = RSDevice::new_();
    IODevCreat::manager()->addDeviceNamedAt(serial, "meter", 9);
    const Raised r = raised([&] { event->deviceChanged(serial); });
    EXPECT_EQ(r.code, 405);
    EXPECT_NE(r.message.find("'meter"), std::string::npos) << r.message;
    EXPECT_STREQ(event->iopathStr(), "dvm");
}

// The 3.x mode runs what the output feeds in a subthread of the object's own, the thread
// that waited blocked meanwhile: "After", on the object's sequence output, runs only once
// the subthread has, and not at all when an Exit Thread in the subthread ends it.
class DeviceEventSubthread : public DeviceEvent {};

TEST_P(DeviceEventSubthread, TheWaitingThreadRunsOnOnlyAfterTheSubthreadAndEndsWithItsExit) {
    struct Case {
        const char* exitConnection;
        Log log;
    } cases[] = {
        {"(connect D1:0 D2:0)", {"Status 0", "-> stop"}},
        {"", {"Status 0", "After", "-> stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitConnection);
        std::string text = fileDeviceList("deveventexit.qel");
        const std::string exit = "(connect D1:0 D2:0)";
        text.replace(text.find(exit), exit.size(), c.exitConnection);
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program.get(), nullptr);
        EXPECT_EQ(run(program.get()), c.log);
    }
}

// A stop while the object waits (here an interrupt, as a run without a window gets it)
// ends the wait and the run; no subthread is left running, and the next run waits afresh.
TEST_P(DeviceEventSubthread, AStopDuringTheWaitEndsIt) {
    RootContext* program = load("devevent.qel");
    ASSERT_NE(program, nullptr);
    auto* event = static_cast<DevEvent*>(program->deviceAt(0));
    std::thread user([&] {
        for (int i = 0; i < 500 && serialPolls() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        escSignalHandler(SIGINT);
    });
    const Log log = run(program);
    user.join();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().rfind("-> error", 0), 0u) << log.front();
    errClear();
    EXPECT_FALSE(event->subThread()->isActive());
    event->preRun();
    EXPECT_FALSE(event->waiting());
    event->postRun(false);
}

INSTANTIATE_TEST_SUITE_P(Mode3x, DeviceEventSubthread, ::testing::Values(COMPAT_3X), modeName);

}  // namespace
}  // namespace qel
