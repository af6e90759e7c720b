/*
 * Runs the font dialog and font field against a fixed list of five font types, so that sizes and
 * styles don't depend on the machine; one test puts the real list back. The dialog tests give it a
 * default and a current font, play the user's choice by setting the type field and sending its
 * message, then read the fields back or look up selectedFont() in the font table. The list offered
 * outlives a dialog, so the fixture saves it before replacing it and restores it afterwards. The
 * field test runs the dialog modally, driven by steps queued in the pump.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/enumfield.h"
#include "editor/fontdlg.h"
#include "editor/fontfield.h"
#include "editor/fonttypes.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/fonttable.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/textview.h"

namespace qel {

// Keeps the fonts a font field tells.
class FontOwner : public Object {
    QEL_CLASS(FontOwner, Object)
public:
    // Reached through the name "fontChosen:" bound below; one entry is kept per message, so the
    // size of chosen counts them.
    void fontChosen(FontIndex f) { chosen.push_back(f); }
    std::vector<FontIndex> chosen;
};

QEL_DEFINE_CLASS(FontOwner, nullptr, QEL_METHOD("fontChosen:", &FontOwner::fontChosen));

namespace {

// Positions in the list SetUp offers, used as type field values; the two must keep the same order.
enum { sans, serif, fixed, boldOnly, mincho };

// Five font types: two that scale, one of three sizes, one only bold, one Kanji.
class FontDlgTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        saved = fontTypesOffered();
        FontTypeEntry fixedType{"Fixed", 1, false, {}, {{8, {}}, {10, {}}, {12, {}}}};
        // Only the second style flag is set, which the style test sees as bold without italic.
        FontTypeEntry boldType{"BoldOnly", 1, true, {false, true, false, false}, {}};
        fontTypesOffered({{"Sans", 1, true, {}, {}}, {"Serif", 1, true, {}, {}}, fixedType, boldType,
                          {"Mincho", 2, true, {}, {}}});
        table = driver->fontTable();
        sans11 = table->addStdFontNamedPointSizeBoldItalicCharSet("Sans", 11, false, false, 1);
        // An index of its own that resolves to Sans 11, so tests can tell the default itself from
        // the plain font.
        property = table->addPropertyNamedIndex("Test Text", sans11);
        dialog = FontDlg::new_();
    }
    void TearDown() override {
        // Focus goes first, as it may rest on a view inside the dialog about to be freed.
        driver->setFocus(nullptr);
        dialog->free();
        fontTypesOffered(saved);
        WidgetTest::TearDown();
    }
    // As the type field tells the dialog of a choice.
    void chooseType(int type) {
        // The value is set before the message goes out, so the dialog hears of the new type.
        dialog->typeField()->enumValue(type);
        dialog->typeField()->sendDependentMessage();
    }
    int selectedSize() const { return dialog->sizeField()->enumValue(); }
    int sampleLines() const { return dialog->sample()->lines()->size(); }

    std::vector<FontTypeEntry> saved;
    FontTable* table = nullptr;
    FontIndex sans11 = -1, property = -1;
    FontDlg* dialog = nullptr;
};

TEST_F(FontDlgTest, SizesStayBetweenScalableTypesAndTheNearestIsTakenOtherwise) {
    dialog->defaultFontFontValue(-1, sans11);
    const std::vector<int> standard = dialog->sizesOffered();
    EXPECT_EQ(selectedSize(), 11);
    chooseType(serif);
    EXPECT_EQ(dialog->sizesOffered(), standard);
    EXPECT_EQ(selectedSize(), 11);
    chooseType(fixed);
    EXPECT_EQ(dialog->sizesOffered(), (std::vector<int>{8, 10, 12}));
    // 11 is one away from both 10 and 12; the tie goes to the smaller size.
    EXPECT_EQ(selectedSize(), 10);
    chooseType(sans);
    EXPECT_EQ(dialog->sizesOffered(), standard);
    // The earlier 11 is not remembered: the 10 that Fixed forced stays, though Sans could show 11
    // again.
    EXPECT_EQ(selectedSize(), 10);
    // The font chosen is added to the table once.
    const FontIndex chosen = dialog->selectedFont();
    EXPECT_STREQ(table->fontAt(chosen)->name(), "Sans");
    EXPECT_EQ(table->fontAt(chosen)->pointSize(), 10);
    chooseType(sans);
    EXPECT_EQ(dialog->selectedFont(), chosen);
}

TEST_F(FontDlgTest, StyleBoxesFollowTheStylesATypeHas) {
    dialog->defaultFontFontValue(-1, sans11);
    EXPECT_TRUE(dialog->boldBox()->editEnabled());
    chooseType(boldOnly);
    EXPECT_TRUE(dialog->boldBox()->isActive());
    EXPECT_FALSE(dialog->boldBox()->editEnabled());
    EXPECT_FALSE(dialog->italicBox()->isActive());
    EXPECT_FALSE(dialog->italicBox()->editEnabled());
    EXPECT_TRUE(table->fontAt(dialog->selectedFont())->bold());
    chooseType(sans);
    EXPECT_TRUE(dialog->boldBox()->editEnabled());
    // Bold is still on from BoldOnly, so this press turns it off; italic was off, so the press
    // below turns it on.
    dialog->boldBox()->selectEdit();
    EXPECT_FALSE(table->fontAt(dialog->selectedFont())->bold());
    dialog->italicBox()->selectEdit();
    EXPECT_TRUE(table->fontAt(dialog->selectedFont())->italic());
}

TEST_F(FontDlgTest, AKanjiTypeShowsFiveSampleLines) {
    dialog->defaultFontFontValue(-1, sans11);
    EXPECT_EQ(sampleLines(), 3);
    chooseType(mincho);
    EXPECT_EQ(sampleLines(), 5);
    EXPECT_STREQ(dialog->charSetText()->str(), "Kanji");
    chooseType(sans);
    EXPECT_EQ(sampleLines(), 3);
    EXPECT_STREQ(dialog->charSetText()->str(), "Ascii");
}

TEST_F(FontDlgTest, TheDefaultBoxReturnsToTheDefaultFont) {
    // Default and current font are the same index, so the default box starts out active.
    dialog->defaultFontFontValue(property, property);
    ASSERT_NE(dialog->defaultBox(), nullptr);
    EXPECT_STREQ(dialog->defaultBox()->label(), "Default (Sans, 11)");
    EXPECT_TRUE(dialog->defaultBox()->isActive());
    chooseType(fixed);
    EXPECT_FALSE(dialog->defaultBox()->isActive());
    EXPECT_NE(dialog->selectedFont(), property);
    dialog->changeToDefault();
    // The property index itself comes back, not the sans11 it resolves to.
    EXPECT_EQ(dialog->selectedFont(), property);
    EXPECT_EQ(dialog->typeField()->enumValue(), sans);
    EXPECT_EQ(selectedSize(), 11);
}

// The field, the dialog and the font chosen in it name the face as the font table does,
// whether the machine has it or draws it with a stand-in.
TEST_F(FontDlgTest, TheMachinesFacesAreNamedAsTheFontTableNamesThem) {
    // From here the enum's positions no longer hold, so types are looked up by name.
    fontTypesOffered(saved);
    const FontIndex arial = table->addStdFontNamedPointSizeBoldItalicCharSet("Arial", 12, false, false, 1);
    const FontIndex arialText = table->addPropertyNamedIndex("Stand-in Text", arial);
    FontField* field = FontField::new_();
    field->defaultFontIndex(arialText);
    field->fontValue(arialText);
    EXPECT_STREQ(field->label(), "Default (Arial, 12)");
    field->free();
    dialog->defaultFontFontValue(arialText, arialText);
    EXPECT_STREQ(dialog->defaultBox()->label(), "Default (Arial, 12)");
    const int arialType = dialog->typeField()->enumValue();
    ASSERT_EQ(fontTypeNamed("Arial", 1), arialType);
    chooseType(fontTypeNamed("Courier New", 1));
    EXPECT_STREQ(table->fontAt(dialog->selectedFont())->name(), "Courier New");
    chooseType(arialType);
    EXPECT_STREQ(table->fontAt(dialog->selectedFont())->name(), "Arial");
}

TEST_F(FontDlgTest, AFieldTellsItsDependentOnlyOfAnotherFont) {
    FontField* field = FontField::new_();
    FontOwner* dependent = FontOwner::new_();
    field->dependentMessage(dependent, "fontChosen:");
    field->defaultFontIndex(property);
    field->fontValue(property);
    EXPECT_STREQ(field->label(), "Default (Sans, 11)");
    field->outsideOrigin({10, 10});
    field->attachTo(driver);
    // The edit session returns only after its dialog closes, so the key that closes it is queued
    // beforehand. Return with nothing changed must send no message.
    pump.steps.push_back([&] { type("\r"); });
    field->myEditSession();
    EXPECT_TRUE(dependent->chosen.empty());
    pump.steps.push_back([&] {
        // The session opens its own dialog, not the fixture's, so chooseType can't be used here.
        auto* open = static_cast<FontDlg*>(DispDriver::topModalView());
        open->typeField()->enumValue(serif);
        open->typeField()->sendDependentMessage();
        type("\r");
    });
    field->myEditSession();
    ASSERT_EQ(dependent->chosen.size(), 1u);
    EXPECT_EQ(dependent->chosen[0], field->fontValue());
    EXPECT_STREQ(field->label(), "Serif, 11");
    // The field goes before the dependent it sends messages to.
    field->free();
    dependent->free();
}

}  // namespace
}  // namespace qel
