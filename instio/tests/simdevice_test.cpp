/*
 * Exercises a simulated device that keeps the messages sent to it and hands back scripted answers
 * and status values. Values are encoded into a buffer, writeBufferContents turns the buffer into
 * one message, and the tests compare the list of messages. Other tests check which operations a
 * bus kind carries out, the error raised for the rest, and the saved text of a device. Devices are
 * mostly made by configured, which enters them in a name list that TearDown empties.
 */
#include "instio/simdevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {
namespace {

class SimDeviceTest : public ::testing::Test {
protected:
    // The name list and the error state outlive a test, so both are reset here; otherwise a later
    // test could find this one's devices or errors.
    void TearDown() override {
        IOPath::clearConfigList();
        errClear();
    }
    // The pointer returned is the one entered in the list, so a test can use it directly or look
    // it up by name. Tests do not delete it, whereas devices that never enter the list are held in
    // Owned.
    SimDevice* configured(const char* name, int bus = 1, int selectCode = 7) {
        SimDevice* device = SimDevice::new_()->bus(bus);
        device->name(name);
        device->channel(selectCode);
        IOPath::atNamePut(name, device);
        return device;
    }
};

TEST_F(SimDeviceTest, AQueryIsAnsweredThroughTheConfiguredName) {
    configured("dmm")->answer("MEAS:VOLT?", "1.25E+00\n");
    // Registered as "dmm" and found as "DMM": the lookup ignores case.
    auto* dmm = static_cast<SimDevice*>(IOPath::atName("DMM"));
    ASSERT_NE(dmm, nullptr);
    Owned<Container> range(Container::makeContainerWrapperFor(qdcCreateDoubleScalar(10)));
    dmm->writeStrBytes("RANGE ");
    // The number joins the text already in the buffer, so "RANGE " and the double 10 leave as the
    // single message "RANGE 10", without a decimal point.
    dmm->writeRealValueEncodePrefixAngleUnitsFieldWidthPrecisionJustifyCount(range.get(), ENCODING_REAL, 0, 0, 1, false,
                                                                             0, false, 0, 0, 1);
    dmm->writeBufferContents(true);
    dmm->writeStrBytes("MEAS:VOLT?");
    dmm->writeBufferContents(true);
    EXPECT_EQ(dmm->messages(), (std::vector<std::string>{"RANGE 10", "MEAS:VOLT?"}));
    EXPECT_DOUBLE_EQ(dmm->nextReal(), 1.25);
    EXPECT_EQ(raisedCode([&] { dmm->nextChar(); }), 701);  // nothing more was answered
}

TEST_F(SimDeviceTest, DevicesSendBigEndianCommaSeparatedData) {
    SimDevice* scope = configured("scope");
    // Expecting a swap presumes a host that stores the low byte first, since the data goes out
    // high byte first.
    EXPECT_TRUE(scope->needSwap());
    EXPECT_STREQ(scope->arraySep(), ",");
    EXPECT_FALSE(scope->arrayFormat());
    Owned<Container> one(Container::makeContainerWrapperFor(qdcCreateLongScalar(1)));
    scope->writeBinBlockEncodingAngleUnitsCount(one.get(), ENCODING_INT16, 1, 1);
    scope->writeBufferContents(true);
    // The block reads '#', then '1' for one length digit, '2' for two data bytes, then 00 01, the
    // 16-bit value 1. The explicit length 5 is needed because the zero byte would otherwise end
    // the string.
    EXPECT_EQ(scope->messages(), std::vector<std::string>{std::string("#12\0\1", 5)});
}

TEST_F(SimDeviceTest, PrefixedIntegersUseTheInstrumentRadixMarks) {
    SimDevice* counter = configured("counter");
    Owned<Container> n(Container::makeContainerWrapperFor(qdcCreateLongScalar(26)));
    // Sends n as a message of its own; only the encoding, the kind of prefix and the prefix text
    // vary.
    const auto write = [&](int encoding, int prefix, const char* text) {
        counter->writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(n.get(), encoding, 0, prefix, text, false, 0,
                                                                          false, 0, 0, 1);
        counter->writeBufferContents(true);
    };
    write(ENCODING_HEX, PREFIX_DEFAULT, nullptr);
    write(ENCODING_OCT, PREFIX_DEFAULT, nullptr);
    write(ENCODING_HEX, PREFIX_TEXT, "0x");
    // 26 is 1*16+10, hence 1a, and 3*8+2, hence 32. The default prefix picks the mark by radix,
    // while PREFIX_TEXT puts the given text in its place.
    EXPECT_EQ(counter->messages(), (std::vector<std::string>{"#H1a", "#Q32", "0x1a"}));
    // A plain decimal integer has no radix mark, so asking for the default prefix is an error.
    const Raised r = raised([&] { write(ENCODING_INT32, PREFIX_DEFAULT, nullptr); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("unknown prefix type"), std::string::npos) << r.message;
}

TEST_F(SimDeviceTest, EachBusKindCarriesOutItsOwnCommands) {
    struct Case {
        int bus;
        std::vector<int> carried, refused;
    };
    const Case cases[] = {
        {1,
         {COMMAND_CLEAR, COMMAND_TRIGGER, COMMAND_LOCAL, COMMAND_REMOTE, COMMAND_LOCK_DEVICE},
         {COMMAND_RESET, COMMAND_BREAK}},
        {3, {COMMAND_RESET, COMMAND_BREAK, COMMAND_CLOSE}, {COMMAND_CLEAR, COMMAND_TRIGGER}},
        {2, {COMMAND_RESET}, {COMMAND_CLOSE, COMMAND_CLEAR}},
    };
    for (const Case& c : cases) {
        // The temporary string lives until the end of this statement, so its c_str() stays valid
        // through the call.
        SimDevice* device = configured(("device" + std::to_string(c.bus)).c_str(), c.bus);
        for (int command : c.carried) device->execute(command);
        // Compared before the refused commands run, so this covers the carried ones, in order.
        EXPECT_EQ(device->executed(), c.carried) << c.bus;
        for (int command : c.refused) {
            const Raised r = raised([&] { device->execute(command); });
            EXPECT_EQ(r.code, 313) << c.bus << " " << command;
            EXPECT_NE(r.message.find(std::string("on I/O device type ") + device->typeStr()), std::string::npos)
                << r.message;
        }
    }
}

TEST_F(SimDeviceTest, ScriptedStatusAndControlLines) {
    SimDevice* gpib = configured("gpib", 1);
    gpib->spollStatus(0x40);
    EXPECT_EQ(gpib->spoll(), 0x40);
    SimDevice* serial = configured("serial", 3);
    EXPECT_EQ(raised([&] { serial->spoll(); }).message, "SPOLL is not supported on I/O device type Serial");

    // Set on the interface and read through the device. A line without a scripted value, such as
    // STATUS_DSR below, raises 999 and does not read as 0.
    serial->interface()->status(STATUS_CTS, 1);
    EXPECT_EQ(serial->getStatus(STATUS_CTS), 1);
    EXPECT_EQ(raisedCode([&] { serial->getStatus(STATUS_DSR); }), 999);
    serial->assertValue(CONTROL_DTR, 1);
    // The interface keeps each change as control number, '=', value.
    EXPECT_EQ(serial->interface()->lines(), std::vector<std::string>{"3=1"});
    EXPECT_EQ(raisedCode([&] { serial->assertValue(9, 1); }), 999);
}

TEST_F(SimDeviceTest, OperationsAKindLacksNameTheDeviceType) {
    SimDevice* gpio = configured("lines", 2);
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // The messages are compared whole, so their wording is fixed here; trigger is reported under
    // the general word Command, while the others name their operation.
    const Case cases[] = {
        {[&] { gpio->abort(); }, "abort is not supported on I/O device type GPIO"},
        {[&] { gpio->spoll(); }, "SPOLL is not supported on I/O device type GPIO"},
        {[&] { gpio->trigger(); }, "Command is not supported on I/O device type GPIO"},
        {[&] { gpio->localLockout(); }, "LOCAL LOCKOUT is not supported on I/O device type GPIO"},
        {[&] { gpio->downloadStateFromNumBytesCmnd("x", 1, "LRN"); },
         "Download State is not supported on I/O device type GPIO"},
    };
    for (const Case& c : cases) {
        const Raised r = raised(c.call);
        EXPECT_EQ(r.code, 313) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(SimDeviceTest, TheSavedBlockNamesTheSelectCode) {
    SimDevice* device = configured("psu", 3, 9);
    Owned<MemStream> out(MemStream::new_());
    device->saveToLevel(out.get(), 1);
    const std::string text = out->readBuffer();
    // rfind with position 0 tests only the start of the text, so further lines may follow the
    // channel line.
    EXPECT_EQ(text.rfind(" (type Serial)\n (gateway \"This host\")\n (channel 9)\n", 0), 0u) << text;

    Owned<SimDevice> twin(SimDevice::new_());
    // The block is rebuilt from the channel line on, leaving out the type and gateway lines, and
    // gets a name and outer brackets so that it can be read as one entry.
    const std::string block = "(psu " + text.substr(text.find("(channel")) + ")";
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(block.c_str())));
    in->nextKey();
    // The qualified call runs DepObject's own getFrom, bypassing virtual dispatch. A raised code
    // of 0 means that no error occurred.
    EXPECT_EQ(raisedCode([&] { twin->DepObject::getFrom(in.get()); }), 0);
    EXPECT_EQ(twin->selectCode(), 9);
    // Reading the channel line also binds the device: its channel is now its interface.
    EXPECT_EQ(twin->ioChannel(), twin->interface());

    // A device never bound writes no channel line, so its block reads back.
    Owned<SimDevice> unbound(SimDevice::new_());
    Owned<MemStream> unboundOut(MemStream::new_());
    unbound->saveToLevel(unboundOut.get(), 1);
    EXPECT_EQ(std::string(unboundOut->readBuffer()).find("channel"), std::string::npos);
}

}  // namespace
}  // namespace qel
