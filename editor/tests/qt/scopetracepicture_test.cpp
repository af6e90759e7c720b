// The example oscilloscope's Panel Driver view against the simulator's scope on its own
// socket: the waveform block read through the driver is drawn in the panel's plot.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/idstatevw.h"
#include "editor/tests/qt/goldenpicture.h"
#include "editor/viewclasses.h"
#include "instio/driver.h"
#include "instio/tcpdevice.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/statevec.h"
#include "model/ipfiler.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "model/tests/sessionreset.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {

const char* xoidcPath();
const char* driversDir();

namespace {

class ScopeTracePicture : public ScreenDriverTest {
protected:
    void SetUp() override {
        resetSessionState();
        open("320x280+0+0");
        ASSERT_NE(driver, nullptr);
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        IPFiler::bindClasses(viewClassNamed);
        // The driver compiler is looked for in the install folder.
        savedInstall_ = installDir;
        installDir = sc_strdup(drivers.path().c_str());
        std::filesystem::create_symlink(xoidcPath(), drivers.file("xoidc"));
        std::ifstream source(std::string(driversDir()) + "/scope.id", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
        device = TcpDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "scope", 20);
        device->timeout(2.0);
        device->littleEndianDevice(true);
        device->idFileName(drivers.write("scope.id", text).c_str());
    }
    void TearDown() override {
        if (view) view->free();
        if (program) program->free();
        Driver::freeAll();
        sc_free(installDir);
        installDir = savedInstall_;
        IPFiler::unbindClasses();
        ScreenDriverTest::TearDown();
        resetSessionState();
    }
    // A Panel Driver object of the scope as the Instrument Manager makes it.
    StateVec* object() {
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup("(device 0 ROOTCONTEXT\n (deviceList\n  (device 1 XOIDSTATE\n   (properties (name \"scope\"))\n"
                                     "   (implementation (driver \"scope\") (component createFromMenu))\n  )\n )\n)\n"));
        const Raised r = raised([&] { program = ProgramFile::getContextFrom(in.get(), false); });
        errClear();
        EXPECT_EQ(r.message, "");
        return program ? static_cast<StateVec*>(program->deviceAt(0)) : nullptr;
    }

    InstrumentSim sim{"(instrument \"scope\" (idn \"Simulated,Scope-2,0002,2.1\") (tcp)\n"
                      "  (setting \"WAV:POIN\" \"256\")\n"
                      "  (block \"WAV:DATA?\" real32 little definite 256)\n"
                      "  (delay answer 0 byte 0 command 0))\n",
                      {}, "scope"};
    TempFolder drivers;
    char* savedInstall_ = nullptr;
    TcpDevice* device = nullptr;
    RootContext* program = nullptr;
    IdStateVw* view = nullptr;
};

// One period of the simulator's sine over the plot's 256 points, swinging ±1 about the
// 0 V line of a plot from -2 to 2 (the driver's y division of 8 draws no other line, its x
// division of 10 points a line every 10), the cursor's dashed line at point 128.
TEST_F(ScopeTracePicture, TheWaveformReadFromTheInstrumentIsDrawnInThePlot) {
    StateVec* o = object();
    ASSERT_NE(o, nullptr);
    view = IdStateVw::new_();
    const Raised made = raised([&] { view->model(o); });
    errClear();
    ASSERT_EQ(made.message, "");
    view->outsideOrigin({0, 0});
    view->outsideExtent({310, 270});
    view->attachTo(driver);
    const int wave = o->driver()->image().findComponent("WAVE");
    const Raised read = raised([&] {
        o->getOrd(wave);
        o->updateViews();
    });
    errClear();
    ASSERT_EQ(read.message, "");
    EXPECT_NE(sim.sim().control("transcript").find("WAV:DATA?"), std::string::npos);
    expectGoldenPictureOf(driver, view, "scopetrace.png");
}

}  // namespace
}  // namespace qel
