/*
 * Drives a drop-down field over the strings Low, Mid and High with keys, clicks and direct
 * setters, and checks the resulting string, whether the list is closed and what the owner heard.
 * The owner listens in two ways: through the edited message, kept in `editedElements`, and as a
 * dependent of the model, whose notices end up in `aspects`. Tests that choose something start
 * from Mid, so a move either way shows as a different string. Events are handed over through
 * `feed`, and the checks follow once it has returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/enumfield.h"
#include "editor/listview.h"
#include "editor/tests/fieldfixture.h"
#include "toolkit/dispdriver.h"
#include "values/enum.h"

namespace qel {
namespace {

class EnumFieldTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        // Ordinal 2 is Mid, the middle string, which leaves one string above and one below the
        // highlight when the list opens.
        field = EnumField::new_();
        field->addEnumStrValue("Low", 1)->addEnumStrValue("Mid", 2)->addEnumStrValue("High", 3);
        field->enumValue(2);
        field->dependentMessage(fieldOwner, "edited::");
        field->enumModel()->addDependent(fieldOwner);
        place(field, {10, 10}, field->defaultExtent());
    }
    void TearDown() override {
        // This goes through `field` to reach the model, so it has to come before the fixture's own
        // teardown.
        field->enumModel()->removeDependent(fieldOwner);
        FieldTest::TearDown();
    }
    // Below the field, one pixel apart: the top rows of the list's first line.
    PackedPoint firstLine() const { return {20, field->outsideTop() + field->outsideHeight() + 3}; }
    EnumField* field = nullptr;
};

const FieldKey down{nullptr, vkDown}, up{nullptr, vkUp}, home{nullptr, vkHome};

TEST_F(EnumFieldTest, KeysOpenMoveChooseAndCloseTheList) {
    struct Case {
        const char* name;
        std::vector<FieldKey> keys;
        const char* value;
        int told;
    };
    // The first Down only opens the list with the current string highlighted; the second key
    // moves. From Mid, Down, Down and Space give High, while Down, Up and Return give Low. In the
    // control key case the highlight goes High, Mid, High before the space takes it.
    const std::vector<Case> cases = {
        {"Space chooses the highlighted string", {down, down, {" "}}, "High", 1},
        {"Return chooses too", {down, up, {"\r"}}, "Low", 1},
        {"Escape closes unchanged", {down, down, {"\x1b"}}, "Mid", 0},
        {"Control+C closes unchanged", {down, down, {"\x03"}}, "Mid", 0},
        {"Tab chooses and moves on", {down, down, {"\t"}}, "High", 1},
        {"Control+N and Control+P move the highlight", {down, {"\x0e\x10\x0e "}}, "High", 1},
        {"keys of a closed list change nothing", {up, {"\x05"}, home}, "Mid", 0},
    };
    for (const Case& c : cases) {
        // All cases share one field, so each begins at Mid again, and the owner's record is
        // emptied after that reset to count only what the keys cause.
        field->str("Mid");
        fieldOwner->editedElements.clear();
        feed(c.keys);
        EXPECT_STREQ(field->str(), c.value) << c.name;
        EXPECT_EQ(int(fieldOwner->editedElements.size()), c.told) << c.name;
        EXPECT_FALSE(field->isOpen()) << c.name;
        EXPECT_EQ(field->dropDownList(), nullptr) << c.name;
        EXPECT_EQ(driver->getModalBehavior(), 0) << c.name;
    }
}

TEST_F(EnumFieldTest, AClosedListLeavesTheDialogItsKeys) {
    for (const FieldKey& k : {home, FieldKey{"\t"}, FieldKey{"\r"}, FieldKey{" "}, FieldKey{"\x1b"}})
        EXPECT_FALSE(keyTo(field, k)) << (k.text ? k.text : "Home");
    // These keys are taken by the closed field even though they change nothing, unlike the ones
    // above, which return false so that the dialog can use them.
    for (const FieldKey& k : {up, FieldKey{"\x05"}, FieldKey{"\x18"}}) EXPECT_TRUE(keyTo(field, k));
}

TEST_F(EnumFieldTest, AClickOpensTheListAndAClickInItChooses) {
    click(field->outsideOrigin() + PackedPoint(5, 5));
    click(firstLine());
    feed({});
    EXPECT_STREQ(field->str(), "Low");
    EXPECT_EQ(fieldOwner->editedElements.size(), 1u);
    EXPECT_EQ(driver->getFocus(), field);
}

// A click on the field itself only closes the list; one elsewhere also acts there.
TEST_F(EnumFieldTest, AClickOutsideTheListClosesIt) {
    // The first point lies on the field and the second far from it. Either way Mid stays and no
    // event is left waiting.
    for (const PackedPoint p : {field->outsideOrigin() + PackedPoint(5, 5), PackedPoint{400, 400}}) {
        click(field->outsideOrigin() + PackedPoint(5, 5));
        click(p);
        eventLog.clear();
        feed({});
        EXPECT_STREQ(field->str(), "Mid");
        EXPECT_FALSE(field->isOpen());
        EXPECT_EQ(driver->getModalBehavior(), 0);
        EXPECT_EQ(pendingEventCount(), 0);
    }
}

TEST_F(EnumFieldTest, SettingByOrdinalRepaintsAllAndByTextTheLine) {
    fieldOwner->aspects.clear();
    field->enumValue(3);
    field->str("Low");
    // Setting by ordinal sends aspect 0 and setting by text sends 15, in that order. Low has
    // ordinal 1, so the text also moved the ordinal from 3 to 1.
    EXPECT_EQ(fieldOwner->aspects, (std::vector<int>{0, 15}));
    EXPECT_EQ(field->enumValue(), 1);
}

TEST_F(EnumFieldTest, AFieldWithoutStringsNeverOpens) {
    EnumField* empty = EnumField::new_();
    empty->outsideOrigin({10, 100});
    empty->outsideExtent({80, 20});
    empty->attachTo(driver);
    driver->setFocus(empty);
    feed({down});
    EXPECT_EQ(empty->dropDownList(), nullptr);
    EXPECT_STREQ(empty->str(), "");
    // This field is attached by hand and freed here, so the driver must give up its focus first.
    driver->setFocus(nullptr);
    empty->free();
}

// With room for neither the whole list below nor above, it shows four lines.
TEST_F(EnumFieldTest, AListWithoutRoomIsCutToFourLines) {
    // With the three strings from the setup the list holds 23, too many for either side of a field
    // at 140 in a driver 300 high.
    for (int i = 0; i < 20; ++i) field->addEnumStrValue(("Extra " + std::to_string(i)).c_str(), 10 + i);
    driver->extent({640, 300});
    field->outsideOrigin({10, 140});
    ASSERT_NE(field->showDropDown(), nullptr);
    EXPECT_EQ(field->dropDownList()->numLines(), 4);
    EXPECT_GT(field->dropDownList()->outsideTop(), field->outsideTop());
    field->eraseDropDown();
}

TEST_F(EnumFieldTest, TheStoredExtentHoldsTheButtonRightOfTheText) {
    const PackedPoint text = field->extent();
    field->extent({100, 16});
    EXPECT_EQ(field->extent(), PackedPoint(100, 16));
    // For a stored extent of 100 by 16 the outside width is 117 plus both borders: 100 for the
    // text, 16 for a button as wide as the text is high, and 1 between them.
    EXPECT_EQ(field->outsideWidth(), 100 + 16 + 1 + 2 * field->borderWidth());
    EXPECT_GT(text.x(), 0);
}

}  // namespace
}  // namespace qel
