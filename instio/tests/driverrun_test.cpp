// A compiled panel driver run against the instrument simulator through the configured
// device: the voltmeter's range and trigger set, its readings read in a loop.

#include <gtest/gtest.h>

#include "instio/actioninterp.h"
#include "instio/driverbus.h"
#include "instio/rsdevice.h"
#include "instio/tests/driverfiles.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

constexpr const char* kScript =
    "(instrument \"dvm\" (idn \"Simulated,DVM-1,0001,1.0\") (serial)\n"
    "  (setting \"VOLT:RANG\" \"10\" (allowed \"0.1\" \"1\" \"10\" \"100\"))\n"
    "  (setting \"TRIG:SOUR\" \"IMM\" (allowed \"IMM\" \"BUS\" \"EXT\"))\n"
    "  (command \"INIT\")\n"
    "  (query \"MEAS:VOLT?\" \"+1.23450000E+00\")\n"
    "  (delay answer 0 byte 0 command 0))\n";

class DriverRunTest : public DriverFileTest {
protected:
    void SetUp() override {
        DriverFileTest::SetUp();
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 9);
        device->timeout(2.0);
        device->activate();
    }
    void TearDown() override {
        device->deactivate();
        DriverFileTest::TearDown();
    }
    // The simulator's transcript lines of the voltmeter's messages.
    std::string transcript() { return sim.sim().control("transcript"); }

    InstrumentSim sim{kScript};
    RSDevice* device = nullptr;
};

TEST_F(DriverRunTest, SetsRangeAndTriggerAndReadsInALoop) {
    CidImage img = CidImage::read(compiledExample("dmm"), "dvm");
    DeviceBus bus(device);
    ActionInterpreter in(img, bus, "dvm");
    const Raised r = raised([&] {
        in.setNumber(img.findComponent("VRANGE"), 1);   // R1V
        in.setNumber(img.findComponent("TRIGSRC"), 1);  // BUS
        for (int i = 0; i < 5; ++i) {
            in.get(img.findComponent("READING"));
            EXPECT_EQ(in.number(img.findComponent("READING")), 1.2345);
        }
        // Reading the range back goes through its SELECT on the answer.
        in.setNumber(img.findComponent("VRANGE"), 3);
        in.get(img.findComponent("VRANGE"));
    });
    ASSERT_EQ(r.code, 0) << r.message << "\n" << transcript();
    EXPECT_EQ(in.number(img.findComponent("VRANGE")), 3);
    const std::string t = transcript();
    for (const char* sent : {"VOLT:RANG 1", "TRIG:SOUR BUS", "MEAS:VOLT?", "VOLT:RANG 100", "VOLT:RANG?", "SYST:ERR?"})
        EXPECT_NE(t.find(sent), std::string::npos) << sent << "\n" << t;
    EXPECT_EQ(in.validity(img.findComponent("READING")), 1);
}

}  // namespace
}  // namespace qel
