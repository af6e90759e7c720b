/*
 * Drives a button set bound to an Enum of three strings and checks it from both sides. SetUp gives
 * one Enum to the set as its model and to a watcher as a dependent, so a choice can be read from
 * the buttons, the model's text and the watcher's records. Tests change the Enum and then announce
 * it with changed(Change::value), or send mouse and key input through the driver, which needs
 * dispatchNext before the outcome can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/enum.h"

namespace qel {

// Hears the set's choices and the model's notices.
class ChoiceWatcher : public DepObject {
    QEL_CLASS(ChoiceWatcher, DepObject)
public:
    void chose(int i) { chosen.push_back(i); }
    void updateBecauseChangedAt(Object*, Change change, int) override { aspects.push_back(aspectOf(change)); }
    std::vector<int> chosen;
    std::vector<int> aspects;
};

QEL_DEFINE_CLASS(ChoiceWatcher, nullptr, QEL_METHOD("chose:", &ChoiceWatcher::chose));

namespace {

using P = PackedPoint;

// A set over "low", "mid", "high" with "mid" chosen, laid out on the driver.
class ButtonSetTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        choices.reset(Enum::new_());
        for (const char* s : {"low", "mid", "high"}) choices->addEnumStr(s);
        // Chosen before the set gets its model, so the set must read the current choice on
        // connection and cannot wait for a notice.
        choices->strValue("mid");
        watcher.reset(ChoiceWatcher::new_());
        set = ButtonSet::new_();
        set->model(choices.get());
        set->dependentMessage(watcher.get(), Selector("chose:"));
        set->outsideOrigin({20, 20});
        set->outsideExtent({120, 100});
        set->attachTo(driver);
        // Added last, so model notices from the steps above do not reach the watcher through this
        // link.
        choices->addDependent(watcher.get());
    }
    void TearDown() override {
        // A test may leave the focus on one of the set's buttons, so it is dropped before the set
        // is freed. The watcher leaves the model while both still live, since the Owned members
        // last until the fixture itself is destroyed.
        driver->setFocus(nullptr);
        choices->removeDependent(watcher.get());
        set->free();
        WidgetTest::TearDown();
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (int i = 0; i < set->size(); ++i) out.emplace_back(set->buttonAt(i)->label());
        return out;
    }
    void click(int i) {
        P o, e;
        // The box is taken relative to the driver, where the input is sent. An origin of 20,40
        // with an extent of 120,30 puts the click at 80,55.
        set->buttonAt(i)->boxOriginExtent(*driver, &o, &e);
        for (InputMessage m : {InputMessage::leftButtonDown, InputMessage::leftButtonUp}) {
            send(m, {.point = o + e.half()});
            // One dispatch per message, so the press is handled before the release is sent.
            dispatchNext();
        }
    }
    std::vector<bool> states() const {
        std::vector<bool> out;
        for (int i = 0; i < set->size(); ++i) out.push_back(set->buttonAt(i)->isActive());
        return out;
    }

    Owned<Enum> choices;
    Owned<ChoiceWatcher> watcher;
    ButtonSet* set = nullptr;
};

TEST_F(ButtonSetTest, TheButtonsFollowTheModelsChoices) {
    EXPECT_EQ(labels(), (std::vector<std::string>{"low", "mid", "high"}));
    EXPECT_EQ(set->activeButton(), 1);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    // A renamed choice relabels its button in place.
    DiamondBox* first = set->buttonAt(0);
    // The text is replaced before the notice goes out, so a listener that reads the model on the
    // notice finds "least".
    choices->replaceEnumStrAt("least", 0);
    choices->changed(Change::value);
    EXPECT_EQ(set->buttonAt(0), first);
    EXPECT_EQ(labels(), (std::vector<std::string>{"least", "mid", "high"}));
    EXPECT_EQ(set->activeButton(), 1);
    // A fourth choice rebuilds the buttons with the first one's looks.
    first->foregroundColorIndex(color("Red"));
    choices->addEnumStr("top");
    choices->changed(Change::value);
    ASSERT_EQ(set->size(), 4);
    EXPECT_NE(set->buttonAt(0), first);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(set->buttonAt(i)->foregroundColorIndex(), color("Red")) << i;
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(watcher->chosen.empty()) << "the model's own changes are not the user's choice";
}

TEST_F(ButtonSetTest, AClickWritesTheChoiceIntoTheModel) {
    click(2);
    EXPECT_STREQ(choices->strValue(), "high");
    EXPECT_EQ(set->activeButton(), 2);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(watcher->chosen, (std::vector<int>{2}));
    EXPECT_EQ(watcher->aspects, (std::vector<int>{12}));
    // The active button again: the same index, told again.
    click(2);
    // A second click does not switch the button off, yet both the message and the model's notice
    // are repeated.
    EXPECT_EQ(set->activeButton(), 2);
    EXPECT_EQ(watcher->chosen, (std::vector<int>{2, 2}));
    EXPECT_EQ(watcher->aspects, (std::vector<int>{12, 12}));
    // Not while the buttons cannot be edited.
    set->disableEditing();
    EXPECT_FALSE(set->editEnabled());
    click(0);
    EXPECT_STREQ(choices->strValue(), "high");
}

// Up and Down wrap round and step over one disabled button, not two.
TEST_F(ButtonSetTest, ArrowsMoveRoundTheButtons) {
    set->setFocus();
    EXPECT_EQ(driver->getFocus(), set->buttonAt(1));
    struct Case {
        int key;
        int disabled;  // -1 none
        int disabled2;
        int from, to;
    };
    // Down from 2 wraps to 0 and Up from 0 wraps to 2. With 1 disabled, Down from 0 lands on 2,
    // and it still lands there when 2 is disabled as well. Up from 1 steps over 0 and wraps to 2.
    for (const Case& c : {Case{vkDown, -1, -1, 2, 0}, Case{vkUp, -1, -1, 0, 2}, Case{vkDown, 1, -1, 0, 2},
                          Case{vkDown, 1, 2, 0, 2}, Case{vkUp, 0, -1, 1, 2}}) {
        // Undoes the disabling left by the previous row. Rows pass -1 for no button, so
        // disableEditingAt must accept that index without effect.
        set->enableEditing();
        set->disableEditingAt(c.disabled)->disableEditingAt(c.disabled2);
        driver->setFocus(set->buttonAt(c.from));
        press(c.key);
        dispatchNext();
        // Where the target is itself disabled, the focus is left unchecked, but the active index
        // and the model's string must still move to it.
        if (c.disabled2 != c.to) {
            EXPECT_EQ(driver->getFocus(), set->buttonAt(c.to)) << c.from << " key " << c.key;
        }
        EXPECT_EQ(set->activeButton(), c.to);
        EXPECT_STREQ(choices->strValue(), choices->enumStrAt(c.to));
    }
    // Other keys are the dialog's.
    driver->setFocus(set->buttonAt(0));
    press(vkLeft);
    dispatchNext();
    EXPECT_EQ(driver->getFocus(), set->buttonAt(0));
}

// The chosen pair deleted: the model's text names no pair, and no button is active.
TEST_F(ButtonSetTest, AStringNamingNoChoiceLeavesNoButtonActive) {
    choices->strValue("high");
    choices->changed(Change::value);
    EXPECT_EQ(set->activeButton(), 2);
    choices->deleteEnumPairAtPos(2);
    choices->changed(Change::value);
    EXPECT_EQ(labels(), (std::vector<std::string>{"low", "mid"}));
    // The chosen text "high" stays in the model after its pair is gone, and the lookup by text
    // then gives -1 and not a neighbouring index.
    EXPECT_EQ(set->activeButton(), -1);
    EXPECT_EQ(states(), (std::vector<bool>{false, false}));
}

// One button's own colour stays; the set's colour no longer reaches any button.
TEST_F(ButtonSetTest, AButtonsOwnColourStopsTheSetsColour) {
    set->foregroundColorIndex(color("Blue"));
    EXPECT_EQ(set->buttonAt(2)->foregroundColorIndex(), color("Blue"));
    set->atForegroundColorIndex(0, color("Red"));
    set->foregroundColorIndex(color("Green"));
    EXPECT_EQ(set->buttonAt(0)->foregroundColorIndex(), color("Red"));
    // Button 2 never got a colour of its own, yet it keeps blue: the single call for button 0 cut
    // the whole set off from the later green.
    EXPECT_EQ(set->buttonAt(2)->foregroundColorIndex(), color("Blue"));
}

}  // namespace
}  // namespace qel
