#pragma once

// Panel-driver objects against the simulator's voltmeter: the instrument "dvm" on select
// code 9 (serial; also at GPIB address 5, for reads that end with END), its driver the example source, compiled into a folder that is also the install
// folder where the compiler is looked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "instio/driver.h"
#include "instio/iodevcreat.h"
#include "instio/rsdevice.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

const char* xoidcPath();
const char* driversDir();

class DriverFixture : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        savedInstall_ = installDir;
        installDir = sc_strdup(folder_.path().c_str());
        std::filesystem::create_symlink(xoidcPath(), folder_.file("xoidc"));
        std::ifstream in(std::string(driversDir()) + "/dmm.id", std::ios::binary);
        device_ = RSDevice::new_();
        device_->timeout(2.0);
        useDriverSource("dmm.id", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        IODevCreat::manager()->addDeviceNamedAt(device_, "dvm", 9);
    }
    void TearDown() override {
        dropPrograms();
        Driver::freeAll();
        sc_free(installDir);
        installDir = savedInstall_;
        KindRunTest::TearDown();
    }
    // The driver source the instrument is configured with, before a program loads it.
    void useDriverSource(const char* file, const std::string& source) {
        device_->idFileName(folder_.write(file, source).c_str());
    }
    template <class Object>
    static Object* driverObject(RootContext* program, int at = 0) {
        return static_cast<Object*>(program->deviceAt(at));
    }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Simulated,DVM-1,0001,1.0\") (serial) (gpib 5)\n"
                       "  (setting \"VOLT:RANG\" \"10\" (allowed \"0.1\" \"1\" \"10\" \"100\"))\n"
                       "  (setting \"TRIG:SOUR\" \"IMM\" (allowed \"IMM\" \"BUS\" \"EXT\"))\n"
                       "  (setting \"DATA\" \"1,2,3,4,5,6,7,8,9\") (setting \"DATA4\" \"1,2,3,4\")\n"
                       "  (setting \"DATA6\" \"1,2,3,4,5,6\")\n"
                       "  (command \"INIT\") (command \"*RST\") (command \"*CLS\")\n"
                       "  (query \"MEAS:VOLT?\" \"+1.23450000E+00\"))\n"};
    TempFolder folder_;
    IODevice* device_ = nullptr;
    char* savedInstall_ = nullptr;
};

}  // namespace qel
