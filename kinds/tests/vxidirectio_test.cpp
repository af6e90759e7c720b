// Direct I/O on instruments of the simulator's VXI mainframe: named registers and memory
// of a register-based instrument, and a word-serial query of a message-based one; and the
// same instrument as a VXI-11 LAN instrument, a GPIB device of a map unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "instio/gpibdevice.h"
#include "instio/tarqfunctions.h"
#include "instio/vxidevice.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/testsupport/tempfolder.h"
#include "kinds/miodevice.h"
#include "kinds/tests/kindrun.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "kinds/tests/kindtext.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class VxiDirectIO : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        regs_ = VXIDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(regs_, "regs", 16);
        regs_->fullAddress(16024);
        regs_->timeout(2.0);
        using K = VxiRegisterList::Kind;
        regs_->addEntry(K::WriteRegisters, "level", 8, ENCODING_WORD16)
            ->addEntry(K::ReadRegisters, "levels", 8, ENCODING_WORD16)
            ->addEntry(K::WriteMemory, "buffer", 0x10000, ENCODING_WORD32)
            ->addEntry(K::ReadMemory, "buffer", 0x10000, ENCODING_WORD32);
        dvm_ = VXIDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(dvm_, "dvm", 16);
        dvm_->fullAddress(16025);
        dvm_->timeout(2.0);
    }
    void TearDown() override {
        dropPrograms();
        KindRunTest::TearDown();
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (vxi11 \"inst0\"))\n"
                       "(vximainframe \"vxi0\" (device 24 register (memory A24 0x200000 0x200000))"
                       " (device 25 message \"dvm\"))\n",
                       {}};
    VXIDevice* regs_ = nullptr;
    VXIDevice* dvm_ = nullptr;
};

// A bus error (the run time's error for the signal, 978) in a VXI instrument's
// transaction is an invalid access to the instrument's memory, named with the
// transaction; another error goes on as it was.
TEST_P(VxiDirectIO, ABusErrorIsAnInvalidAccessToTheInstrumentsMemory) {
    Owned<MIODevice> directIO(static_cast<MIODevice*>(MIODevice::new_()));
    struct Case {
        int code;
        int raised;
        const char* text;
    } cases[] = {{978, 804, "Invalid access to memory on device, regs"}, {800, 800, "No such device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Raised r = raised([&] {
            escGuard([&] { regs_->errorNumberWithStr(c.code, "SIGBUS"); },
                     [&](int code) { directIO->deviceTransactionFailed(2, code, regs_); });
        });
        EXPECT_EQ(r.code, c.raised);
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
        const std::vector<std::string> info = errorInfoLines();
        EXPECT_NE(std::find(info.begin(), info.end(), "In Transaction number 3"), info.end());
        errClear();
    }
}

TEST_P(VxiDirectIO, RegistersAndMemoryAreReadAndWrittenByName) {
    RootContext* program = load("vxiregisters.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Back [1000, -2]", "Copy [1000, -2]", "-> stop"}));
    const std::string transcript = sim_.sim().control("transcript");
    EXPECT_NE(transcript.find("vxi vxi0/24 in A16+8,D16,INCR \"\\x03\\xE8\\xFF\\xFE\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("vxi vxi0/24 out A24+65536,D16,INCR"), std::string::npos) << transcript;
}

TEST_P(VxiDirectIO, AVxi11InstrumentIsAGpibDeviceOfAMapUnit) {
    // Select code 3: a map unit whose address 5 is the simulator's VXI-11 instrument.
    TempFolder folder;
    const std::string vxi11 = "127.0.0.1:" + sim_.sim().value("vxi11");
    ScopedEnv units("QEL_TARQ_UNITS",
                    folder.write("tarq.units", "16 vxi0 vxi 127.0.0.1:" + sim_.sim().value("vxi.vxi0") + "\n21 dvmlan vxi11 " +
                                                   vxi11 + " inst0\n3 lanbus map 5=dvmlan\n")
                        .c_str());
    GpibDevice* lan = GpibDevice::new_();
    IODevCreat::manager()->addDeviceNamedAt(lan, "lan", 3);
    lan->fullAddress(305);
    lan->timeout(2.0);
    RootContext* program = load("lanquery.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Id \"Sim,DVM,1,1.0\"", "-> stop"}));
    const std::string transcript = sim_.sim().control("transcript");
    // No EOI: the line feed ends the message.
    EXPECT_NE(transcript.find("vxi11 dvm in - \"*IDN?\\n\""), std::string::npos) << transcript;
}

