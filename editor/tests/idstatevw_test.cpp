// The Panel Driver's view on a driver of an instrument that is not live: the panels and
// fields built from the driver's records, where they stand, what they show, sub-panels
// built when shown, the components a click picks, and the saved visible panels.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/compfield.h"
#include "editor/idpanel.h"
#include "editor/idstatevw.h"
#include "editor/idtextfld.h"
#include "editor/tests/panelviewfixture.h"
#include "editor/viewclasses.h"
#include "instio/cidformat.h"
#include "instio/driver.h"
#include "instio/iodevcreat.h"
#include "instio/rsdevice.h"
#include "kinds/statevec.h"
#include "model/ipfiler.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "model/tests/sessionreset.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tests/tablewatcher.h"

namespace qel {

namespace {

// INITIALIZE sets the initial values and counts the resets in COUNT. The main panel is 300 x 200; OUTER holds INNER,
// which holds a text.
const char* const idstatevwDriverSource = R"(REVISION 2.0;
EOL 10;
COMPONENT RANGE; TYPE DISCRETE; VALUES LOW MID HIGH; INITIAL LOW; END COMPONENT;
COMPONENT LEVEL; TYPE CONTINUOUS; INITIAL 1500; END COMPONENT;
COMPONENT GONE NOTSAVED; TYPE CONTINUOUS; INITIAL 0 INVALID; END COMPONENT;
COMPONENT LOOSE NOTSAVED; TYPE CONTINUOUS; INITIAL 2 DONTCARE; END COMPONENT;
COMPONENT BITS; TYPE INTEGER; INITIAL -1; END COMPONENT;
COMPONENT POWER; TYPE DISCRETE; VALUES OFF ON; INITIAL OFF; END COMPONENT;
COMPONENT SPECIAL; TYPE CONTINUOUS; VALUES RANGE 0 10 AUTO; INITIAL AUTO; END COMPONENT;
COMPONENT COUNT; TYPE INTEGER; INITIAL 0; END COMPONENT;
COMPONENT RESETTING NOTSAVED; TYPE INTEGER; INITIAL 0; SET ACTIONS; POKEINITIAL; COUNT = COUNT + 1; END ACTIONS; END COMPONENT;
INITIALIZE COMPONENT RESETTING;
PANEL MAIN;
  SIZE 300 200;
  DISPLAY LEVEL; TITLE "Level:"; POSITION 10 5; SIZE 40 20; FONT 9 15; END DISPLAY;
  DISPLAY LEVEL; POSITION 60 5; SIZE 40 20; FONT 15 24; STYLE "NOENGR"; END DISPLAY;
  DISPLAY GONE; POSITION 110 5; SIZE 40 30; FONT 15 25; END DISPLAY;
  DISPLAY LOOSE; POSITION 160 5; SIZE 40 20; END DISPLAY;
  DISCRETE RANGE; POSITION 10 50; SIZE 40 20; LABEL "low"; END DISCRETE;
  BUTTON COUNT; POSITION 60 50; SIZE 40 20; END BUTTON;
  CONTINUOUS BITS; POSITION 110 50; SIZE 60 20; STYLE "NONDECIMAL"; END CONTINUOUS;
  DISPLAY SPECIAL; POSITION 180 50; SIZE 60 20; END DISPLAY;
  TOGGLE POWER; POSITION 10 90; SIZE 40 20; STYLE "HIGHLIGHT"; END TOGGLE;
  PANEL OUTER;
    POSITION 150 100; SIZE 140 90;
    PANEL INNER;
      POSITION 10 10; SIZE 100 60;
      TEXT 5 5 "deep";
    END PANEL;
  END PANEL;
END PANEL;
)";

// A valid driver with a component but no PANEL, for the test in which the view refuses its object.
const char* const noPanelsSource = "REVISION 2.0;\nCOMPONENT LEVEL; TYPE INTEGER; INITIAL 0; END COMPONENT;\n";

// Hands the driver text above to PanelViewTest through driverText(). A test that needs another
// driver replaces the instrument's file before it makes its object.
class IdStateVwTest : public PanelViewTest {
protected:
    const char* driverText() const override { return idstatevwDriverSource; }
};

TEST_F(IdStateVwTest, ANewObjectResetsTheInstrumentAndItsPanelStandsInTheView) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    StateVec* o = v->object();
    // COUNT starts at 0 and in the driver text only the actions of RESETTING raise it, so 1 shows
    // that the INITIALIZE component has run.
    EXPECT_EQ(o->driver()->interpreter().number(ordOf(o, "COUNT")), 1);
    IDPanel* main = v->mainPanel();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->visible());
    EXPECT_EQ(main->outsideOrigin(), PackedPoint(100, 50));
    EXPECT_EQ(main->outsideExtent(), PackedPoint(300, 200));
    // A 40 x 20 widget at x 10, y 5 (its bottom edge above the panel's) of a panel at
    // (100, 50), 200 high; its label of 6 characters in cells 9 wide ends 4 pixels before it.
    CompField* level = fieldAt(v, {115, 230});
    ASSERT_NE(level, nullptr);
    // The driver measures y up from the panel's bottom edge, the view down from the top: 50 + 200
    // - 5 - 20 = 225. For x the panel's left edge is added: 100 + 10 = 110.
    EXPECT_EQ(level->outsideOrigin(), PackedPoint(110, 225));
    EXPECT_EQ(level->outsideExtent(), PackedPoint(40, 20));
    IdTextFld* label = nullptr;
    // A label carries ordinal 0, so it cannot be looked up by ordinal and is searched for by its
    // text. The cast gives null for subviews of other types, and the loop stops at the first
    // match.
    for (int i = 0; i < main->subViews()->size() && !label; ++i) {
        auto* t = dynamic_cast<IdTextFld*>(static_cast<View*>(main->subViews()->at(i)));
        if (t && std::string(t->str()) == "Level:") label = t;
    }
    ASSERT_NE(label, nullptr);
    // Six cells of 9 make 54 pixels. The label ends at 110 - 4 = 106 and so starts at 52. Its 15
    // rows in the field's 20 leave 5 over, 3 above and 2 below, hence 225 + 3 = 228.
    EXPECT_EQ(label->outsideOrigin(), PackedPoint(52, 228));
    EXPECT_EQ(label->outsideExtent(), PackedPoint(54, 15));
    EXPECT_EQ(label->widgetOrd(), 0);
    EXPECT_EQ(label->foregroundColorIndex(), currentDispDriver->allocColorByName("Instrument Panel Black"));
    EXPECT_EQ(label->font(), level->font());
    // Cells below 15 x 25 take the small font.
    EXPECT_EQ(level->font(), fontNamed("Instrument Driver 9x15 Text"));
    // This field asks for 15 x 24, wide enough but one row short, so it still takes the small
    // font. The next one asks for exactly 15 x 25 and gets the large one.
    EXPECT_EQ(fieldAt(v, {165, 230})->font(), fontNamed("Instrument Driver 9x15 Text"));
    EXPECT_EQ(fieldAt(v, {215, 220})->font(), fontNamed("Instrument Driver 15x25 Text"));
}

