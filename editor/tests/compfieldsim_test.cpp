// Driver panel fields clicked against the simulator's voltmeter: the value chosen in a
// dialog reaches the instrument, and a display reads it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "editor/compfield.h"
#include "editor/idcoloralarm.h"
#include "editor/idpanel.h"
#include "editor/listdlg.h"
#include "editor/tests/panelviewfixture.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/testsupport/raised.h"
#include "runtime/collection.h"
#include "toolkit/dlgbox.h"
#include "toolkit/inputevent.h"
#include "toolkit/stringview.h"

namespace qel {

const char* driversDir();

namespace {

// Reads the file in binary, so the text keeps its line ends as stored. A file that can't be opened
// gives an empty string, not an error.
std::string exampleDriver(const char* file) {
    std::ifstream in(std::string(driversDir()) + "/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The simulator runs the script; the instrument "counter" on select code 9 is its serial
// instrument of that name, its driver the source given.
class SimPanelTest : public PanelViewTest {
protected:
    // driver_ is declared before sim_ and so is filled first; both are in place before SetUp runs.
    SimPanelTest(const std::string& script, const char* instrument, std::string driver)
        : driver_(std::move(driver)), sim_(script, {instrument}) {}
    const char* driverText() const override { return driver_.c_str(); }
    // The base goes first, since device_ comes from it. If the simulator isn't ready the ASSERT
    // fails here, and the framework then skips the test body.
    void SetUp() override {
        PanelViewTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        device_->isLive(true);
        device_->timeout(2.0);
    }
    // The field of a component on the main panel.
    static CompField* fieldOf(IdStateVw* v, const char* component) {
        // Subviews of other kinds, such as the alarm lamp, fail the cast and are passed over. The
        // first field with the name wins; without one the result is null, which clickOn would
        // dereference.
        Collection* views = v->mainPanel()->subViews();
        for (int i = 0; i < views->size(); ++i)
            if (auto* f = dynamic_cast<CompField*>(static_cast<View*>(views->at(i))); f && f->compName() == component)
                return f;
        return nullptr;
    }
    void clickOn(CompField* f) {
        // Three units in from the corner lands inside the field; press and release at the same
        // point make a click, not a drag.
        const PackedPoint p = f->outsideOrigin() + PackedPoint(3, 3);
        pressDragRelease(p, {p});
    }

    std::string driver_;
    InstrumentSim sim_;
};

class CompFieldSimTest : public SimPanelTest {
protected:
    CompFieldSimTest()
        : SimPanelTest("(instrument \"dvm\" (idn \"Simulated,DVM-1,0001,1.0\") (serial)\n"
                       "  (setting \"VOLT:RANG\" \"10\" (allowed \"0.1\" \"1\" \"10\" \"100\"))\n"
                       "  (setting \"TRIG:SOUR\" \"IMM\" (allowed \"IMM\" \"BUS\" \"EXT\"))\n"
                       "  (command \"INIT\") (command \"*RST\") (command \"*CLS\")\n"
                       "  (query \"MEAS:VOLT?\" \"+1.23450000E+00\"))\n",
                       "dvm", exampleDriver("dmm.id")) {}
};

class SupplyPanelTest : public SimPanelTest {
protected:
    SupplyPanelTest()
        : SimPanelTest("(instrument \"psu\" (idn \"Simulated,PSU-3,0003,0.9\") (serial)\n"
                       "  (setting \"VOLT\" \"0\") (setting \"OUTP\" \"OFF\" (allowed \"ON\" \"OFF\"))\n"
                       "  (query \"MEAS:CURR?\" \"0.001\"))\n",
                       "psu", exampleDriver("source.id")) {}
};

// A button whose click action counts, and a display of a query nobody answers.
class HeldPanelTest : public SimPanelTest {
protected:
    // The script has no query, so LOST? gets no reply and ENTER LOST runs into the timeout. HITS
    // changes its component without output to the instrument. The two fields thus give one change
    // that succeeds and one that fails.
    HeldPanelTest()
        : SimPanelTest("(instrument \"dvm\" (idn \"Simulated,DVM-1,0001,1.0\") (serial))\n", "dvm",
                       "REVISION 2.0;\nEOL 10;\n"
                       "COMPONENT HITS NOTSAVED; TYPE INTEGER; INITIAL 0; END COMPONENT;\n"
                       "COMPONENT LOST NOTSAVED; TYPE REAL; INITIAL 0 INVALID;\n"
                       "  GET ACTIONS; OUTPUT STRING \"LOST?\"; ENTER LOST; END ACTIONS;\n"
                       "END COMPONENT;\n"
                       "PANEL MAIN;\n"
                       "  SIZE 200 100;\n"
                       "  BUTTON HITS; POSITION 10 10; SIZE 60 20; HIT ACTIONS; HITS = HITS + 1; END ACTIONS; END BUTTON;\n"
                       "  DISPLAY LOST; POSITION 10 50; SIZE 60 20; END DISPLAY;\n"
                       "END PANEL;\n") {}
};

TEST_F(CompFieldSimTest, ARangeChosenFromTheListIsSentAndADisplayReadsTheInstrument) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    CompField* range = fieldOf(v, "VRANGE");
    CompField* reading = fieldOf(v, "READING");
    ASSERT_NE(range, nullptr);
    ASSERT_NE(reading, nullptr);
    // Drops what the instrument received before the click, so that the later call returns the
    // traffic of the clicks.
    sim_.received();
    std::vector<std::string> lines;
    // The step must be queued before the click: clickOn comes back after the dialog has closed,
    // and it is this step's Return that closes it.
    pump.steps.push_back([&] {
        auto* list = static_cast<ListDlg*>(range->dialog());
        for (int i = 0; i < 4; ++i) lines.emplace_back(list->strAt(i));
        list->str("1 V");
        type("\r");
    });
    clickOn(range);
    EXPECT_EQ(lines, (std::vector<std::string>{"100 mV", "1 V", "10 V", "100 V"}));
    EXPECT_STREQ(range->formattedStrAt(0), "1 V");
    clickOn(reading);
    EXPECT_STREQ(reading->formattedStrAt(0), "+1.23450E+00");
    const std::string received = sim_.received();
    // The log puts a message in quotes with its newline written as an escape, then a real line
    // end. The entry shown as 1 V goes out as the bare number 1.
    EXPECT_NE(received.find("\"VOLT:RANG 1\\n\"\n"), std::string::npos) << received;
    EXPECT_NE(received.find("\"MEAS:VOLT?\\n\"\n"), std::string::npos) << received;
}

TEST_F(CompFieldSimTest, TheMeasureButtonReadsTheInstrument) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    CompField* measure = fieldOf(v, "MEASURE");
    CompField* reading = fieldOf(v, "READING");
    ASSERT_NE(measure, nullptr);
    ASSERT_NE(reading, nullptr);
    sim_.received();
    clickOn(measure);
    const std::string received = sim_.received();
    // One string spans both messages, so INIT must come directly before the query. The display
    // isn't clicked here; its new text comes from the button's actions.
    EXPECT_NE(received.find("\"INIT\\n\"\n\"MEAS:VOLT?\\n\"\n"), std::string::npos) << received;
    EXPECT_STREQ(reading->formattedStrAt(0), "+1.23450E+00");
}

// The instrument is held while a change runs, and let go after it, also when it fails.
TEST_F(HeldPanelTest, TheInstrumentIsHeldForAChangeAndLetGoAfterEvenAFailedOne) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    ActionInterpreter& in = v->object()->driver()->interpreter();
    std::vector<bool> held;
    // The hook is wrapped, not replaced: forward must still run so that a posting has its usual
    // effect. The old hook goes back in before the test ends, because the wrapper refers to locals
    // that die with it.
    const auto forward = in.posted;
    in.posted = [&](int c) {
        held.push_back(device_->captured());
        forward(c);
    };
    clickOn(fieldOf(v, "HITS"));
    EXPECT_EQ(held, std::vector<bool>{true});
    EXPECT_FALSE(device_->captured());
    // A short wait will do, as LOST? has no answer to wait for. raised catches the failure, so the
    // test can go on and look at the device.
    device_->timeout(0.2);
    const Raised r = raised([&] { clickOn(fieldOf(v, "LOST")); });
    errClear();
    in.posted = forward;
    EXPECT_FALSE(device_->captured()) << r.message;
}

TEST_F(SupplyPanelTest, AVoltageTypedPastTheLimitIsSentAsTheLimit) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    CompField* volts = fieldOf(v, "VOLTS");
    ASSERT_NE(volts, nullptr);
    sim_.received();
    std::string range;
    // Two steps in turn: the first notes the range text and deletes from the start of the entry,
    // then puts the typing at the front of the queue so that it comes next. The 31 typed is one
    // over the limit.
    pump.steps.push_back([&] {
        DlgBox* box = volts->dialog();
        range = static_cast<StringView*>(box->fieldAt(0))->str();
        press(vkHome);
        for (int i = 0; i < 6; ++i) press(vkDelete);
        pump.steps.push_front([&] {
            for (const char* c : {"3", "1", "\r"}) type(c);
        });
    });
    clickOn(volts);
    // The widget's own step: clamped, not snapped.
    EXPECT_EQ(range, "Range is 0 to 30 step 100 m");
    // The current's query answers after the instrument took the voltage.
    CompField* amps = fieldOf(v, "CURRENT");
    ASSERT_NE(amps, nullptr);
    clickOn(amps);
    // Equality, not a search: the voltage went out once, as 30.00, and nothing but the current's
    // query followed. The component too holds 30, not the typed 31.
    EXPECT_EQ(sim_.received(), "\"VOLT 30.00\\n\"\n\"MEAS:CURR?\\n\"\n");
    EXPECT_DOUBLE_EQ(v->object()->realValueAtOrd(ordOf(v->object(), "VOLTS")), 30);
}

TEST_F(SupplyPanelTest, TheCurrentReadLightsTheAlarmInItsZone) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    StateVec* o = v->object();
    IdColorAlarm* lamp = nullptr;
    Collection* views = v->mainPanel()->subViews();
    for (int i = 0; i < views->size(); ++i)
        if (auto* a = dynamic_cast<IdColorAlarm*>(static_cast<View*>(views->at(i)))) lamp = a;
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->zone(), -1);  // the current is not read yet
    // The high limit is the LIMIT component, at the source's INITIAL.
    EXPECT_EQ(o->realValueAtOrd(ordOf(o, "LIMIT")), 0.5);
    clickOn(fieldOf(v, "CURRENT"));
    EXPECT_EQ(lamp->zone(), 0);  // 0.001 A is under the 0.01 A low limit
    // When setting, the value comes first and the ordinal second. Writing the component directly,
    // without the instrument, is enough to move the lamp from zone 0 to zone 2.
    o->realValueAtOrd(0.7, ordOf(o, "CURRENT"));
    EXPECT_EQ(lamp->zone(), 2);  // over LIMIT, 0.5 A
}

}  // namespace
}  // namespace qel

