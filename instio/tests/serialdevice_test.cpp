/*
 * Talks to a scripted instrument over a pseudo-terminal and checks the serial device's answers,
 * port settings, error codes and bus log. The fixture starts the simulator, then registers a fresh
 * device at select code 9. Tests activate that device, send text through query, and deactivate it
 * before they look at the log. Port settings are checked from outside, by opening the same
 * terminal a second time.
 */
#include "instio/rsdevice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "instio/rstarq.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"
#include "textio/iotranscodes.h"

namespace qel {
namespace {

constexpr const char* serialScript =
    "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (serial) (delay answer 0 byte 0 command 0))\n";

class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test reaches the null
        // device when the simulator did not start.
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 9);
        device->timeout(1.0);
    }
    std::string query(const char* message) {
        device->writeStrBytes(message);
        device->writeBufferContents(true);
        return device->nextString(false);
    }
    // The log after its heading (a line with the date and time, then an empty one).
    std::string logText() const {
        std::string text;
        StrFifo* log = device->driver()->logStream();
        // Starting at 2 drops the date line, which would differ on each run and never match a
        // golden file.
        for (int i = 2; i < log->size(); ++i) text += std::string(log->strAt(i)) + "\n";
        return text;
    }
    speed_t lineSpeed() {
        const int fd = ::open(sim.sim().value("pty.dvm").c_str(), O_RDWR | O_NOCTTY);
        // Line settings belong to the terminal and not to a descriptor, so this second open sees
        // what the driver set. If the open fails, t stays zeroed and the speed matches neither
        // expected rate.
        termios t{};
        ::tcgetattr(fd, &t);
        ::close(fd);
        return ::cfgetospeed(&t);
    }

    InstrumentSim sim{serialScript};
    RSDevice* device = nullptr;
};

TEST_F(SerialDeviceTest, AnIdentificationQueryIsAnsweredOverTheSerialLine) {
    device->activate();
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
    device->deactivate();
    EXPECT_STREQ(device->driver()->name(), "serial9");
}

TEST_F(SerialDeviceTest, EverySettingReachesThePortBeforeTheNextOperation) {
    device->activate();
    EXPECT_EQ(lineSpeed(), B9600);
    // The baud rate alone marks the port for programming.
    device->baudRate(19200);
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
    EXPECT_EQ(lineSpeed(), B19200);
    device->deactivate();
}

TEST_F(SerialDeviceTest, AClosedPortIsProgrammedAgainWhenReopened) {
    device->activate();
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
    device->execute(COMMAND_CLOSE);
    EXPECT_EQ(device->driver()->session(), 0);
    // The new session gets its terminator and time-out again: without them this read
    // would wait for a count that never comes.
    EXPECT_EQ(query("*IDN?"), "Sim,DVM,1,1.0");
    device->deactivate();
}

TEST_F(SerialDeviceTest, CommandsAndStatusASerialLineDoesNotKnowAreRefused) {
    device->activate();
    EXPECT_EQ(raisedCode([&] { device->execute(COMMAND_CLEAR); }), 313);
    EXPECT_EQ(raisedCode([&] { device->spoll(); }), 313);
    EXPECT_EQ(raisedCode([&] { device->getStatus(2); }), 999);
    EXPECT_EQ(raisedCode([&] { device->stopBits(3); }), 401);
    // The refused 3 was not stored; the earlier value still stands.
    EXPECT_EQ(device->stopBits(), 1);
    EXPECT_EQ(raisedCode([&] { device->serialDriver()->handshake(2); }), 801);
    device->deactivate();
}

TEST_F(SerialDeviceTest, TheBusLogShowsAQuery) {
    device->driver()->enableLogging();
    device->activate();
    query("*IDN?");
    device->deactivate();
    expectGolden(std::string(testDataDir()) + "/buslog_query.txt", logText());
}

TEST_F(SerialDeviceTest, TheBusLogShowsWhereAnAnswerStopped) {
    // The cut answer makes the read run into its time-out, so a shorter one keeps the test quick.
    device->timeout(0.3);
    device->driver()->enableLogging();
    device->activate();
    sim.sim().control("fault dvm truncate 4");
    // The error is caught here so that the device is still deactivated and the log can be
    // compared.
    const Raised r = raised([&] { query("*IDN?"); });
    device->deactivate();
    expectGolden(std::string(testDataDir()) + "/buslog_error.txt",
                 logText() + "error " + std::to_string(r.code) + ": " + r.message + "\n");
}

}  // namespace
}  // namespace qel
