// Panel Driver objects: each keeps its own copy of the instrument's state, sends it when
// it runs, keeps what its run changed, and saves it component by component.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instio/cidformat.h"
#include "instio/driver.h"
#include "instio/driverfile.h"
#include "instio/tests/driverfiles.h"
#include "kinds/statevec.h"
#include "kinds/tests/driverfixture.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "runtime/depobject.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// What a Panel Driver's view hears: for each redraw, the components of the widgets listed.
class PanelDriverViewLog : public DepObject {
    QEL_CLASS(PanelDriverViewLog, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int) override {
        if (change != Change::widgetsChanged) return;
        std::vector<std::string> redrawn;
        CidImage& img = model->driver()->image();
        for (std::int16_t widget : model->viewUpdateList())
            redrawn.push_back(img.componentName(cidI16(img.record(widget).data() + cid::control::kComponent)));
        redraws.push_back(redrawn);
    }
    StateVec* model = nullptr;
    std::vector<std::vector<std::string>> redraws;
};
QEL_DEFINE_CLASS(PanelDriverViewLog, nullptr);

namespace {

using Log = std::vector<std::string>;

const std::string check = "\"SYST:ERR?\\n\"\n";
const std::string reset = "\"*RST\\n\"\n\"*CLS\\n\"\n" + check;
const std::string pass = "\"VOLT:RANG 1\\n\"\n" + check + "\"TRIG:SOUR BUS\\n\"\n" + check + "\"INIT\\n\"\n\"MEAS:VOLT?\\n\"\n" + check;
const std::string savedState = "\"VOLT:RANG 100\\n\"\n\"TRIG:SOUR EXT\\n\"\n";

int ordOf(StateVec* object, const char* component) { return object->driver()->image().findComponent(component); }

class PanelDriver : public DriverFixture {};

// The first run resets the instrument and sends the saved state (range 100 V, external
// trigger) before the pins' range and trigger; the second, the copy being current, sends
// only the pins' values. The copy keeps what the run set.
TEST_P(PanelDriver, SendsItsStateThenSetsTheRangeAndReads) {
    RootContext* program = load("paneldriver.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Reading 1.2345"}));
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Reading 1.2345"}));
    EXPECT_EQ(sim_.received(), reset + savedState + pass + pass);
    auto* object = driverObject<StateVec>(program);
    EXPECT_EQ(object->shortValueAtOrd(ordOf(object, "VRANGE")), 1);
    EXPECT_EQ(object->shortValueAtOrd(ordOf(object, "TRIGSRC")), 1);
    EXPECT_EQ(object->realValueAtOrd(ordOf(object, "READING")), 1.2345);
    EXPECT_EQ(object->stateAtOrd(ordOf(object, "READING")), cid::kValid);
}

