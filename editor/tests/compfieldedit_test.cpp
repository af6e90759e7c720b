// Clicking the component fields of a driver panel: the number dialog with its range line,
// step and legal values, the discrete list, the text entry, the Shift value and the
// widget's click action, each reaching the driver's copy of the instrument's state.

#include <gtest/gtest.h>

#include <string>

#include "editor/compfield.h"
#include "editor/genfield.h"
#include "editor/listdlg.h"
#include "editor/tests/panelviewfixture.h"
#include "instio/actiondisplay.h"
#include "instio/cidformat.h"
#include "model/modelsession.h"
#include "toolkit/button.h"
#include "toolkit/buttonset.h"
#include "toolkit/dlgbox.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stringview.h"

namespace qel {
namespace {

// Fields in a row at y 10 (view rows 220 to 240), a second row at y 50 (180 to 200) and
// a third at y 90 (140 to 160), on a panel at (100, 50) 200 high.
const char* const editSource = R"(REVISION 2.0;
EOL 10;
COMPONENT EVEN; TYPE INTEGER; VALUES RANGE 0 10 2; INITIAL 4; END COMPONENT;
COMPONENT FREE; TYPE INTEGER; VALUES RANGE 0 10; INITIAL 4; END COMPONENT;
COMPONENT LEVEL; TYPE CONTINUOUS; VALUES RANGE 1 1000 LOG 3 1 INF; INITIAL 10;
  GET ACTIONS; LEVEL = 500; END ACTIONS; END COMPONENT;
COMPONENT MODE; TYPE DISCRETE; VALUES AC DC OHM FREQ; INITIAL AC;
  GET ACTIONS; MODE = (MODE) FREQ; END ACTIONS; END COMPONENT;
COMPONENT COUNT; TYPE INTEGER; INITIAL 0; END COMPONENT;
COMPONENT WORDS; TYPE STRING 20; INITIAL "ab"; END COMPONENT;
COMPONENT HITS; TYPE INTEGER; INITIAL 0; END COMPONENT;
COMPONENT BITS; TYPE INTEGER; INITIAL 255; END COMPONENT;
COMPONENT FINE; TYPE CONTINUOUS; VALUES RANGE 0 10 0.25; INITIAL 1; END COMPONENT;
COMPONENT RESETTING NOTSAVED; TYPE INTEGER; INITIAL 0; SET ACTIONS; POKEINITIAL; END ACTIONS; END COMPONENT;
INITIALIZE COMPONENT RESETTING;
PANEL MAIN;
  SIZE 300 200;
  CONTINUOUS EVEN; POSITION 10 10; SIZE 60 20; END CONTINUOUS;
  CONTINUOUS FREE; POSITION 80 10; SIZE 60 20; STEP 2; END CONTINUOUS;
  CONTINUOUS LEVEL; POSITION 150 10; SIZE 60 20; END CONTINUOUS;
  CONTINUOUS FINE; POSITION 220 10; SIZE 60 20; END CONTINUOUS;
  DISCRETE MODE; POSITION 10 50; SIZE 60 20; LABEL "ac" "dc"; END DISCRETE;
  INPUT COUNT; POSITION 80 50; SIZE 60 20; END INPUT;
  INPUT WORDS; POSITION 150 50; SIZE 100 20; END INPUT;
  BUTTON HITS; POSITION 10 90; SIZE 60 20; HIT ACTIONS; HITS = HITS + 10; END ACTIONS; END BUTTON;
  CONTINUOUS BITS; POSITION 80 90; SIZE 60 20; STYLE "NONDECIMAL"; END CONTINUOUS;
END PANEL;
)";

// The panel's y counts up from its bottom edge at 50 + 200 = 250. EVEN at 10 10, 60 by 20, thus
// covers x 110 to 170 and y 220 to 240, and its middle is (140, 230). A change of position or size
// in the source has to be carried over here.
constexpr PackedPoint evenAt{140, 230}, freeAt{210, 230}, levelAt{280, 230}, fineAt{350, 230};
constexpr PackedPoint modeAt{140, 190}, countAt{210, 190}, wordsAt{280, 190}, hitsAt{140, 150}, bitsAt{210, 150};

class CompFieldEditTest : public PanelViewTest {
protected:
    const char* driverText() const override { return editSource; }
    // A fatal failure in SetUp keeps the test body from running, so the tests can use v and o
    // without checking them.
    void SetUp() override {
        PanelViewTest::SetUp();
        v = view();
        ASSERT_NE(v, nullptr);
        o = v->object();
    }
    // Clicks the field at p; while its dialog runs, answer does what the user does in it.
    void clickWith(PackedPoint p, const std::function<void(DlgBox*)>& answer) {
        CompField* f = fieldAt(v, p);
        ASSERT_NE(f, nullptr);
        // The step is queued before the click because the click does not return until the dialog
        // has closed. For the same reason answer may refer to the caller's locals. If the field
        // has no dialog of its own to give, the one holding the focus is used.
        pump.steps.push_back([this, f, answer] {
            DlgBox* box = f->dialog() ? f->dialog() : openDialog();
            ASSERT_NE(box, nullptr);
            answer(box);
        });
        pressDragRelease(p, {p});
    }
    // The dialog that holds the focus.
    DlgBox* openDialog() const {
        // The focus usually sits on a control inside the dialog, so the search climbs through the
        // parents and stops at the nearest dialog, or returns null when there is none.
        for (View* at = driver->getFocus(); at; at = at->superView())
            if (auto* box = dynamic_cast<DlgBox*>(at)) return box;
        return nullptr;
    }
    // Replaces the entry's text; the typing waits for the deletes, so that the queue
    // never overflows.
    void typeInto(const char* text) {
        press(vkHome);
        for (int i = 0; i < 8; ++i) press(vkDelete);
        pump.steps.push_front([this, text] {
            for (const char* c = text; *c; ++c) type(std::string(1, *c).c_str());
            type("\r");
        });
    }
    void pressButton(DlgBox* box, const char* label) {
        Button* b = box->buttonNamed(label);
        ASSERT_NE(b, nullptr) << label;
        click(b->outsideOrigin() + PackedPoint(5, 5));
    }
    // Holds for boxes whose first field is a plain text, such as the number dialog. The text entry
    // has its editable field there instead, and the cast is not checked.
    static std::string rangeText(DlgBox* box) { return static_cast<StringView*>(box->fieldAt(0))->str(); }
    int ord(const char* name) const { return ordOf(o, name); }
    double number(const char* name) const { return o->valueAtOrd(ord(name)); }

