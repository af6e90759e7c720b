/*
 * Checks the texts that devices produce: the full name with model, address and live mode, and the
 * form written to a configuration stream. Most tests set up one serial device through the fixture
 * and read the text after each change; the last one also reads saved text back into a second
 * device. Settings outside their range are expected to be moved to the nearest limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "instio/iodriver.h"
#include "instio/ppdevice.h"
#include "instio/rsdevice.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "textio/iopath.h"

namespace qel {
namespace {

class DeviceNamesTest : public ::testing::Test {
protected:
    void TearDown() override {
        IOPath::clearConfigList();
        IODriver::removeAll();
        errClear();
    }
    // Each call replaces the fixture's device by a new one with default settings, so a pointer
    // from an earlier call must not be used afterwards.
    RSDevice* meter(const char* model) {
        device.reset(RSDevice::new_());
        device->name("dvm");
        device->modelName(model);
        device->channel(9);
        return device.get();
    }
    static std::string saved(IOPath* path) {
        Owned<MemStream> out(MemStream::new_());
        path->saveToLevel(out.get(), 0);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    Owned<RSDevice> device;
};

TEST_F(DeviceNamesTest, TheFullNameShowsModelAddressGatewayAndLiveMode) {
    EXPECT_EQ(meter("M1")->fullName(), "dvm (M1 @ 9)");
    EXPECT_EQ(meter("")->fullName(), "dvm ( @ 9)");
    device->isLive(false);
    EXPECT_EQ(device->fullName(), "dvm ( @ (NOT LIVE))");
    struct Case {
        bool live;
        const char* title;
        const char* answer;
    } cases[] = {
        {true, "My meter(NOT LIVE)", "My meter"},
        {false, "My meter", "My meter(NOT LIVE)"},
        {false, "My meter(NOT LIVE)", "My meter(NOT LIVE)"},
        {true, "dvm (old @ 5)", "dvm (M1 @ 9)"},
    };
    meter("M1");
    for (const Case& c : cases) {
        device->isLive(c.live);
        EXPECT_EQ(device->updateLiveModeName(c.title), c.answer) << c.title;
    }
}

// An empty gateway counts as this host, and the comparison ignores case.
TEST_F(DeviceNamesTest, TheGatewayIsRemoteUnlessThisHost) {
    RSDevice* d = meter("M1");
    d->gatewayName("");
    EXPECT_FALSE(d->remoteGateway());
    d->gatewayName("lab-pc");
    EXPECT_TRUE(d->remoteGateway());
    d->gatewayName("THIS HOST");
    EXPECT_FALSE(d->remoteGateway());
}

TEST_F(DeviceNamesTest, PlugAndPlayEntriesNameTheirDriverAndAddress) {
    Owned<PPDevice> entry(PPDevice::new_());
    entry->name("VXI1");
    EXPECT_EQ(entry->fullName(), "VXI1 (?? @ GPIB-VXI0::12::INSTR)");
    entry->vxippPrefix("sw1411")->vxippAddrString("GPIB-VXI0::12::INSTR::AND::MORE::TEXT");
    // The full name shows only the first 25 characters of the address, while the saved text keeps
    // it whole.
    EXPECT_EQ(entry->fullName(), "VXI1 (sw1411 @ GPIB-VXI0::12::INSTR::AND)");
    EXPECT_NE(saved(entry.get()).find("(ppAddr \"GPIB-VXI0::12::INSTR::AND::MORE::TEXT\")"), std::string::npos);
    entry->vxippAddrString(nullptr);
    EXPECT_EQ(entry->fullName(), "VXI1 (sw1411 @ ]");
}

TEST_F(DeviceNamesTest, SerialSettingsAreClampedAndAHandshakeWithoutAWordIsNotSaved) {
    RSDevice* d = meter("M1");
    EXPECT_EQ(d->baudRate(10)->baudRate(), 50);
    EXPECT_EQ(d->baudRate(1000000)->baudRate(), 230400);
    EXPECT_EQ(d->recvBufferSize(5)->recvBufferSize(), 32);
    EXPECT_EQ(d->recvBufferSize(40000)->recvBufferSize(), 32767);
    d->handshake(2);
    const std::string text = saved(d);
    EXPECT_EQ(text.find("handshake"), std::string::npos) << text;
    Owned<RSDevice> twin(RSDevice::new_());
    // The saved text holds only the settings, so it is wrapped in a level named "dvm"; nextKey()
    // has to step onto that name before getFrom() reads what follows.
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(dvm\n" + text + ")").c_str())));
    in->nextKey();
    twin->DepObject::getFrom(in.get());
    EXPECT_EQ(twin->handshake(), 0);
    // The clamped buffer size comes back, which shows that the handshake alone was left out of the
    // text.
    EXPECT_EQ(twin->recvBufferSize(), 32767);
}

}  // namespace
}  // namespace qel
