// The event objects on the simulator's VXI mainframe: the interface's interrupts and
// trigger lines wake an Interface Event, an instrument's service request and signal
// interrupt a Device Event.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "instio/sysconfig.h"
#include "instio/tests/instrumentsim.h"
#include "instio/vxidevice.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// A register-based instrument at 16024 and a message-based one at 16025, configured as
// "regs" and "dvm" on the mainframe's select code 16.
class VxiEvents : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        for (const auto& [name, address] : {std::pair<const char*, int>{"regs", 16024}, {"dvm", 16025}}) {
            VXIDevice* device = VXIDevice::new_();
            IODevCreat::manager()->addDeviceNamedAt(device, name, 16);
            device->fullAddress(address);
            device->timeout(2.0);
        }
        sim_.sim().control("transcript clear");
    }
    void TearDown() override {
        dropPrograms();
        KindRunTest::TearDown();
    }
    // Waits until the transcript holds the text (an interrupt turned on), then sends the
    // control requests in order.
    std::thread fireOnceSeen(std::string text, std::vector<std::string> requests) {
        return std::thread([this, text = std::move(text), requests = std::move(requests)] {
            for (int i = 0; i < 500 && sim_.sim().control("transcript").find(text) == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (const std::string& request : requests) sim_.sim().control(request);
        });
    }
    // A run and its end, as the run control ends one: the objects give back what they took.
    Log runToItsEnd(RootContext* program) {
        Log log = run(program);
        program->postRun(false);
        return log;
    }
    static std::string withReplaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
        for (const auto& [from, to] : changes) text.replace(text.find(from), from.size(), to);
        return text;
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\"))\n"
                       "(vximainframe \"vxi0\" (device 24 register) (device 25 message \"dvm\"))\n",
                       {}};
};

// Each VXI event of the interface wakes the object with its value: 1, the lines that
// fired within their group, or the interrupt's value. The interrupt is on only for the run.
TEST_P(VxiEvents, TheInterfacesInterruptsWakeAnInterfaceEvent) {
    struct Case {
        const char* event;
        const char* kind;
        const char* on;
        const char* fire;
        const char* value;
    } cases[] = {
        {"sysreset", "17", "1", "vxi vxi0 0 17 0", "Waiting 1"},
        {"intfactive", "1", "1", "vxi vxi0 0 1 0", "Waiting 1"},
        {"intfdeactive", "2", "1", "vxi vxi0 0 2 0", "Waiting 1"},
        {"ttltrig", "3", "1044480", "vxi vxi0 0 3 0x3000", "Waiting 3"},
        {"ecltrig", "3", "15728640", "vxi vxi0 0 3 0x200000", "Waiting 2"},
        {"exttrig", "3", "251658240", "vxi vxi0 0 3 0x4000000", "Waiting 4"},
        {"unknownInterrupt", "18", "1", "vxi vxi0 0 18 0x42", "Waiting 66"},
        {"unknownSignal", "20", "1", "vxi vxi0 0 20 0x1234", "Waiting 4660"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        sim_.sim().control("transcript clear");
        Owned<RootContext> program(readDeviceList(
            withReplaced(fileDeviceList("vxiintfevent.qel"), {{"(event sysreset)", std::string("(event ") + c.event + ")"}})));
        ASSERT_NE(program.get(), nullptr);
        const std::string turned = std::string("cmd INTR \"") + c.kind + "=";
        std::thread mainframe = fireOnceSeen(turned + c.on + "\"", {c.fire});
        const Log log = runToItsEnd(program.get());
        mainframe.join();
        EXPECT_EQ(log, (Log{c.value, "-> stop"}));
        const std::string transcript = sim_.sim().control("transcript");
        EXPECT_NE(transcript.find(turned + "0\""), std::string::npos) << transcript;
        EXPECT_FALSE(SysConfig::handlersHeld());
    }
}

// NO WAIT looks once and puts out 0 when nothing came; an event is taken by the look that
// saw it.
TEST_P(VxiEvents, NoWaitLooksOnceAndAResetIsSeenOnce) {
    Owned<RootContext> once(
        readDeviceList(withReplaced(fileDeviceList("vxiintfevent.qel"), {{"(sense wait)", "(sense nowait)"}})));
    ASSERT_NE(once.get(), nullptr);
    EXPECT_EQ(runToItsEnd(once.get()), (Log{"Waiting 0", "-> stop"}));
    sim_.sim().control("transcript clear");
    std::thread mainframe = fireOnceSeen("cmd INTR \"17=1\"", {"vxi vxi0 0 17 0"});
    Owned<RootContext> waits(readDeviceList(fileDeviceList("vxiintfevent.qel")));
    EXPECT_EQ(runToItsEnd(waits.get()), (Log{"Waiting 1", "-> stop"}));
    mainframe.join();
    // Taken by the look that saw it: the next run does not see it again.
    EXPECT_EQ(runToItsEnd(once.get()), (Log{"Waiting 0", "-> stop"}));
}

// An instrument's service request (its status byte with the request bit) and signal
// interrupt (its value, tested against the whole mask) wake a Device Event; each is on
// only for the run.
TEST_P(VxiEvents, AnInstrumentsRequestOrInterruptWakesADeviceEvent) {
    struct Case {
        const char* device;
        const char* event;
        const char* sense;
        const char* mask;
        const char* enabled;
        std::vector<std::string> fire;
        const char* status;
        const char* disabled;
    } cases[] = {
        {"dvm", "srq", "set", "0x40", "vxi0/25 cmd SRQ \"1\"", {"srq dvm"}, "Status 65", "vxi0/25 cmd SRQ \"0\""},
        // 0x100 has no bit of the mask 0x4: the wait goes on to 0x105.
        {"regs", "sigint", "set", "0x4", "vxi0/24 cmd INTR \"16=1\"", {"vxi vxi0 24 16 0x100", "vxi vxi0 24 16 0x105"},
         "Status 261", "vxi0/24 cmd INTR \"16=0\""},
        {"dvm", "srq", "nowait", "0x40", nullptr, {}, "Status 0", "vxi0/25 cmd SRQ \"0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.sense);
        sim_.sim().control("transcript clear");
        Owned<RootContext> program(readDeviceList(withReplaced(
            fileDeviceList("devevent.qel"), {{"(iopath \"dvm\")", std::string("(iopath \"") + c.device + "\")"},
                                             {"(busType 1)", "(busType 4)"},
                                             {"(event spoll)", std::string("(event ") + c.event + ")"},
                                             {"(sense set)", std::string("(sense ") + c.sense + ")"},
                                             {"(mask 0x40)", std::string("(mask ") + c.mask + ")"}})));
        ASSERT_NE(program.get(), nullptr);
        std::thread mainframe = c.enabled ? fireOnceSeen(c.enabled, c.fire) : std::thread();
        const Log log = runToItsEnd(program.get());
        if (mainframe.joinable()) mainframe.join();
        EXPECT_EQ(log, (Log{c.status, "-> stop"}));
        const std::string transcript = sim_.sim().control("transcript");
        EXPECT_NE(transcript.find(c.disabled), std::string::npos) << transcript;
        EXPECT_FALSE(SysConfig::handlersHeld());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, VxiEvents, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