    IdStateVw* v = nullptr;
    StateVec* o = nullptr;
};

TEST_F(CompFieldEditTest, TypedNumbersAreStoredAsTheirLegalValue) {
    struct Row {
        PackedPoint at;
        const char* component;
        const char* typed;
        double stored;
    };
    // Values are clamped to the range and then taken to a legal step. For EVEN 7 lies midway
    // between 6 and 8 and goes up, while 12 and -3 end at 10 and 0. LEVEL has the steps 1, 2 and 5
    // per decade, so 30 goes to 20, 40 to 50 and 80 to 100. For FINE 2.3 is nearest to 2.25.
    const Row rows[] = {
        {evenAt, "EVEN", "7", 8},      {evenAt, "EVEN", "12", 10},  {evenAt, "EVEN", "-3", 0},
        {freeAt, "FREE", "7", 7},      // the widget's own step only clamps
        {levelAt, "LEVEL", "40", 50},  {levelAt, "LEVEL", "30", 20}, {levelAt, "LEVEL", "80", 100},
        {fineAt, "FINE", "2.3", 2.25}, {fineAt, "FINE", "0.1", 0},
    };
    for (const Row& row : rows) {
        clickWith(row.at, [&](DlgBox*) { typeInto(row.typed); });
        EXPECT_DOUBLE_EQ(number(row.component), row.stored) << row.component << " " << row.typed;
        // The same number must also have reached the driver's interpreter, not just the object's
        // state.
        EXPECT_DOUBLE_EQ(o->driver()->interpreter().number(ord(row.component)), row.stored);
    }
}

TEST_F(CompFieldEditTest, TheNumberDialogStatesTheRangeAndStepAndOffersItsButtons) {
    struct Row {
        PackedPoint at;
        const char* range;
        std::vector<const char*> extra;
    };
    // FREE takes the 2 in its range line from the widget, as its component names no step; yet 7 is
    // stored for it unchanged. LEVEL has get actions and INF in its range, which bring the Query
    // and Infinite buttons.
    const Row rows[] = {
        {evenAt, "Range is 0 to 10 step 2", {}},
        {freeAt, "Range is 0 to 10 step 2", {}},
        {levelAt, "Range is 1 to 1 k by 1-2-5 sequence", {"Query", "Infinite"}},
        {fineAt, "Range is 0 to 10 step 250 m", {}},
    };
    for (const Row& row : rows) {
        std::string range;
        std::vector<std::string> buttons;
        clickWith(row.at, [&](DlgBox* box) {
            range = rangeText(box);
            // Buttons 0 and 1 are in every one of these dialogs, so the extra ones start at 2.
            for (int i = 2; i < box->buttonCount(); ++i) buttons.emplace_back(box->buttonAt(i)->label());
            type("\x1b");
        });
        EXPECT_EQ(range, row.range);
        ASSERT_EQ(buttons.size(), row.extra.size()) << row.range;
        for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i], row.extra[i]);
    }
}

