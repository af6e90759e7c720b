// Drivers of configured instruments against the simulator: shared by name, freed with their
// last user, reset with INITIALIZE once, states recalled incrementally; the voltmeter's
// range and trigger set and its readings read in a loop; the scope's waveform block read;
// the components of another loaded driver used by a driver's actions.

#include "instio/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <utility>
#include <vector>

#include "instio/actioninterp.h"
#include "instio/driverbus.h"
#include "instio/iodevice.h"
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
    "  (command \"INIT\") (command \"*RST\") (command \"*CLS\")\n"
    "  (query \"MEAS:VOLT?\" \"+1.23450000E+00\") (query \"COL?\" \"3\")\n"
    "  (delay answer 0 byte 0 command 0))\n";

class DriverTest : public DriverFileTest {
protected:
    void SetUp() override {
        DriverFileTest::SetUp();
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 9);
        device->timeout(2.0);
        device->idFileName(exampleSource("dmm").c_str());
        device->activate();
    }
    void TearDown() override {
        Driver::freeAll();
        device->deactivate();
        DriverFileTest::TearDown();
    }
    // The transcript once it holds the text: the simulator logs a message a little after
    // it arrives, and a message nobody answers is not waited for.
    std::string transcriptWith(const std::string& text) {
        std::string t;
        for (int i = 0; i < 200; ++i) {
            t = sim.sim().control("transcript");
            if (t.find(text) != std::string::npos) break;
            ::usleep(10000);
        }
        return t;
    }
    int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    InstrumentSim sim{kScript};
    RSDevice* device = nullptr;
};

TEST_F(DriverTest, NamesIgnoringCaseShareOneDriverUntilTheLastUserLeaves) {
    Driver* d = nullptr;
    const Raised r = raised([&] { d = Driver::create("dvm"); });
    ASSERT_EQ(r.code, 0) << r.message;
    int first = 0;
    int second = 0;
    d->addState(&first);
    EXPECT_EQ(Driver::driverNamed("DVM"), d);
    Driver::driverNamed("Dvm")->addState(&second);
    EXPECT_EQ(Driver::numDrivers(), 1);
    d->removeState(&first);
    EXPECT_EQ(Driver::driverAt(0), d);
    d->removeState(&second);
    EXPECT_EQ(Driver::numDrivers(), 0);
    EXPECT_EQ(Driver::driverNamed("dvm"), nullptr);
    EXPECT_EQ(raisedCode([] { Driver::driverAt(0); }), 999);
}

TEST_F(DriverTest, ConfigurationFaults) {
    EXPECT_EQ(raisedCode([] { Driver::create("nope"); }), 801);
    errClear();
    device->idFileName("");
    const Raised r = raised([] { Driver::create("dvm"); });
    EXPECT_EQ(r.code, 801);
    EXPECT_EQ(r.message, "Configuration error:  ID Filename missing for device dvm");
}

TEST_F(DriverTest, InitializeRunsOnceAndRecallSendsOnlyChanges) {
    const Raised r = raised([&] {
        Driver* d = Driver::create("dvm");
        int user = 0;
        d->addState(&user);
        d->doResetIfNeeded();
        d->doResetIfNeeded();
        EXPECT_FALSE(d->resetNeeded());
        EXPECT_EQ(count(transcriptWith("*CLS"), "*RST"), 1);
        // A new time-out is no new instrument; the state stays known.
        device->timeout(3.0);
        d->copyConfigInfo();
        EXPECT_FALSE(d->resetNeeded());
        const int range = d->image().findComponent("VRANGE");
        d->setReal(range, 0);
        const std::vector<std::uint8_t> state = d->interpreter().saveState();
        sim.sim().control("transcript clear");
        d->recallVector(&user, state);
        d->recallVector(&user, state);
        // The panel's own state is current: setting a component by another way (as a
        // Component Driver does) leaves no state current, and the next recall sends.
        d->setReal(range, 3);
        d->recallVector(&user, state);
        d->currentVector(nullptr);
        d->recallVector(&user, state);
    });
    ASSERT_EQ(r.code, 0) << r.message;
    const std::string t = transcriptWith("VOLT:RANG 0.1");
    // The instrument held the state already: only the recall after the change sends.
    EXPECT_EQ(count(t, "VOLT:RANG 0.1"), 1) << t;
    EXPECT_EQ(count(t, "VOLT:RANG 100"), 1) << t;
}