INSTANTIATE_TEST_SUITE_P(Modes, PanelDriver, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

class PanelDriverFile : public DriverFixture {};

// Two objects share the driver: each run brings the instrument to the runner's own copy,
// sending only what differs from the driver's current state.
TEST_F(PanelDriverFile, ObjectsSharingADriverEachSendTheirOwnState) {
    RootContext* first = load("paneldriver.qel");
    RootContext* second = load("paneldriver.qel");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(driverObject<StateVec>(first)->driver(), driverObject<StateVec>(second)->driver());
    runInMode(first, COMPAT_50);
    runInMode(second, COMPAT_50);
    runInMode(first, COMPAT_50);
    // The second still had range 100 V and the external trigger; the first's copy then
    // equals the instrument's state, so nothing is recalled for it.
    EXPECT_EQ(sim_.received(), reset + savedState + pass + savedState + pass + pass);
}

// The run's values are saved, and read back to the same text.
TEST_F(PanelDriverFile, SavedStateReadsBackTheSame) {
    RootContext* program = load("paneldriver.qel");
    ASSERT_NE(program, nullptr);
    runInMode(program, COMPAT_50);
    const std::string saved = savedDeviceList(program);
    EXPECT_NE(saved.find("(value \"R1V\")"), std::string::npos) << saved;
    EXPECT_NE(saved.find("(value \"BUS\")"), std::string::npos) << saved;
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(savedDeviceList(again.get()), saved);
}

// Every widget of a changed component, and every widget linked to it, is redrawn once
// however often it changed.
TEST_F(PanelDriverFile, ChangedComponentsRedrawTheirWidgetsOnce) {
    RootContext* program = load("paneldriver.qel");
    ASSERT_NE(program, nullptr);
    auto* object = driverObject<StateVec>(program);
    Owned<PanelDriverViewLog> view(PanelDriverViewLog::new_());
    view->model = object;
    object->addDependent(view.get());
    runInMode(program, COMPAT_50);
    object->removeDependent(view.get());
    // The Measure button reads READING: the driver links it to READING's widgets.
    EXPECT_EQ(view->redraws, (std::vector<std::vector<std::string>>{{"VRANGE", "TRIGSRC", "READING", "MEASURE"}}));
}

// A driver of every component kind, not live: its values stay where they are set.
const char* const kindsDriver =
    "REVISION 2.0;\nEOL 10;\n"
    "COMPONENT MODE; TYPE DISCRETE; VALUES DC AC; INITIAL DC; END COMPONENT;\n"
    "COMPONENT LEVEL; TYPE INTEGER; INITIAL 3; END COMPONENT;\n"
    "COMPONENT GAIN; TYPE CONTINUOUS; INITIAL 2.5; END COMPONENT;\n"
    "COMPONENT LABEL; TYPE STRING 4; INITIAL ab; END COMPONENT;\n"
    "COMPONENT COUNTS; TYPE IARRAY 10; END COMPONENT;\n"
    "COMPONENT GRID; TYPE RARRAY 2 4; END COMPONENT;\n"
    "COMPONENT SYNCING NOTSAVED; TYPE INTEGER; GET ACTIONS; LEVEL = 7; END ACTIONS; END COMPONENT;\n"
    "SYNC COMPONENT SYNCING;\n";

std::string kindsProgram(const std::string& state, const std::string& file = "kinds.id") {
    return " (deviceList\n  (device 1 XOIDSTATE\n   (properties\n    (name \"dvm\")\n   )\n   (implementation\n"
           "    (filename \"" +
           file + "\")\n    (driver \"dvm\")\n    (state\n" + state + "    )\n   )\n  )\n )\n)\n";
}

std::string comp(const char* name, const char* type, const char* validity, const std::string& value) {
    return std::string("(idComp (name \"") + name + "\") (typeStr \"" + type + "\") (state \"" + validity + "\") " + value +
           ")\n";
}

// A component as the copy holds it: its validity and its value.
std::string shown(StateVec* object, const char* name) {
    const int ord = ordOf(object, name);
    std::string text = std::to_string(object->stateAtOrd(ord)) + " ";
    char number[40];
    switch (object->driver()->image().componentType(ord)) {
    case cid::kString: return text + object->strValueAtOrd(ord);
    case cid::kIntArray:
        for (std::int16_t v : object->iarrayValueAtOrd(ord)) text += std::to_string(v) + ",";
        return text;
    case cid::kRealArray:
        for (double v : object->rarrayValueAtOrd(ord)) {
            std::snprintf(number, sizeof number, "%g,", v);
            text += number;
        }
        return text;
    default: std::snprintf(number, sizeof number, "%g", object->valueAtOrd(ord)); return text + number;
    }
}

class PanelDriverState : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        device_->isLive(false);
        useDriverSource("kinds.id", kindsDriver);
    }
    // A program of the driver, its arrays filled: COUNTS 1 to 10, GRID 0.5 to 4 in steps of 0.5.
    RootContext* withArrays() {
        RootContext* program = readDeviceList(kindsProgram(""));
        if (!program) return nullptr;
        keep(program);
        auto* object = driverObject<StateVec>(program);
        object->iarrayValueAtOrd({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ordOf(object, "COUNTS"));
        object->rarrayValueAtOrd({0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}, ordOf(object, "GRID"));
        return program;
    }
};

