// Component Driver objects against the simulator's voltmeter through its example panel
// driver: run in every mode, saved and read, their pins offered and refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instio/driver.h"
#include "kinds/idnport.h"
#include "kinds/tests/driverfixture.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace {

using Log = std::vector<std::string>;

class CompDriver : public DriverFixture {};

// The range goes to the instrument, the reading and the range come back; INITIALIZE runs
// once, before the first run's values.
TEST_P(CompDriver, SetsTheRangeAndReadsTheMeasurement) {
    RootContext* program = load("compdriver.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Range 1", "Reading 1.2345"}));
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Range 1", "Reading 1.2345"}));
    // Each component's actions end in the driver's error check.
    const std::string check = "\"SYST:ERR?\\n\"\n";
    const std::string once = "\"*RST\\n\"\n\"*CLS\\n\"\n" + check;
    const std::string pass = "\"VOLT:RANG 1\\n\"\n" + check + "\"INIT\\n\"\n\"MEAS:VOLT?\\n\"\n" + check +
                             "\"VOLT:RANG?\\n\"\n" + check;
    EXPECT_EQ(sim_.received(), once + pass + pass);
}

// Not live, the driver sends nothing and reads 0 for every answer: the range's GET list
// finds no CASE for 0 and takes its last value (3); the reading keeps its initial 0.
TEST_P(CompDriver, NotLiveSendsNothing) {
    device_->isLive(false);
    RootContext* program = load("compdriver.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Range 3", "Reading 0"}));
    EXPECT_EQ(sim_.received(), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, CompDriver, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

class CompDriverFile : public DriverFixture {};

// The file keeps the driver's device and ID file; objects of one device share one driver,
// which leaves with its last object.
TEST_F(CompDriverFile, SavedAndReadSharingOneDriver) {
    RootContext* program = load("compdriver.qel");
    ASSERT_NE(program, nullptr);
    const std::string saved = savedDeviceList(program);
    const std::string file = std::string("(filename \"") + device_->idFileName() + "\"";
    EXPECT_NE(saved.find(file), std::string::npos) << saved;
    EXPECT_NE(saved.find("(driver \"dvm\""), std::string::npos) << saved;
    {
        Owned<RootContext> again(readDeviceList(saved));
        ASSERT_NE(again.get(), nullptr);
        EXPECT_EQ(savedDeviceList(again.get()), saved);
        EXPECT_EQ(driverObject<IdNPort>(again.get())->driver(), driverObject<IdNPort>(program)->driver());
        EXPECT_EQ(Driver::numDrivers(), 1);
    }
    dropPrograms();
    EXPECT_EQ(Driver::numDrivers(), 0);
}

// What the editor offers, by name and type; a pin added takes its component's tag and
// type at once; a pin of no component or of a component already on a pin is refused and
// nothing is added.
TEST_F(CompDriverFile, PinsOfferedAddedAndRefused) {
    RootContext* program = load("compdriver.qel");
    ASSERT_NE(program, nullptr);
    IdNPort* object = driverObject<IdNPort>(program);
    const auto list = [](StrArray* names) {
        Owned<StrArray> owned(names);
        std::vector<std::string> out;
        for (int i = 0; i < owned->size(); ++i) out.emplace_back(owned->strAt(i));
        return out;
    };
    // VRANGE has its pins already; RESETTING is the INITIALIZE component; ERRNUM has no SET
    // list and no panel field; MEASURE, READING and TRIGSRC are on the panel.
    EXPECT_EQ(list(object->dataInputNames()),
              (std::vector<std::string>{"MEASURE (Int16) ", "READING (Real) ", "TRIGSRC (Enum, 0 to 2) "}));
    EXPECT_EQ(list(object->dataOutputNames()),
              (std::vector<std::string>{"ERRNUM (Int16) ", "MEASURE (Int16) ", "TRIGSRC (Enum, 0 to 2) "}));
    EXPECT_EQ(list(object->controlInputNames()), (std::vector<std::string>{"Initialize", "Address", "Timeout"}));
    const struct {
        const char* name;
        bool input;
        int code;
    } cases[] = {
        {"TRIGSRC (Enum, 0 to 2) ", true, 0}, {"TRIGSRC (Enum, 0 to 2) ", true, 315}, {"NOPE", true, 405},
        {"ERRNUM (Int16) ", false, 0},        {"READING (Real) ", false, 315},         {"NOPE", false, 405},
    };
    for (const auto& c : cases) {
        const auto n = static_cast<std::int16_t>((c.input ? object->numInputs() : object->numOutputs()) + 1);
        const Raised r = raised([&] {
            if (c.input) {
                object->addDataInputAt(c.name, n);
                return;
            }
            Owned<StrArray> added(object->outputsToAddForName(c.name));
            object->addDataOutputAt(added->strAt(0), n);
        });
        errClear();
        EXPECT_EQ(r.code, c.code) << c.name << " " << r.message;
        EXPECT_EQ(c.input ? object->numInputs() : object->numOutputs(), r.code == 0 ? n : n - 1) << c.name;
        if (c.input && r.code == 0) {
            EXPECT_EQ(object->inputAt(n)->requiredType(), EVAL_INT16);
        }
    }
    ASSERT_NE(object->inputTagged("TRIGSRC"), nullptr);
    EXPECT_STREQ(object->inputTagged("TRIGSRC")->name(), "TRIGSRC");
    EXPECT_EQ(object->inputTagged("TRIGSRC")->requiredType(), EVAL_INT16);
    ASSERT_NE(object->outputTagged("ERRNUM"), nullptr);
    EXPECT_STREQ(object->outputTagged("ERRNUM")->typeStr(), "Int32");
    // Room for the pins there are and those still offered: MEASURE and READING in, MEASURE
    // and TRIGSRC out.
    EXPECT_EQ(object->maxNumInputs(), 4);
    EXPECT_EQ(object->maxNumOutputs(), 5);
}

// A pin naming a component the driver no longer has loads, with a caution naming it; it
// fails only when the object runs.
TEST_F(CompDriverFile, APinOfAComponentGoneLoadsWithACaution) {
    std::string text = fileDeviceList("compdriver.qel");
    const std::string from = "(tag \"READING\")";
    text.replace(text.find(from), from.size(), "(tag \"GONE\")");
    CautionRecorder recorder;
    errorState.errorReporter = &recorder;
    Owned<RootContext> program(readDeviceList(text));
    errorState.errorReporter = nullptr;
    ASSERT_NE(program.get(), nullptr);
    ASSERT_EQ(recorder.cautions.size(), 1u);
    EXPECT_NE(recorder.cautions[0].find("Component 'GONE' not found for output '1', please delete this output before running"),
              std::string::npos)
        << recorder.cautions[0];
    const Raised r = raised([&] { driverObject<IdNPort>(program.get())->execute(); });
    errClear();
    EXPECT_EQ(r.code, 405);
}

// The Timeout pin sets the device's time-out; the Initialize pin sets the INITIALIZE
// component, which resets the instrument.
TEST_F(CompDriverFile, ControlPins) {
    RootContext* program = load("compdriver.qel");
    ASSERT_NE(program, nullptr);
    IdNPort* object = driverObject<IdNPort>(program);
    InputTerm* timeout = object->addControlInputNamedAt("Timeout", static_cast<std::int16_t>(object->numInputs() + 1));
    InputTerm* reset = object->addControlInputNamedAt("Initialize", static_cast<std::int16_t>(object->numInputs() + 1));
    const Raised r = raised([&] {
        timeout->newOwnedSignal(Real::new_()->realValue(4.5));
        object->timeoutPinPing();
        reset->newOwnedSignal(LongInt::new_()->longValue(1));
        object->resetComp();
    });
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(device_->timeout(), 4.5);
    EXPECT_EQ(sim_.received(), "\"*RST\\n\"\n\"*CLS\\n\"\n\"SYST:ERR?\\n\"\n");
}

// The Address pin sets the serial instrument's select code; 0 takes it off line, and
// every object of the device says so in its title until an address brings it back.
TEST_F(CompDriverFile, TheAddressPinSetsTheAddressAndTheLiveModeOfEveryObject) {
    RootContext* program = load("compdriver.qel");
    ASSERT_NE(program, nullptr);
    Owned<RootContext> other(readDeviceList(fileDeviceList("compdriver.qel")));
    ASSERT_NE(other.get(), nullptr);
    IdNPort* object = driverObject<IdNPort>(program);
    IdNPort* sharing = driverObject<IdNPort>(other.get());
    ASSERT_EQ(sharing->driver(), object->driver());
    InputTerm* address = object->addControlInputNamedAt("Address", static_cast<std::int16_t>(object->numInputs() + 1));
    const struct {
        std::int32_t address;
        bool live;
        const char* title;
    } cases[] = {{0, false, "dvm(NOT LIVE)"}, {9, true, "dvm"}, {12, true, "dvm"}};
    for (const auto& c : cases) {
        const Raised r = raised([&] {
            object->driver()->doResetIfNeeded();
            address->newOwnedSignal(LongInt::new_()->longValue(c.address));
            object->addressPinPing();
        });
        errClear();
        ASSERT_EQ(r.code, 0) << c.address << " " << r.message;
        EXPECT_EQ(device_->fullAddress(), c.address);
        EXPECT_EQ(device_->isLive(), c.live) << c.address;
        EXPECT_STREQ(object->name(), c.title) << c.address;
        EXPECT_STREQ(sharing->name(), c.title) << c.address;
        // A new address asks for INITIALIZE before the next run.
        EXPECT_TRUE(object->driver()->resetNeeded()) << c.address;
    }
}

// An array of one row comes out as a one-dimensional array of the elements the last read
// filled (one of three, one of two): reals as they are, Int16 elements as Int32.
TEST_F(CompDriverFile, AnArrayOfOneRowComesOutAsTheElementsRead) {
    useDriverSource("rows.id",
                    "REVISION 2.0;\n"
                    "COMPONENT W NOTSAVED; TYPE RARRAY 3; GET ACTIONS; OUTPUT STRING \"MEAS:VOLT?\"; ENTER W ASCII 0 1; "
                    "END ACTIONS; END COMPONENT;\n"
                    "COMPONENT N NOTSAVED; TYPE IARRAY 2; GET ACTIONS; OUTPUT STRING \"MEAS:VOLT?\"; ENTER N ASCII 0 1; "
                    "END ACTIONS; END COMPONENT;\n"
                    "COMPONENT G NOTSAVED; TYPE RARRAY 2 3; GET ACTIONS; OUTPUT STRING \"MEAS:VOLT?\"; ENTER G ASCII 0 1; "
                    "END ACTIONS; END COMPONENT;\n");
    Owned<RootContext> program(readDeviceList(
        " (deviceList\n  (device 1 XOIDINCR\n   (properties (name \"dvm\"))\n"
        "   (implementation (driver \"dvm\"))\n  )\n )\n)\n"));
    ASSERT_NE(program.get(), nullptr);
    IdNPort* object = driverObject<IdNPort>(program.get());
    const auto list = [](StrArray* names) {
        Owned<StrArray> owned(names);
        std::vector<std::string> out;
        for (int i = 0; i < owned->size(); ++i) out.emplace_back(owned->strAt(i));
        return out;
    };
    EXPECT_EQ(list(object->dataOutputNames()),
              (std::vector<std::string>{"G (Real Array) ", "N (Int16 Array) ", "W (Real Array) "}));
    EXPECT_TRUE(list(object->dataInputNames()).empty());
    const Raised r = raised([&] {
        object->addDataOutputAt("W (Real Array) ", 1);
        object->addDataOutputAt("N (Int16 Array) ", 2);
        object->preRun();
        object->inferTypes();
        object->execute();
    });
    ASSERT_EQ(r.code, 0) << r.message;
    const Container* w = object->outputAt(1)->signal();
    const Container* n = object->outputAt(2)->signal();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(w->typeStr(), "Real");
    EXPECT_EQ(w->numDims(), 1);
    ASSERT_EQ(w->curNumElements(), 1);
    EXPECT_EQ(const_cast<Real*>(static_cast<const Real*>(w))->realValueAt(0), 1.2345);
    EXPECT_STREQ(n->typeStr(), "Int32");
    EXPECT_EQ(n->numDims(), 1);
    ASSERT_EQ(n->curNumElements(), 1);
    std::int32_t first = 0;
    EXPECT_EQ(static_cast<const LongInt*>(n)->longValueAt(&first), 1);
}

}  // namespace
}  // namespace qel