// The driver keeps its device between transfers but looks again once the configuration
// changed: a removed instrument is reported, one configured anew under the name is used.
TEST_F(DriverTest, ADeviceRemovedOrReplacedInTheConfigurationIsLookedUpAgain) {
    Driver* d = nullptr;
    ASSERT_EQ(raisedCode([&] { d = Driver::create("dvm"); }), 0);
    EXPECT_EQ(d->ioDevice(), device);
    IOPath::removeName("dvm");
    EXPECT_EQ(raisedCode([&] { d->ioDevice(); }), 801);
    errClear();
    RSDevice* other = RSDevice::new_();
    IOPath::atNamePut("dvm", other);
    EXPECT_EQ(d->ioDevice(), other);
    IOPath::atNamePut("dvm", device);
    EXPECT_EQ(d->ioDevice(), device);
    other->free();
}

// ADDR changes the instrument's full address, which for a serial instrument is its select
// code.
TEST_F(DriverTest, ASerialInstrumentTakesANewAddressAsItsSelectCode) {
    device->idFileName(
        source("addr", "REVISION 2.0;\nCOMPONENT A; TYPE INTEGER; SET ACTIONS; ADDR = A; END ACTIONS; END COMPONENT;\n").c_str());
    const Raised r = raised([] {
        Driver* d = Driver::create("dvm");
        d->setReal(d->image().findComponent("A"), 12);
    });
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(device->fullAddress(), 12);
}

// The interpreter alone on the configured device, as a Component Driver will use it.
TEST_F(DriverTest, SetsRangeAndTriggerAndReadsInALoop) {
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
    ASSERT_EQ(r.code, 0) << r.message << "\n" << transcriptWith("VOLT:RANG?");
    EXPECT_EQ(in.number(img.findComponent("VRANGE")), 3);
    const std::string t = transcriptWith("VOLT:RANG?");
    for (const char* sent : {"VOLT:RANG 1", "TRIG:SOUR BUS", "MEAS:VOLT?", "VOLT:RANG 100", "VOLT:RANG?", "SYST:ERR?"})
        EXPECT_NE(t.find(sent), std::string::npos) << sent << "\n" << t;
    EXPECT_EQ(in.validity(img.findComponent("READING")), 1);
}


// Two loaded drivers, the main one naming the other, "aux", in a Text component: its actions read,
// set and run the other's components as their own.
constexpr const char* kAuxSource =
    "REVISION 2.0;\n"
    "COMPONENT LEVEL; TYPE CONTINUOUS; INITIAL 1.5; END COMPONENT;\n"
    "COMPONENT MODE; TYPE DISCRETE; VALUES LOW HIGH; INITIAL LOW; END COMPONENT;\n"
    "COMPONENT TABLE; TYPE RARRAY 2 3; END COMPONENT;\n"
    "COMPONENT ROW; TYPE IARRAY 4; END COMPONENT;\n"
    "COMPONENT RUNS; TYPE INTEGER; INITIAL 0; END COMPONENT;\n"
    "COMPONENT BUMP; TYPE INTEGER; SET ACTIONS; RUNS = RUNS + 1; END ACTIONS; END COMPONENT;\n";

constexpr const char* kMainSource =
    "REVISION 2.0;\n"
    "COMPONENT PEER; TYPE STRING 16; INITIAL 'AUX'; END COMPONENT;\n"
    "COMPONENT TWICE; TYPE CONTINUOUS; GET ACTIONS; TWICE = level @ PEER * 2; END ACTIONS; END COMPONENT;\n"
    "COMPONENT PUT; TYPE CONTINUOUS;\n"
    "  SET ACTIONS; LEVEL @ PEER = PUT; TABLE @ PEER [2 3] = PUT + 1; FETCH PUT; STORE MODE @ PEER; SET BUMP @ PEER; END ACTIONS;\n"
    "END COMPONENT;\n"
    "COMPONENT CELL; TYPE CONTINUOUS; GET ACTIONS; CELL = TABLE @ PEER [2 3]; END ACTIONS; END COMPONENT;\n"
    "COMPONENT HIGHS; TYPE CONTINUOUS; GET ACTIONS; HIGHS = (MODE @ PEER) HIGH; END ACTIONS; END COMPONENT;\n"
    "COMPONENT MISSING; TYPE CONTINUOUS; GET ACTIONS; MISSING = NOSUCH @ PEER; END ACTIONS; END COMPONENT;\n"
    "COMPONENT READ; TYPE CONTINUOUS; GET ACTIONS; OUTPUT STRING \"MEAS:VOLT?\"; ENTER LEVEL @ PEER; END ACTIONS;\n"
    "END COMPONENT;\n";

// The voltmeter "dvm" runs the main driver; "aux" has no instrument of its own.
class RemoteComponentTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        device->idFileName(source("main", kMainSource).c_str());
        RSDevice* aux = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(aux, "aux", 9);
        aux->idFileName(source("aux", kAuxSource).c_str());
    }
    void createBoth(Driver*& main, Driver*& aux) {
        const Raised r = raised([&] {
            main = Driver::create("dvm");
            aux = Driver::create("aux");
        });
        ASSERT_EQ(r.code, 0) << r.message;
    }
};