// The state block as read: names, kinds, validities and values; a block that cannot be
// read (errors 640 and 641) fails the object's load, which the reader reports.
TEST_F(PanelDriverState, ReadAsSaved) {
    const struct {
        std::string state;
        const char* component;
        const char* copy;     // validity and value; empty when the object fails to load
        const char* caution;  // the first one, empty for none
    } cases[] = {
        {comp("MODE", "Enum", "Valid", "(value \"ac\")"), "MODE", "1 1", ""},
        {comp("MODE", "Enum", "Valid", "(value \"RMS\")"), "MODE", "1 0",
         "Component 'MODE':  Discrete value 'RMS' does not exist, using first value."},
        {comp("MODE", "Real", "Valid", "(value 1)"), "MODE", "1 0",
         "Component 'MODE':  Type mismatch between saved state and ID file"},
        {comp("GONE", "Int16", "Valid", "(value 1)"), "LEVEL", "1 3", "Component 'GONE':  Does not exist in ID file"},
        {comp("LEVEL", "Int", "Dontcare", "(value 7)"), "LEVEL", "2 7", ""},
        {comp("LEVEL", "Int16", "Zero", "(value 7)"), "LEVEL", "1 3", ""},
        {comp("LEVEL", "Int16", "Invalid", "(value 9)"), "LEVEL", "255 9", ""},
        {comp("GAIN", "Real", "Valid", "(value 0.125)"), "GAIN", "1 0.125", ""},
        {comp("LABEL", "String", "Valid", "(value \"abcdef\")"), "LABEL", "1 abcd",
         "String value 'abcdef' for comp 'LABEL' too long, truncating"},
        {comp("COUNTS", "Int Array", "Valid", "(numRows 1) (numCols 10) (values ( 1 2 3 4 5 6 7 8 9 10))"), "COUNTS",
         "1 1,2,3,4,5,6,7,8,9,10,", ""},
        // Three rows of five read into two of four: the overlap is taken.
        {comp("GRID", "Real Array", "Valid",
              "(numRows 3) (numCols 5) (values ( 1 2 3 4 5) ( 6 7 8 9 10) ( 11 12 13 14 15))"),
         "GRID", "1 1,2,3,4,6,7,8,9,", "Component 'GRID':  Mismatch of array ROWS or COLS"},
        {comp("GRID", "Real Array", "Valid", "(numRows 1) (numCols 2) (values ( 1 2))"), "GRID", "1 1,2,0,0,0,0,0,0,",
         "Component 'GRID':  Mismatch of array ROWS or COLS"},
        {comp("LEVEL", "Integer", "Valid", "(value 7)"), "LEVEL", "", "Unknown parameter: typeStr Integer"},
        {"(idComp (nom \"LEVEL\"))\n", "LEVEL", "", "Mismatch error:  Expected name, got nom"},
        {"(component 1)\n", "LEVEL", "", "Mismatch error:  Expected idComp, got component"},
        {comp("LEVEL", "Int16", "Valid", "(amount 7)"), "LEVEL", "", "Mismatch error:  Expected 'value', got amount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        CautionLineRecorder recorder;
        errorState.errorReporter = &recorder;
        RootContext* program = readDeviceList(kindsProgram(c.state));
        errorState.errorReporter = nullptr;
        ASSERT_NE(program, nullptr);
        keep(program);
        if (*c.caution) {
            // Alone, or a line of the load cautions.
            ASSERT_FALSE(recorder.cautions.empty());
            EXPECT_NE(recorder.cautions[0].find(c.caution), std::string::npos) << recorder.cautions[0];
        } else {
            EXPECT_TRUE(recorder.cautions.empty()) << recorder.cautions[0];
        }
        auto* object = dynamic_cast<StateVec*>(program->deviceAt(0));
        if (*c.copy) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(shown(object, c.component), c.copy);
        } else {
            // The object that failed left its driver.
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(Driver::numDrivers(), 0);
        }
        dropPrograms();
    }
}