TEST_F(CompFieldEditTest, SpecialValuesQueryAndCancelInTheNumberDialog) {
    const int level = ord("LEVEL");
    // "auto" is taken whatever the component offers.
    clickWith(levelAt, [&](DlgBox*) { typeInto("AUTO"); });
    EXPECT_EQ(o->realValueAtOrd(level), actionAuto);
    EXPECT_STREQ(fieldAt(v, levelAt)->formattedStrAt(0), "Auto");
    clickWith(levelAt, [&](DlgBox* box) { pressButton(box, "Infinite"); });
    EXPECT_EQ(o->realValueAtOrd(level), actionInfinite);
    // Query runs the component's get actions, which set LEVEL to 500, and that replaces the
    // infinite value stored just before.
    clickWith(levelAt, [&](DlgBox* box) { pressButton(box, "Query"); });
    EXPECT_EQ(o->realValueAtOrd(level), 500);
    EXPECT_STREQ(fieldAt(v, levelAt)->formattedStrAt(0), "500");
    // Cancelled: nothing changes and the object is not marked modified.
    clickWith(levelAt, [&](DlgBox*) { typeInto("40"); });
    EXPECT_EQ(o->realValueAtOrd(level), 50);
    // Storing 50 has marked the model as modified, so the flag is cleared here; otherwise the
    // check after Escape would prove nothing.
    modelSession().modified = false;
    clickWith(levelAt, [&](DlgBox*) { type("\x1b"); });
    EXPECT_EQ(o->realValueAtOrd(level), 50);
    EXPECT_FALSE(o->isModified());
}

TEST_F(CompFieldEditTest, TheDiscreteListOffersTheListedValuesUnderTheirLabels) {
    const int mode = ord("MODE");
    // DC is not offered: the list holds ac, OHM and FREQ.
    std::span<std::uint8_t> rec = o->driver()->image().record(mode);
    // The inner read gives the offset of the first value's entry, and the two bytes there give the
    // offset of the second, DC. Clearing the byte two past that start takes DC off the list. The
    // span lies over the driver's own record, so the dialog sees the change.
    const std::size_t second = cidU16(rec.data() + cidU16(rec.data() + cid::component::kValueNames));
    rec[second + 2] = 0;
    std::vector<std::string> lines;
    std::string chosen;
    clickWith(modeAt, [&](DlgBox* box) {
        auto* list = static_cast<ListDlg*>(box);
        // A missing line comes back as null, which a std::string cannot be built from, so it is
        // recorded as empty and fails the comparison. OHM and FREQ appear under their own names
        // because the widget has just two labels.
        for (int i = 0; i < 3; ++i) lines.emplace_back(list->strAt(i) ? list->strAt(i) : "");
        chosen = list->str() ? list->str() : "";
        list->str("OHM");
        type("\r");
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"ac", "OHM", "FREQ"}));
    EXPECT_EQ(chosen, "ac");
    // The stored number is the place in the component's full list, AC 0, DC 1, OHM 2, FREQ 3, and
    // not the line picked: OHM is the second line here.
    EXPECT_EQ(o->shortValueAtOrd(mode), 2);
    EXPECT_EQ(o->driver()->interpreter().number(mode), 2);
    // The component's query reads the instrument.
    clickWith(modeAt, [&](DlgBox* box) { pressButton(box, "Query"); });
    EXPECT_EQ(o->shortValueAtOrd(mode), 3);
    EXPECT_STREQ(fieldAt(v, modeAt)->formattedStrAt(0), "FREQ");
}

