/*
 * Runs a GpioDevice against a simulated card on select code 12 and checks both ends: what the
 * device reads back and what the simulator's transcript says reached the card. Each test gets its
 * own simulator and a device that is already added to the manager but not yet activated. The tests
 * activate it before they transfer data or set lines. Failures are checked by the error code the
 * call raises, and errClear drops that error where a test goes on to more device calls.
 */
#include "instio/gpiodevice.h"

#include <gtest/gtest.h>

#include <string>

#include "instio/gpiotarq.h"
#include "instio/rsdevice.h"
#include "instio/tarqfunctions.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"

namespace qel {
namespace {

// A GPIO card whose cable ends in the simulator's loopback plug: what is written reads
// back, the control lines are wired to the status lines.
class GpioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = GpioDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "port", 12);
        device->timeout(2.0);
    }
    std::string readBack(int n) {
        std::string bytes(static_cast<std::size_t>(n), '\0');
        device->readBytesIntoCount(bytes.data(), n);
        return bytes;
    }
    std::string transcript() { return sim.sim().control("transcript"); }

    InstrumentSim sim{"(gpioport \"port\")\n", {}};
    GpioDevice* device = nullptr;
};

TEST_F(GpioDeviceTest, APatternWrittenReadsBack) {
    device->activate();
    device->writeStrBytes("U\xAA\x0F");
    device->writeBufferContents(true);
    EXPECT_STREQ(device->nextString(false), "U\xAA\x0F");
    // The transcript quotes bytes as escapes, hence the doubled backslashes. The line feed that
    // ends the message shows up here, while nextString above returned the string without it.
    EXPECT_NE(transcript().find("gpio port in - \"U\\xAA\\x0F\\n\""), std::string::npos) << transcript();
    // The driver takes its name from the select code, 12, not from the unit name gpio0.
    EXPECT_STREQ(device->driver()->name(), "gpio12");
    device->deactivate();
}

TEST_F(GpioDeviceTest, SixteenBitWordsArePaddedToWholeWords) {
    const struct {
        int width;
        // Three bytes fill one and a half 16-bit words, so a zero byte completes the second. The
        // explicit length 4 keeps that zero in the expected string.
        std::string read;
    } cases[] = {{8, "abc"}, {16, std::string("abc\0", 4)}};
    for (const auto& c : cases) {
        device->dataWidth(c.width);
        // The width reaches the card when the device is next taken.
        device->activate();
        device->writeDataLengthEnd("abc", 3, true);
        EXPECT_EQ(readBack(static_cast<int>(c.read.size())), c.read) << c.width;
        device->deactivate();
    }
    EXPECT_NE(transcript().find("gpio port cmd WIDTH \"16\""), std::string::npos) << transcript();
    EXPECT_EQ(raisedCode([&] { device->dataWidth(12); }), 402);
    // A refused width leaves the earlier one in force.
    EXPECT_EQ(device->dataWidth(), 16);
}

TEST_F(GpioDeviceTest, ControlLinesAreSeenOnTheStatusLines) {
    device->activate();
    // 3 sets both bits, 1 only the lower one, 0 neither; 4 needs a third bit and is refused below.
    for (long lines : {3L, 1L, 0L}) {
        device->assertValue(0, lines);
        EXPECT_EQ(device->getStatus(0), lines);
    }
    device->assertValue(1, 1);
    EXPECT_NE(transcript().find("gpio port cmd PCTL \"1\""), std::string::npos) << transcript();
    EXPECT_EQ(raisedCode([&] { device->assertValue(0, 4); }), 401);
    EXPECT_EQ(raisedCode([&] { device->getStatus(1); }), 999);
    device->deactivate();
}

TEST_F(GpioDeviceTest, ResetDropsWhatWasNotReadAndOtherCommandsAreRefused) {
    device->activate();
    device->writeDataLengthEnd("left", 4, true);
    device->execute(COMMAND_RESET);
    // Nothing is left to read back: the read times out.
    EXPECT_EQ(raisedCode([&] { readBack(4); }), 811);
    errClear();
    EXPECT_EQ(raisedCode([&] { device->execute(COMMAND_TRIGGER); }), 313);
    device->deactivate();
}

TEST_F(GpioDeviceTest, ACardHeldElsewhereIsNotTaken) {
    const TarqFunctions& tq = tarq();
    // A second session on the unit behind select code 12 takes the lock, so activate raises until
    // tq_unlock gives it up.
    const std::int32_t other = tq.tq_open("gpio0");
    ASSERT_GT(other, 0);
    ASSERT_EQ(tq.tq_lock(other), 0);
    EXPECT_EQ(raisedCode([&] { device->activate(); }), 814);
    errClear();
    tq.tq_unlock(other);
    device->activate();
    device->deactivate();
    tq.tq_close(other);
    // Unlocking what was never locked raises, each time, and calls nothing.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(raisedCode([&] { device->driver()->unlockInterface(); }), 811);
}

TEST_F(GpioDeviceTest, TheConfigurationKeepsTheWidth) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup("(sysconfig (iodevice \"card\" (type \"GPIO\") (channel 12) (WIDTH 16)))\n"));
    SysConfig::readSysConfigFrom(in.get(), "qel.io");
    auto* card = dynamic_cast<GpioDevice*>(IOPath::atName("card"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->dataWidth(), 16);
    EXPECT_NE(SysConfig::sysConfigText().find("(width 16)"), std::string::npos) << SysConfig::sysConfigText();
}

TEST_F(GpioDeviceTest, ASelectCodeHeldByAnotherBusIsRefused) {
    // This device is never given to the manager, so the test owns it; select code 9 goes to a
    // serial device first.
    Owned<GpioDevice> other(GpioDevice::new_());
    IODevCreat::manager()->addDeviceNamedAt(RSDevice::new_(), "serial", 9);
    EXPECT_EQ(raisedCode([&] { other->channel(9); }), 801);
}

}  // namespace
}  // namespace qel