// The load cautions of one object come as one, naming the driver file read; a note first
// names the file the program was saved with when that is another.
TEST_F(PanelDriverState, LoadCautionsComeTogetherNamingTheFileTheProgramWasMadeWith) {
    const std::string used = device_->idFileName();
    const std::string lines = "|Component 'GONE':  Does not exist in ID file"
                              "|Component 'MODE':  Type mismatch between saved state and ID file";
    const std::string state = comp("GONE", "Int16", "Valid", "(value 1)") + comp("MODE", "Real", "Valid", "(value 1)");
    const struct {
        std::string savedWith;
        std::string caution;
    } cases[] = {
        {used, "Errors encountered while parsing ID file '" + used + "'" + lines},
        {"old.id", "Errors encountered while parsing ID file '" + used + "'|(Program was created using ID file 'old.id')|" + lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedWith);
        CautionLineRecorder recorder;
        errorState.errorReporter = &recorder;
        RootContext* program = readDeviceList(kindsProgram(state, c.savedWith));
        errorState.errorReporter = nullptr;
        ASSERT_NE(program, nullptr);
        keep(program);
        EXPECT_EQ(recorder.cautions, std::vector<std::string>{c.caution});
    }
}

// Arrays are saved row by row, a line ending after every 8th integer of the whole array.
TEST_F(PanelDriverState, ArraysSavedRowByRow) {
    RootContext* program = withArrays();
    ASSERT_NE(program, nullptr);
    const std::string saved = savedDeviceList(program);
    const auto block = [&](const char* key) {
        const std::size_t at = saved.find(key);
        return at == std::string::npos ? "" : saved.substr(at, saved.find("(idComp", at) - at);
    };
    EXPECT_NE(block("(name \"COUNTS\")").find("( 1 2 3 4 5 6 7 8\n 9 10)\n"), std::string::npos)
        << saved;
    EXPECT_NE(block("(name \"GRID\")").find("( 0.5 1 1.5 2\n)\n"), std::string::npos) << saved;
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(shown(driverObject<StateVec>(again.get()), "GRID"), "1 0.5,1,1.5,2,2.5,3,3.5,4,");
}

// Rows copied out of the copy: one row, or two, the second at its place after the first;
// a row, size or destination the array does not fit copies nothing and is refused.
TEST_F(PanelDriverState, RowsOfAnArrayCopiedOut) {
    RootContext* program = withArrays();
    ASSERT_NE(program, nullptr);
    auto* object = driverObject<StateVec>(program);
    const struct {
        const char* component;
        int row1, row2, size, columns;
        std::size_t room;
        const char* copied;  // empty when refused
    } cases[] = {
        {"GRID", 1, 0, 4, 4, 4, "0.5,1,1.5,2,"},
        {"GRID", 2, 0, 3, 4, 4, "2.5,3,3.5,-1,"},
        {"GRID", 1, 2, 2, 4, 4, "0.5,1,2.5,3,"},
        {"COUNTS", 1, 0, 10, 10, 10, "1,2,3,4,5,6,7,8,9,10,"},
        {"GRID", 0, 0, 4, 4, 4, ""},
        {"GRID", 3, 0, 4, 4, 4, ""},
        {"GRID", 1, 3, 2, 4, 8, ""},
        {"GRID", 1, 0, 5, 4, 5, ""},
        {"GRID", 1, 0, 4, 5, 4, ""},
        {"GRID", 1, 2, 3, 4, 5, ""},
        {"COUNTS", 1, 0, 11, 11, 11, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + std::to_string(c.row1) + " " + std::to_string(c.row2) + " " +
                     std::to_string(c.size));
        const int ord = ordOf(object, c.component);
        const bool isInt = object->driver()->image().componentType(ord) == cid::kIntArray;
        std::vector<std::int16_t> ints(isInt ? c.room : 0, -1);
        std::vector<double> reals(isInt ? 0 : c.room, -1);
        const Raised r = raised([&] { object->arrayValueAtOrd(ord, ints, reals, isInt, c.row1, c.row2, c.size, c.columns); });
        errClear();
        std::string copied;
        char number[40];
        for (double v : isInt ? std::vector<double>(ints.begin(), ints.end()) : reals) {
            std::snprintf(number, sizeof number, "%g,", v);
            copied += number;
        }
        if (*c.copied) {
            EXPECT_EQ(r.code, 0) << r.message;
            EXPECT_EQ(copied, c.copied);
        } else {
            EXPECT_EQ(r.code, 999);
            EXPECT_EQ(copied.find_first_not_of("-1,"), std::string::npos) << copied;
        }
    }
}

