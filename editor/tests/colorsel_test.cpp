/*
 * Exercises the colour palette, the dialog around it and the field that pops the dialog up.
 * Palette tests build a palette with make, drive it by clicks and keys through the fixture's
 * driver, then read back its entries, extent and number of change actions. Dialog tests call the
 * dialog's methods directly or queue steps on the pump before the call that runs the dialog,
 * because that call comes back only after the steps have ended it. PaletteOwner receives the
 * actions and is freed after the widget that sends to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/colordlg.h"
#include "editor/colorfield.h"
#include "editor/colorsel.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/colortable.h"
#include "toolkit/dlgbox.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/window.h"

namespace qel {

// Counts the palette's change actions and keeps what a colour field tells.
class PaletteOwner : public Object {
    QEL_CLASS(PaletteOwner, Object)
public:
    void changed() { ++changes; }
    void colorChosen(ColorIndex c) { chosen.push_back(c); }
    int changes = 0;
    std::vector<ColorIndex> chosen;
};

// The palette's block and the colour field find these methods by selector text, so the strings
// must match those given where the actions are set.
QEL_DEFINE_CLASS(PaletteOwner, nullptr, QEL_METHOD("changed", &PaletteOwner::changed),
                 QEL_METHOD("colorChosen:", &PaletteOwner::colorChosen));

namespace {

using P = PackedPoint;

class ColorSelTest : public WidgetTest {
protected:
    // Focus is dropped first so that the driver does not keep pointing at a freed palette. The
    // palette goes before the watcher its change action refers to.
    void TearDown() override {
        driver->setFocus(nullptr);
        if (palette) palette->free();
        if (watcher) watcher->free();
        WidgetTest::TearDown();
    }
    // A palette of n colours (entry i holds colour 1000 + i) at 10,10, with a default
    // row when def is set.
    ColorSel* make(int n, bool def = false) {
        palette = ColorSel::new_();
        // The default takes entry 0 and pushes the cells up by one, so 100 colours then end at
        // entry 100.
        if (def) palette->defaultColorIndex(999);
        for (int i = 0; i < n; ++i) palette->addColor(1000 + i);
        palette->calc();
        palette->setDefaultExtent();
        palette->outsideOrigin({10, 10});
        palette->attachTo(driver);
        watcher = PaletteOwner::new_();
        palette->changeAction(Block::new_()->receiverSelector(watcher, "changed"));
        return palette;
    }
    void key(int vk) {
        press(vk);
        dispatchNext();
    }
    ColorSel* palette = nullptr;
    PaletteOwner* watcher = nullptr;
};

// Cells repeat every 22 pixels and a 2-pixel edge closes the grid: 10 columns are 10 * 22 + 2 =
// 222 wide. 105 colours make 105 / 10 = 10 columns, and the 5 left over need an eleventh row, 244
// high. A default row adds 22 to the height but is not counted by rows().
TEST_F(ColorSelTest, TenRowsOfCellsAndAnEleventhForTheRest) {
    struct Case {
        int colours;
        bool def;
        int rows, columns;
        P extent;
    } cases[] = {
        {100, false, 10, 10, {222, 222}},
        {105, false, 11, 10, {222, 244}},
        {100, true, 10, 10, {222, 244}},
        {150, false, 10, 15, {332, 222}},
        {3, false, 11, 1, {24, 244}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        make(c.colours, c.def);
        EXPECT_EQ(palette->rows(), c.rows);
        EXPECT_EQ(palette->columns(), c.columns);
        EXPECT_EQ(palette->outsideExtent(), c.extent);
        // The pointers take what free() returns, which has to be null or TearDown would free the
        // last pair a second time.
        palette = static_cast<ColorSel*>(palette->free());
        watcher = static_cast<PaletteOwner*>(watcher->free());
    }
}

// Cells are 20 pixels with 2-pixel gaps: a point in a gap belongs to the cell on its
// left and to the row above.
TEST_F(ColorSelTest, APointFindsTheCellItIsInOrBeside) {
    make(105);
    struct Case {
        P point;
        int entry;
    } cases[] = {
        {{12, 12}, 0},    {{31, 31}, 0},   {{33, 12}, 0},  {{34, 12}, 1},   {{230, 12}, 9},
        {{12, 34}, 10},   {{12, 33}, 0},   {{11, 11}, 0},  {{5, 5}, 0},     {{34, 232}, 101},
        {{100, 232}, 104},
    };
    // Offsets count from 12, the palette's origin plus its edge: {34, 232} is column 22 / 22 = 1
    // of row 220 / 22 = 10, so entry 101. Points before the first cell, such as {5, 5}, go to
    // entry 0.
    for (const Case& c : cases) EXPECT_EQ(palette->closestColorTo(c.point), c.entry) << RecordingDriver::text(c.point);
    EXPECT_EQ(raisedCode([&] { palette->closestColorTo({130, 232}); }), 999);
}

TEST_F(ColorSelTest, AClickPastTheLastColourIsIgnored) {
    make(105);
    palette->selectEntry(7);
    // Column 8 of row 10 would be entry 108, but the last is 104. closestColorTo raises for such a
    // point, while a click there must leave the selection and the watcher alone.
    click({200, 240});
    dispatchNext(), dispatchNext();
    EXPECT_EQ(palette->selectedEntry(), 7);
    EXPECT_EQ(watcher->changes, 0);
    click({56, 34});
    dispatchNext(), dispatchNext();
    EXPECT_EQ(palette->selectedEntry(), 12);
    EXPECT_EQ(palette->selectedColor(), 1012);
    EXPECT_EQ(watcher->changes, 1);
    EXPECT_EQ(driver->getFocus(), palette);
}

TEST_F(ColorSelTest, WithADefaultRowTheTopRowIsTheDefault) {
    make(100, true);
    EXPECT_EQ(palette->closestColorTo({200, 14}), 0);
    EXPECT_EQ(palette->closestColorTo({12, 36}), 1);
    EXPECT_EQ(palette->closestColorTo({34, 58}), 12);
}

// The action runs once for a key even when an edge keeps the entry where it is; selectEntry itself
// tells nothing. Up from the first row of cells reaches the default row if there is one (4 to 0)
// and otherwise stays at 4.
TEST_F(ColorSelTest, ArrowKeysMoveWithinTheEntries) {
    struct Case {
        bool def;
        int from, vk, to;
    } cases[] = {
        {true, 4, vkUp, 0},       {true, 0, vkDown, 1},    {true, 0, vkUp, 0},     {true, 14, vkUp, 4},
        {true, 100, vkRight, 100}, {true, 0, vkLeft, 0},   {true, 1, vkLeft, 0},   {false, 4, vkUp, 4},
        {false, 95, vkDown, 95},  {false, 85, vkDown, 95}, {false, 99, vkRight, 99}, {false, 0, vkLeft, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.vk));
        make(100, c.def);
        driver->setFocus(palette);
        palette->selectEntry(c.from);
        key(c.vk);
        EXPECT_EQ(palette->selectedEntry(), c.to);
        EXPECT_EQ(watcher->changes, 1);
        driver->setFocus(nullptr);
        palette = static_cast<ColorSel*>(palette->free());
        watcher = static_cast<PaletteOwner*>(watcher->free());
    }
}

// The dialog over the driver's colour table.
class ColorDlgTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        WidgetTest::TearDown();
    }
};

TEST_F(ColorDlgTest, APropertyDefaultNamesTheColourItStandsFor) {
    ColorDlg* dlg = ColorDlg::new_();
    const ColorIndex title = color("Dialog Box Title Bar");
    dlg->initColorDefault(title, title);
    EXPECT_STREQ(dlg->titleBar()->str(), "Select Color for Dialog Box Title Bar");
    EXPECT_EQ(dlg->palette()->selectedEntry(), 0);
    EXPECT_STREQ(dlg->nameText()->str(), "Default (Dark Blue)");
    dlg->palette()->selectedColor(color("Red"));
    dlg->newColorSelected();
    EXPECT_STREQ(dlg->nameText()->str(), "Red");
    EXPECT_EQ(dlg->preview()->backgroundColorIndex(), color("Red"));
    dlg->free();
}

TEST_F(ColorDlgTest, ADoubleClickOnACellEndsTheDialogWithItsColour) {
    ColorDlg* dlg = ColorDlg::new_();
    dlg->initColorDefault(color("Black"), -1);
    dlg->setDefaultExtent();
    dlg->outsideOrigin({10, 10});
    ColorSel* palette = dlg->palette();
    P cell;
    // The step runs inside edit(), so it may use the locals by reference. Adding 10 to the cell's
    // origin aims at the middle of its 20 pixels.
    pump.steps.push_back([&] {
        cell = palette->cellOrigin(23) + P(10, 10);
        send(InputMessage::leftButtonDown, {.point = cell});
        send(InputMessage::leftButtonUp, {.point = cell});
        send(InputMessage::leftButtonDoubleClick, {.point = cell});
        send(InputMessage::leftButtonUp, {.point = cell});
    });
    EXPECT_EQ(dlg->edit(), dlg);
    EXPECT_EQ(dlg->selectedColor(), palette->selectedColor());
    EXPECT_EQ(palette->selectedEntry(), 23);
    dlg->free();
}

TEST_F(ColorDlgTest, AColourFieldNamesPropertiesByWhatTheyShow) {
    ColorField* field = ColorField::new_();
    struct Case {
        const char* colour;
        const char* shown;
    } cases[] = {
        {"Dialog Box Title Bar", "Default (Dark Blue)"},
        {"Terminal", "Terminal"},
        {"Dark Teal", "Dark Teal"},
    };
    for (const Case& c : cases) {
        field->enumValue(color(c.colour));
        EXPECT_STREQ(field->nameText()->str(), c.shown);
        EXPECT_EQ(field->enumValue(), color(c.colour));
    }
    const int narrow = field->nameText()->outsideWidth();
    field->setDefaultStrValue("Object Title");
    EXPECT_GT(field->nameText()->outsideWidth(), narrow);
    field->removeDefaultValue();
    EXPECT_EQ(field->nameText()->outsideWidth(), narrow);
    field->free();
}

TEST_F(ColorDlgTest, AColourChosenInTheDialogReachesTheFieldsDependent) {
    ColorField* field = ColorField::new_();
    PaletteOwner* dependent = PaletteOwner::new_();
    field->dependentMessage(dependent, "colorChosen:");
    // Setting the value by program must not tell the dependent, although its message is already in
    // place: the one colour counted below is the dialog's.
    field->enumValue(color("Black"));
    field->outsideOrigin({10, 10});
    field->attachTo(driver);
    pump.steps.push_back([&] { press(vkRight); });
    pump.steps.push_back([&] { type("\r"); });
    field->popup();
    ASSERT_EQ(dependent->chosen.size(), 1u);
    EXPECT_EQ(dependent->chosen[0], field->enumValue());
    EXPECT_NE(field->enumValue(), color("Black"));
    field->free();
    dependent->free();
}

}  // namespace
}  // namespace qel
