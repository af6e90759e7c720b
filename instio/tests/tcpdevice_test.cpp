/*
 * Runs a socket instrument device against a simulated instrument: answered queries, an answer that
 * misses the time-out, a socket closed by the peer, a select code without a unit, and the
 * configuration text read in and written back. The fixture registers one device as "dvm", and
 * query() writes a message, flushes it and reads one answer. A query needs the device activated
 * first, and after a failed one the device is reset before it is used again.
 */
#include "instio/tcpdevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "instio/tcptarq.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// The simulator's instrument on its socket, configured as "dvm" on select code 20.
class TcpDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A simulator that did not come up ends the set-up here, and the test body is then
        // skipped.
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = TcpDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 20);
        device->timeout(0.3);
    }
    std::string query(const char* message) {
        device->writeStrBytes(message);
        device->writeBufferContents(true);
        return device->nextString(false);
    }

    InstrumentSim sim{"(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (tcp) (setting \"VOLT:RANG\" \"10\"))\n"};
    TcpDevice* device = nullptr;
};

TEST_F(TcpDeviceTest, AQueryIsAnsweredOverTheSocket) {
    device->activate();
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
    EXPECT_EQ(query("VOLT:RANG?"), "10");
    device->deactivate();
    EXPECT_STREQ(device->driver()->name(), "tcp20");
    // The simulator sees a line end after each query although query() passes none: the device adds
    // it on output.
    EXPECT_EQ(sim.received(), "\"*IDN?\\n\"\n\"VOLT:RANG?\\n\"\n");
}

// An answer that comes after the time-out must not be taken for the next query's: the
// reset after a failed transaction drops it.
TEST_F(TcpDeviceTest, AnAnswerLateForItsTimeOutIsDroppedByTheReset) {
    // Twice the fixture's 0.3 s time-out, so the read gives up while the answer is still on its
    // way.
    sim.sim().control("delay dvm answer 0.6");
    device->activate();
    const Raised late = raised([&] { query("*IDN?"); });
    EXPECT_EQ(late.code, 811);
    EXPECT_NE(late.message.find("with TCP interface at 20"), std::string::npos) << late.message;
    sim.sim().control("delay dvm answer 0");
    // The query failed about 0.3 s in and the answer leaves at 0.6 s. Waiting 0.7 s more lets it
    // reach the socket before resetIO(); a reset made too early would find nothing to drop, and
    // the next query could read the stale text.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    device->resetIO();
    EXPECT_EQ(query("VOLT:RANG?"), "10");
    device->deactivate();
}

// The instrument closes its socket half-way through an answer: the read fails, and the
// next run connects anew instead of failing for ever.
TEST_F(TcpDeviceTest, AnInstrumentThatClosedItsSocketIsReachedAgain) {
    sim.sim().control("fault dvm disconnect");
    device->activate();
    EXPECT_EQ(raisedCode([&] { query("*IDN?"); }), 811);
    errClear();
    device->resetIO();
    device->deactivate();
    device->activate();
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
    device->deactivate();
}

TEST_F(TcpDeviceTest, ASelectCodeWithoutAUnitIsNamedInTheError) {
    auto* other = TcpDevice::new_();
    // Adding a device at 23 succeeds. The missing unit shows only when activate() looks for it, as
    // error 801 and not the 811 of a failed transfer.
    IODevCreat::manager()->addDeviceNamedAt(other, "scope", 23);
    const Raised r = raised([&] { other->activate(); });
    EXPECT_EQ(r.code, 801);
    EXPECT_NE(r.message.find("TCP interface, at 23, is not configured"), std::string::npos) << r.message;
}

// The configuration file names the kind "TCP"; what is read writes back alike.
TEST_F(TcpDeviceTest, TheConfigurationFileKeepsASocketInstrument) {
    // The order, tabs and number forms matter, since the last check compares the whole text. The
    // fixture's "dvm" is absent from it, so it must be gone once the file has been read.
    const std::string text = "(sysconfig\n"
                             "\t(iodevice \"scope\"\n"
                             "\t\t(type TCP)\n"
                             "\t\t(gateway \"This host\")\n"
                             "\t\t(channel 20)\n"
                             "\t\t(readTerm \"\\n\")\n"
                             "\t\t(fs \",\")\n"
                             "\t\t(eol \"\\n\")\n"
                             "\t\t(multiField dataOnly)\n"
                             "\t\t(arrayFormat linear)\n"
                             "\t\t(timeout 2.5)\n"
                             "\t\t(byteOrder 0)\n"
                             "\t\t(model \"Scope-2\")\n"
                             "\t)\n"
                             ")\n";
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    SysConfig::readSysConfigFrom(in.get(), "qel.io");
    auto* scope = dynamic_cast<TcpDevice*>(IOPath::atName("scope"));
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->selectCode(), 20);
    EXPECT_EQ(scope->timeout(), 2.5);
    EXPECT_STREQ(scope->modelName(), "Scope-2");
    EXPECT_EQ(SysConfig::sysConfigText(), text);
}

}  // namespace
}  // namespace qel