// A Text component that takes more than 32000 characters, in a driver file made by hand:
// a text read back from the driver, also into a Panel Driver's copy, is cut at 32000.
TEST_F(PanelDriverState, ALongTextReadsBackCutAt32000Characters) {
    const std::string source = folder_.write("long.id", "REVISION 2.0;\nCOMPONENT NOTE; TYPE STRING 32000; END COMPONENT;\n");
    const std::string compiled = folder_.file("long.cid");
    compileDriver(source, compiled);
    std::ifstream in(compiled, std::ios::binary);
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    widenText(file, CidImage::read(file, "dvm").findComponent("NOTE"), 40000);
    device_->idFileName(folder_.write("long.cid", std::string(file.begin(), file.end())).c_str());
    RootContext* program = readDeviceList(kindsProgram(""));
    ASSERT_NE(program, nullptr);
    keep(program);
    auto* object = driverObject<StateVec>(program);
    const int ord = ordOf(object, "NOTE");
    for (std::size_t length : {std::size_t{31999}, std::size_t{32000}, std::size_t{32001}, std::size_t{40000}}) {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        text.back() = 'y';
        const std::string back = text.substr(0, 32000);
        // Lengths first: a text this long is no message to read.
        const auto readBack = [&](const char* got) {
            EXPECT_EQ(std::strlen(got), back.size());
            EXPECT_TRUE(back == got);
        };
        object->driver()->setText(ord, text);
        readBack(object->IdNPort::strValueAtOrd(ord));
        object->setOrdStrValue(ord, text.c_str());
        readBack(object->strValueAtOrd(ord));
    }
}

// The SYNC component reads the instrument's settings into the driver and the copy; the
// Sync pin is offered only for a driver that has one.
TEST_F(PanelDriverState, SyncReadsTheSettingsIntoTheCopy) {
    RootContext* program = readDeviceList(kindsProgram(""));
    ASSERT_NE(program, nullptr);
    keep(program);
    auto* object = driverObject<StateVec>(program);
    Owned<StrArray> pins(object->controlInputNames());
    EXPECT_STREQ(pins->strAt(pins->size() - 1), "Sync");
    const Raised r = raised([&] { object->sync(); });
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(shown(object, "LEVEL"), "1 7");
    EXPECT_EQ(shown(object, "SYNCING"), "1 0");
}

TEST_F(PanelDriverFile, NoSyncComponentNoSync) {
    RootContext* program = load("paneldriver.qel");
    ASSERT_NE(program, nullptr);
    auto* object = driverObject<StateVec>(program);
    Owned<StrArray> pins(object->controlInputNames());
    for (int i = 0; i < pins->size(); ++i) EXPECT_STRNE(pins->strAt(i), "Sync");
    const Raised r = raised([&] { object->sync(); });
    errClear();
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("sync comp does not exist!"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