TEST_F(IdStateVwTest, FieldsShowTheirComponentsAsTheCopyHoldsThem) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    StateVec* o = v->object();
    // Each point lies 5 pixels right of and below its field's top-left corner. GONE's field is 30
    // high instead of 20, so its corner is at 50 + 200 - 5 - 30 = 215 and its point at 220, where
    // its neighbours in the row use 230.
    struct Row {
        PackedPoint at;
        const char* text;
        const char* validText;  // with the validity ignored
    };
    const Row rows[] = {
        {{115, 230}, "1.5 k", "1.5 k"},  // engineering prefix
        {{165, 230}, "1500", "1500"},     // NOENGR
        {{215, 220}, "?", "0"},           // invalid
        {{265, 230}, "*", "2"},           // don't care
        {{115, 185}, "low", "low"},       // its label
        {{165, 185}, "COUNT", "COUNT"},   // a button without label: its component
        {{215, 185}, "FFFF", "FFFF"},     // -1 in base 16
        {{285, 185}, "Auto", "Auto"},
    };
    for (const Row& row : rows) {
        CompField* f = fieldAt(v, row.at);
        ASSERT_NE(f, nullptr) << row.text;
        EXPECT_STREQ(f->formattedStrAt(0), row.text);
        EXPECT_STREQ(f->formattedStrAt(0, true), row.validText);
    }
    // Past the labels, the values' own names.
    o->shortValueAtOrd(2, ordOf(o, "RANGE"));
    // RANGE has a single label, which serves value 0. Value 2 has none, so the third name of
    // VALUES LOW MID HIGH appears.
    EXPECT_STREQ(fieldAt(v, {115, 185})->formattedStrAt(0), "HIGH");
    o->realValueAtOrd(9.9e37, ordOf(o, "SPECIAL"));
    // The number lies outside the component's range of 0 to 10, and the field shows a word for it
    // instead of digits, as it does for AUTO.
    EXPECT_STREQ(fieldAt(v, {285, 185})->formattedStrAt(0), "Infinite");
    // The field at this point is a DISPLAY, and only buttons and discretes have labels to ask for.
    const Raised r = raised([&] { fieldAt(v, {115, 230})->label(); });
    errClear();
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Illegal request for label of non-Button/Discrete"), std::string::npos) << r.message;
}