TEST_F(RemoteComponentTest, ActionsReadSetAndRunAnotherDriversComponents) {
    Driver* main = nullptr;
    Driver* aux = nullptr;
    ASSERT_NO_FATAL_FAILURE(createBoth(main, aux));
    Raised r;
    ActionInterpreter& in = main->interpreter();
    ActionInterpreter& other = aux->interpreter();
    const auto ord = [](Driver* d, const char* name) { return d->image().findComponent(name); };
    r = raised([&] {
        in.get(ord(main, "TWICE"));
        EXPECT_EQ(in.number(ord(main, "TWICE")), 3);
        in.setNumber(ord(main, "PUT"), 1);
        EXPECT_EQ(other.number(ord(aux, "LEVEL")), 1);
        EXPECT_EQ(other.validity(ord(aux, "LEVEL")), 1);
        EXPECT_EQ(other.number(ord(aux, "MODE")), 1);
        EXPECT_EQ(other.number(ord(aux, "RUNS")), 1);  // its SET list ran
        EXPECT_EQ(other.rowElements(ord(aux, "TABLE"), 2, 3), (std::vector<double>{0, 0, 2}));
        in.get(ord(main, "CELL"));
        EXPECT_EQ(in.number(ord(main, "CELL")), 2);
        in.get(ord(main, "HIGHS"));
        EXPECT_EQ(in.number(ord(main, "HIGHS")), 1);
        // What this driver's instrument answers goes into the other's component.
        in.get(ord(main, "READ"));
        EXPECT_EQ(other.number(ord(aux, "LEVEL")), 1.2345);
    });
    ASSERT_EQ(r.code, 0) << r.message;

    r = raised([&] { in.get(ord(main, "MISSING")); });
    errClear();
    EXPECT_EQ(r.code, 810);
    EXPECT_NE(r.message.find("Undefined component NOSUCH in device aux"), std::string::npos) << r.message;
    r = raised([&] {
        in.storeNumber(ord(main, "PUT"), 0);
        in.setText(ord(main, "PEER"), "gone");
    });
    ASSERT_EQ(r.code, 0) << r.message;
    r = raised([&] { in.get(ord(main, "TWICE")); });
    errClear();
    EXPECT_EQ(r.code, 810);
    EXPECT_NE(r.message.find("This driver requires that device gone be loaded."), std::string::npos) << r.message;
}