TEST_P(VxiDirectIO, AMessageBasedInstrumentAnswersItsQuery) {
    RootContext* program = load("vximessage.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Id \"Sim,DVM,1,1.0\"", "-> stop"}));
}

// A read takes the shape its ARRAY field gives, every element from its place.
TEST_P(VxiDirectIO, ARegisterReadFillsEveryDimension) {
    struct Case {
        const char* read;
        std::vector<std::int32_t> dims;
        const char* back;
    };
    const Case cases[] = {
        {"READ REG:\\\"levels\\\" back INCR ARRAY:2,2", {2, 2}, "Back [1000, -2, 0, 0]"},
        {"READ REG:\\\"levels\\\" back INCR ARRAY:0", {0}, "Back []"},
        {"READ REG:\\\"levels\\\" back INCR", {}, "Back 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        std::string text = fileDeviceList("vxiregisters.qel");
        const std::string read = "\"READ REG:\\\"levels\\\" back INCR ARRAY:2\"";
        text.replace(text.find(read), read.size(), "\"" + std::string(c.read) + "\"");
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program.get(), nullptr);
        EXPECT_EQ(run(program.get()), (Log{c.back, "Copy [1000, -2]", "-> stop"}));
        const Container* back = program->deviceAt(0)->outputAt(1)->signal();
        ASSERT_NE(back, nullptr);
        std::vector<std::int32_t> dims;
        for (std::int16_t d = 1; d <= back->numDims(); ++d) dims.push_back(back->dimSizeAt(d));
        EXPECT_EQ(dims, c.dims);
    }
}

// A wait on a register or memory reads the named place until its value under the mask
// meets the condition: at once when it already does.
TEST_P(VxiDirectIO, AWaitOnARegisterOrMemoryEndsWhenItsConditionHolds) {
    const char* waits[] = {
        "WAIT REG:\\\"levels\\\" MASK:8 SET",       // 1000 is 0x3E8
        "WAIT REG:\\\"levels\\\" MASK:16 CLEAR",
        "WAIT REG:\\\"levels\\\" MASK:255 EQUAL:232",
        "WAIT MEM:\\\"buffer\\\" MASK:-1 EQUAL:1000",
    };
    for (const char* wait : waits) {
        SCOPED_TRACE(wait);
        std::string text = fileDeviceList("vxiregisters.qel");
        const std::string read = "\"READ REG:\\\"levels\\\" back INCR ARRAY:2\"";
        text.replace(text.find(read), read.size(), "\"" + std::string(wait) + "\"\n     " + read);
        text.replace(text.find("(transactions 4"), 15, "(transactions 5");
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program.get(), nullptr);
        EXPECT_EQ(run(program.get()), (Log{"Back [1000, -2]", "Copy [1000, -2]", "-> stop"}));
    }
}

// The wait goes on reading until another session sets the bit.
TEST_P(VxiDirectIO, AWaitOnARegisterReadsUntilTheBitIsSet) {
    std::string text = fileDeviceList("vxiregisters.qel");
    const std::string read = "\"READ REG:\\\"levels\\\" back INCR ARRAY:2\"";
    text.replace(text.find(read), read.size(), "\"WAIT REG:\\\"levels\\\" MASK:0x4000 SET\"\n     " + read);
    text.replace(text.find("(transactions 4"), 15, "(transactions 5");
    Owned<RootContext> program(readDeviceList(text));
    ASSERT_NE(program.get(), nullptr);
    sim_.sim().control("transcript clear");
    std::thread other([this] {
        // Set once the wait has read the register a few times.
        for (int i = 0; i < 500; ++i) {
            const std::string t = sim_.sim().control("transcript");
            std::size_t reads = 0;
            for (std::size_t at = 0; (at = t.find("out A16+8,D16", at)) != std::string::npos; ++at) ++reads;
            if (reads >= 3) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const TarqFunctions& tq = tarq();
        const std::int32_t id = tq.tq_open("vxi0,24");
        void* registers = tq.tq_map(id, 3, 0, 0, nullptr);
        tq.tq_wpoke(static_cast<char*>(registers) + 8, 0x4000);
        tq.tq_unmap(id, registers, 3, 0, 0);
        tq.tq_close(id);
    });
    const Log log = run(program.get());
    other.join();
    EXPECT_EQ(log, (Log{"Back [16384, -2]", "Copy [1000, -2]", "-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, VxiDirectIO, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