TEST_F(IdStateVwTest, AHighlightToggleExchangesItsColoursOnceWhileOn) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    StateVec* o = v->object();
    CompField* toggle = fieldAt(v, {115, 145});
    ASSERT_NE(toggle, nullptr);
    // Taken before the toggle goes on, because the exchange changes the field's own two colours
    // and the originals could not be read from it afterwards.
    const ColorIndex fg = toggle->foregroundColorIndex(), bg = toggle->backgroundColorIndex();
    EXPECT_FALSE(toggle->flipped());
    o->shortValueAtOrd(1, ordOf(o, "POWER"));
    // Drawing twice matters: a field that exchanged its colours on each draw would be back at the
    // originals after the second. The flipped() state is what tells a later draw that the exchange
    // is already done.
    for (int redraw = 0; redraw < 2; ++redraw) {
        toggle->displayIdWidget();
        EXPECT_TRUE(toggle->flipped());
        EXPECT_EQ(toggle->foregroundColorIndex(), bg);
        EXPECT_EQ(toggle->backgroundColorIndex(), fg);
    }
    // Going off must undo the exchange once, giving back the colours saved at the start.
    o->shortValueAtOrd(0, ordOf(o, "POWER"));
    toggle->displayIdWidget();
    EXPECT_EQ(toggle->foregroundColorIndex(), fg);
    EXPECT_EQ(toggle->backgroundColorIndex(), bg);
}

TEST_F(IdStateVwTest, AClickOnAToggleFlipsItsComponentInTheObjectsState) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    StateVec* o = v->object();
    const int power = ordOf(o, "POWER");
    CompField* toggle = fieldAt(v, {115, 145});
    ASSERT_NE(toggle, nullptr);
    // POWER starts at OFF, value 0, so the first click gives 1 and the second returns it to 0.
    for (const int expected : {1, 0}) {
        pressDragRelease({115, 145}, {{115, 145}});
        EXPECT_EQ(o->shortValueAtOrd(power), expected);
        // The click has to reach the driver's interpreter too; the object and the interpreter must
        // agree on the value after each click.
        EXPECT_EQ(o->driver()->interpreter().number(power), expected);
        // A HIGHLIGHT toggle shows the value 1 inverted.
        EXPECT_EQ(toggle->flipped(), expected == 1);
    }
    // Released off the field: nothing changes.
    pressDragRelease({115, 145}, {{20, 20}});
    // The second click left 0, so a flip by this release would show as 1. The release point (20,
    // 20) is outside the panel, which starts at (100, 50).
    EXPECT_EQ(o->shortValueAtOrd(power), 0);
}

TEST_F(IdStateVwTest, ShowingAPanelBelowAnUnbuiltOneBuildsBothLevelsAndIsSaved) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    const CidImage& image = v->object()->driver()->image();
    // Ordinals come from the driver's image, which knows both panels before either has its
    // contents built in the view.
    const int outer = image.findPanel("OUTER"), inner = image.findPanel("INNER");
    auto* outerView = dynamic_cast<IDPanel*>(v->objectAtOrd(outer));
    ASSERT_NE(outerView, nullptr);
    // Opening the view makes a view for OUTER but not for what OUTER holds. INNER therefore has no
    // view yet, and objectAtOrd() answers null for it.
    EXPECT_FALSE(outerView->visible());
    EXPECT_FALSE(outerView->subViewsBuiltYet());
    EXPECT_EQ(v->objectAtOrd(inner), nullptr);
    // INNER's view is a subview of OUTER, so OUTER's contents must be built first. Building does
    // not show: OUTER stays invisible while INNER becomes visible.
    v->showPanelOrd(inner);
    auto* innerView = dynamic_cast<IDPanel*>(v->objectAtOrd(inner));
    ASSERT_NE(innerView, nullptr);
    EXPECT_TRUE(outerView->subViewsBuiltYet());
    EXPECT_FALSE(outerView->visible());
    EXPECT_TRUE(innerView->visible());
    EXPECT_TRUE(innerView->subViewsBuiltYet());
    ASSERT_EQ(innerView->subViews()->size(), 1);
    EXPECT_STREQ(static_cast<IdTextFld*>(innerView->subViews()->at(0))->str(), "deep");
    // A widget of a panel the driver has not shown is never found.
    EXPECT_EQ(v->mainPanel()->findWidgetAt(innerView->outsideOrigin() + PackedPoint(2, 2)), nullptr);

    const std::string saved = savedText([&](Stream* s) { v->saveToLevel(s, 1); });
    // The entry holds a count and then the names of the visible panels. OUTER is built but not
    // visible, so it is left out and the count is 2.
    EXPECT_NE(saved.find("(visiblePanels 2 \"MAIN\" \"INNER\")"), std::string::npos) << saved;
    v->hidePanelOrd(inner);
    EXPECT_FALSE(innerView->visible());

    // Read back into another object's view; a panel the driver no longer has is skipped.
    IdStateVw* other = view();
    ASSERT_NE(other, nullptr);
    // GONE is a component of this driver and not a panel, so no panel answers to that name. The
    // count of 2 includes it, and the reader must step over it without raising.
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(visiblePanels 2 \"INNER\" \"GONE\")\n")));
    const Raised r = raised([&] { other->getFrom(in.get()); });
    errClear();
    EXPECT_EQ(r.message, "");
    // The ordinal found for the first view serves here as well, since both objects use the same
    // driver. In this view INNER was still unbuilt, so reading the entry has to build it through
    // OUTER just as showPanelOrd() did.
    auto* shown = dynamic_cast<IDPanel*>(other->objectAtOrd(inner));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->visible());
}