TEST_F(CompFieldEditTest, InputFieldsTakeTheTypedTextAsTheirComponentsKind) {
    // COUNT has no range, so nothing clamps the number, but 70000 does not fit in 16 bits: 70000 -
    // 65536 = 4464 is left.
    clickWith(countAt, [&](DlgBox*) { typeInto("70000"); });
    // The low 16 bits, signed; no limits apply.
    EXPECT_EQ(o->shortValueAtOrd(ord("COUNT")), 4464);
    std::string shown;
    clickWith(wordsAt, [&](DlgBox* box) {
        shown = static_cast<GenField*>(box->fieldAt(0))->str();
        typeInto("hello");
    });
    EXPECT_EQ(shown, "ab");
    EXPECT_STREQ(o->strValueAtOrd(ord("WORDS")), "hello");
    EXPECT_EQ(o->driver()->interpreter().text(ord("WORDS")), "hello");
}

TEST_F(CompFieldEditTest, ANonDecimalEntryShowsAndReadsTheChosenBase) {
    std::string shown;
    clickWith(bitsAt, [&](DlgBox* box) {
        // In the number dialog the entry is field 1, after the range line, and the base buttons
        // are field 3.
        shown = static_cast<GenField*>(box->fieldAt(1))->str();
        auto* modes = dynamic_cast<ButtonSet*>(box->fieldAt(3));
        ASSERT_NE(modes, nullptr);
        EXPECT_EQ(modes->activeButton(), 3);
        typeInto("#H1F0");
    });
    EXPECT_EQ(shown, "#Hff");
    EXPECT_EQ(o->shortValueAtOrd(ord("BITS")), 0x1F0);
    // The entry shows the base with its prefix, while the panel shows the value as four bare hex
    // digits.
    EXPECT_STREQ(fieldAt(v, bitsAt)->formattedStrAt(0), "01F0");
}

TEST_F(CompFieldEditTest, AClickActionRunsAndAShiftClickOnlyShowsTheValue) {
    // HITS starts at 0 and its hit actions add 10. The button opens no dialog, so no step is
    // queued for this click.
    pressDragRelease(hitsAt, {hitsAt});
    EXPECT_EQ(o->shortValueAtOrd(ord("HITS")), 10);
    EXPECT_EQ(o->driver()->interpreter().number(ord("HITS")), 10);

    std::string value;
    pump.steps.push_back([&] {
        DlgBox* box = openDialog();
        ASSERT_NE(box, nullptr);
        value = static_cast<StringView*>(box->fieldAt(0))->str();
        type("\r");
    });
    // The messages are sent one by one here because both must carry the Shift state. The box they
    // bring up is closed by the Return in the step above, and EVEN keeps its 4.
    send(InputMessage::leftButtonDown, {.point = evenAt, .keyState = mkShift});
    send(InputMessage::leftButtonUp, {.point = evenAt, .keyState = mkShift});
    dispatchNext();
    EXPECT_EQ(value, "4");
    EXPECT_EQ(o->shortValueAtOrd(ord("EVEN")), 4);
}

TEST_F(CompFieldEditTest, PressedThenReleasedOffTheFieldChangesNothing) {
    // The release goes back to the event loop, which hands it on.
    for (const PackedPoint at : {hitsAt, evenAt}) {
        pressDragRelease(at, {{20, 20}});
        EXPECT_TRUE(Sensor::eventReady());
        // The release left in the queue has to be taken out here, or the next round would begin
        // with it.
        dispatchNext();
    }
    EXPECT_EQ(o->shortValueAtOrd(ord("HITS")), 0);
    // EVEN opens its dialog on a full click, so the absence of one shows that the press alone did
    // not start it.
    EXPECT_EQ(fieldAt(v, evenAt)->dialog(), nullptr);
}

}  // namespace
}  // namespace qel
