// The Direct I/O object's Address and Hostname control inputs retarget its instrument
// before the transactions run.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "instio/gpibdevice.h"
#include "instio/iodriver.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// An instrument at address 5 of the simulator's GPIB bus (select code 7), configured as
// "dvm" at the wrong address 706 and not live.
class DeviceInputs : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        device_ = GpibDevice::new_();
        device_->timeout(2.0);
        device_->enableEOI();
        IODevCreat::manager()->addDeviceNamedAt(device_, "dvm", 7);
        device_->fullAddress(706);
        device_->isLive(false);
    }
    void TearDown() override {
        dropPrograms();
        KindRunTest::TearDown();
    }
    std::string withAddress(const char* address) {
        std::string text = fileDeviceList("deviceaddress.qel");
        text.replace(text.find("(data 705)"), 10, std::string("(data ") + address + ")");
        return text;
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (gpib 5))\n", {}};
    GpibDevice* device_ = nullptr;
};

// The address reaches the instrument and makes it live; 0 takes it out of the run.
TEST_P(DeviceInputs, TheAddressInputMovesTheInstrument) {
    Owned<RootContext> program(readDeviceList(withAddress("705")));
    ASSERT_NE(program.get(), nullptr);
    EXPECT_EQ(run(program.get()), (Log{"Id \"Sim,DVM,1,1.0\"", "-> stop"}));
    EXPECT_EQ(device_->fullAddress(), 705);
    EXPECT_TRUE(device_->isLive());
    Owned<RootContext> off(readDeviceList(withAddress("0")));
    ASSERT_NE(off.get(), nullptr);
    sim_.sim().control("transcript clear");
    const Log log = run(off.get());
    EXPECT_EQ(log.back(), "-> stop");
    EXPECT_FALSE(device_->isLive());
    EXPECT_EQ(sim_.received(), "");
}

// A new host binds the instrument's interface on it; the same host changes nothing.
TEST_P(DeviceInputs, TheHostnameInputBindsTheInterfaceOnTheHost) {
    device_->fullAddress(705);
    device_->isLive(true);
    std::string text = fileDeviceList("deviceaddress.qel");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"(name \"Address\")", "(name \"Hostname\")"},
                                   {"(name \"Int32\")", "(name \"Text\")"},
                                   {"(value Int32\n     (data 705)", "(value Text\n     (data \"This host\")"}})
        text.replace(text.find(from), from.size(), to);
    Owned<RootContext> same(readDeviceList(text));
    ASSERT_NE(same.get(), nullptr);
    IODriver* local = device_->driver();
    EXPECT_EQ(run(same.get()), (Log{"Id \"Sim,DVM,1,1.0\"", "-> stop"}));
    EXPECT_EQ(device_->driver(), local);
    text.replace(text.find("\"This host\")"), 12, "\"lab2\")");
    Owned<RootContext> remote(readDeviceList(text));
    ASSERT_NE(remote.get(), nullptr);
    run(remote.get());
    errClear();
    EXPECT_STREQ(device_->gatewayName(), "lab2");
    ASSERT_NE(device_->driver(), nullptr);
    EXPECT_NE(device_->driver(), local);
    EXPECT_STREQ(device_->driver()->gatewayName(), "lab2");
    EXPECT_EQ(device_->driver()->channel(), 7);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceInputs, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