TEST_F(IdStateVwTest, AClickPicksTheComponentOfAFieldThatCanBeOne) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    // A null name marks a row that must raise; its code and part of its message are then checked.
    // For the other rows the code is 0, meaning nothing was raised.
    struct Row {
        PackedPoint at;
        bool input;
        const char* name;  // nil: raises
        int code;
        const char* line;
    };
    // LEVEL's display appears twice at the same point: it can be picked for output but not for
    // input, so the input flag alone decides. The last point is inside the panel, 5 right of and
    // 10 below its corner, where no widget stands.
    const Row rows[] = {
        {{115, 185}, true, "RANGE", 0, ""},
        {{115, 230}, false, "LEVEL", 0, ""},
        // A display of a component without SET actions is no input.
        {{115, 230}, true, nullptr, 315, "Component LEVEL cannot be added for input"},
        // On the panel, on no widget.
        {{105, 60}, false, nullptr, 312, "No valid component was selected"},
    };
    for (const Row& row : rows) {
        std::string name;
        // The name is assigned inside the call, so it stays empty when findComponentAt() raises,
        // and the row's branch below reads the message instead.
        const Raised r = raised([&] { name = v->findComponentAt(row.at, row.input); });
        errClear();
        EXPECT_EQ(r.code, row.code) << r.message;
        if (row.name) EXPECT_EQ(name, row.name);
        else EXPECT_NE(r.message.find(row.line), std::string::npos) << r.message;
    }
}

TEST_F(IdStateVwTest, ADriverWithoutPanelsIsRefusedAndTheObjectLeavesIt) {
    // The file is replaced before object() is called, so that the new object gets the driver
    // without panels and not the fixture's usual one.
    device_->idFileName(folder_.write("bare.id", noPanelsSource).c_str());
    StateVec* o = object();
    ASSERT_NE(o, nullptr);
    const Raised r = viewOf(o);
    EXPECT_EQ(r.code, 405);
    EXPECT_NE(r.message.find("ID PANELs was not found"), std::string::npos) << r.message;
    // The refusal also detaches the object from the driver; the object itself still exists and can
    // be asked.
    EXPECT_EQ(o->driver(), nullptr);
}

TEST_F(IdStateVwTest, ADriverMessageIsANoticeNamingTheObject) {
    IdStateVw* v = view();
    ASSERT_NE(v, nullptr);
    v->object()->notifyMessage("Check the probe");
    // The list must hold something before back() is called on it, which is undefined for an empty
    // vector.
    ASSERT_FALSE(recording->cautions.empty());
    EXPECT_EQ(recording->cautions.back(), "Driver Message from '" + std::string(v->object()->name()) + "':");
}

// messageLines() is static and needs no view or instrument, so this is a plain test without the
// fixture.
TEST(IdStateVwMessage, LinesEndAtTheFirstBlank33OrMoreCharactersOn) {
    const std::string nine = "abcdefghi";
    const std::string forty(40, 'x');
    struct Row {
        std::string text;
        std::vector<std::string> lines;
    };
    // In the first row the blanks stand at offsets 9, 19, 29 and 39. Only 39 is at least 33, so
    // the line is cut there and the last word goes to the next. In the second row the blank at 40
    // is the first and is passed over, so the cut falls at 43. The blank at a cut belongs to
    // neither line, and text without blanks stays whole however long it is.
    const Row rows[] = {
        {nine + " " + nine + " " + nine + " " + nine + " " + nine,
         {nine + " " + nine + " " + nine + " " + nine, nine}},
        // The first line's first blank never ends it.
        {forty + " ab cd", {forty + " ab", "cd"}},
        {"nothing-to-cut", {"nothing-to-cut"}},
    };
    for (const Row& row : rows) EXPECT_EQ(IdStateVw::messageLines(row.text), row.lines) << row.text;
}

}  // namespace
}  // namespace qel