// STORE and ENTER into an array, this driver's or the other's, take one element: the value
// stored is its column, the row (of an array of more than one) and the element's value come
// from the stack. Scalars take the value whole. The cases run in order on the same arrays,
// whose counts only grow.
TEST_F(RemoteComponentTest, StoreAndEnterIntoAnArrayTakeAnElement) {
    const struct {
        const char* statements;
        const char* owner;
        const char* component;
        int row;  // 0 for a scalar
        int column;
        double value;
        std::size_t count;  // elements the array holds after
        int message;
    } cases[] = {
        {"FETCH 2.5; FETCH 1; FETCH 2; STORE GRID;", "dvm", "GRID", 1, 2, 2.5, 2, 0},
        {"FETCH 9; FETCH 2; OUTPUT STRING 'COL?'; ENTER GRID;", "dvm", "GRID", 2, 3, 9, 6, 0},
        {"FETCH 1; FETCH 1; FETCH 1; STORE GRID;", "dvm", "GRID", 1, 1, 1, 6, 0},
        {"FETCH 7.5; FETCH 3; STORE LINE;", "dvm", "LINE", 1, 3, 8, 3, 0},
        {"SET LINE;", "dvm", "LINE", 1, 1, -8, 3, 0},
        {"FETCH -1; FETCH 2; FETCH 1; STORE TABLE @ PEER;", "aux", "TABLE", 2, 1, -1, 4, 0},
        {"FETCH 5; OUTPUT STRING 'COL?'; ENTER ROW @ PEER;", "aux", "ROW", 1, 3, 5, 3, 0},
        {"FETCH 2.4; STORE N;", "dvm", "N", 0, 0, 2, 0, 0},
        {"OUTPUT STRING 'COL?'; ENTER LEVEL @ PEER;", "aux", "LEVEL", 0, 0, 3, 0, 0},
        {"FETCH 1; FETCH 5; STORE LINE;", "dvm", "LINE", 0, 0, 0, 0, 1067},
        {"FETCH 1; FETCH 0; FETCH 1; STORE GRID;", "dvm", "GRID", 0, 0, 0, 0, 1067},
        {"FETCH 1; FETCH 3; FETCH 1; STORE TABLE @ PEER;", "aux", "TABLE", 0, 0, 0, 0, 1067},
        {"FETCH 1; FETCH 'x'; STORE LINE;", "dvm", "LINE", 0, 0, 0, 0, 1070},
        {"FETCH 'x'; FETCH 1; STORE LINE;", "dvm", "LINE", 0, 0, 0, 0, 1070},
        {"FETCH 40000; FETCH 1; STORE LINE;", "dvm", "LINE", 0, 0, 0, 0, 1066},
        {"FETCH 1; FETCH 3E9; STORE LINE;", "dvm", "LINE", 0, 0, 0, 0, 1066},
        {"FETCH 2; STORE LINE;", "dvm", "LINE", 0, 0, 0, 0, 1057},
        // A whole array of another driver is no transfer's target.
        {"ENTER TABLE @ PEER REAL64 0 2 3;", "aux", "TABLE", 0, 0, 0, 0, 1061},
        {"OUTPUT TABLE @ PEER ASCII 2 3;", "aux", "TABLE", 0, 0, 0, 0, 1061},
    };
    std::string source = "REVISION 2.0;\n"
                         "COMPONENT PEER; TYPE STRING 16; INITIAL 'aux'; END COMPONENT;\n"
                         "COMPONENT GRID; TYPE RARRAY 2 3; END COMPONENT;\n"
                         "COMPONENT N; TYPE INTEGER; END COMPONENT;\n"
                         // STORE DEFAULT in its own SET list reaches the array itself.
                         "COMPONENT LINE; TYPE IARRAY 4; SET ACTIONS; FETCH -7.5; FETCH 1; STORE DEFAULT; END ACTIONS; "
                         "END COMPONENT;\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        source += "COMPONENT C" + std::to_string(i) + "; TYPE INTEGER; SET ACTIONS; " + cases[i].statements +
                  " END ACTIONS; END COMPONENT;\n";
    device->idFileName(this->source("elements", source).c_str());
    Driver* main = nullptr;
    Driver* aux = nullptr;
    ASSERT_NO_FATAL_FAILURE(createBoth(main, aux));
    Raised r;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Driver* owner = std::string(c.owner) == "aux" ? aux : main;
        ActionInterpreter& in = owner->interpreter();
        const int ord = owner->image().findComponent(c.component);
        r = raised([&] { main->interpreter().setNumber(main->image().findComponent("C" + std::to_string(i)), 1); });
        errClear();
        EXPECT_EQ(messageCode(r), c.message) << c.statements << " " << r.message;
        if (c.message != 0) continue;
        if (c.row == 0) {
            EXPECT_EQ(in.number(ord), c.value) << c.statements;
        } else {
            EXPECT_EQ(in.rowElements(ord, c.row, c.column)[static_cast<std::size_t>(c.column - 1)], c.value) << c.statements;
            EXPECT_EQ(in.elements(ord).size(), c.count) << c.statements;
        }
        EXPECT_EQ(in.validity(ord), 1) << c.statements;
    }
}

class ScopeDriverTest : public DriverFileTest {
protected:
    void SetUp() override {
        DriverFileTest::SetUp();
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        device = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "scope", 9);
        device->timeout(2.0);
        device->littleEndianDevice(true);
        device->activate();
    }
    void TearDown() override {
        device->deactivate();
        DriverFileTest::TearDown();
    }

    InstrumentSim sim{"(instrument \"scope\" (idn \"Simulated,Scope-2,0002,2.1\") (serial)\n"
                      "  (setting \"WAV:POIN\" \"256\")\n"
                      "  (block \"WAV:DATA?\" real32 little definite \"{WAV:POIN}\")\n"
                      "  (delay answer 0 byte 0 command 0))\n",
                      {"scope"}};
    RSDevice* device = nullptr;
};

// Each read takes the whole answer, whatever the number of points: the next one starts
// at its own header.
TEST_F(ScopeDriverTest, ReadsTheWaveformBlockOfEachNumberOfPoints) {
    const Raised r = raised([&] {
        CidImage img = CidImage::read(compiledExample("scope"), "scope");
        DeviceBus bus(device);
        ActionInterpreter in(img, bus, "scope");
        const int wave = img.findComponent("WAVE");
        const std::uint8_t* area = img.record(cidI16(img.record(wave).data() + cid::component::kArrayArea)).data();
        for (int points : {256, 256, 128, 128, 2, 256}) {
            if (points != in.number(img.findComponent("POINTS_SET"))) in.setNumber(img.findComponent("POINTS_SET"), points);
            in.get(wave);
            // Point i of n is sin(2 pi i / n), sent in single precision.
            for (int i : {0, points / 4, points / 3, points - 1})
                EXPECT_NEAR(cidF64(area + 8 * i), std::sin(2 * M_PI * i / points), 1e-6) << points << " points, " << i;
            EXPECT_EQ(in.validity(wave), 1);
        }
    });
    EXPECT_EQ(r.code, 0) << r.message;
}

}  // namespace
}  // namespace qel
