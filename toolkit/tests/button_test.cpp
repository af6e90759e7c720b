/*
 * Presses push, toggle, radio, cancel and colour buttons with simulated mouse and key input and
 * checks what runs, what state is left and what is drawn. The fixture puts one button labelled Go
 * on the driver and points the target at it; the tests add the actions they need, and these write
 * to the shared eventLog. Buttons made later get the same rectangle and receive the presses in
 * place of the first. Tests of failing actions queue a click and run the driver's loop, because
 * the error has to reach it to be reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "toolkit/button.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/tooltip.h"

namespace qel {

// The target of button actions: logs what runs.
class ActionTarget : public Object {
    QEL_CLASS(ActionTarget, Object)
public:
    void on() { eventLog.emplace_back("on"); }
    void off() { eventLog.emplace_back("off"); }
    void fail() {
        eventLog.emplace_back("fail");
        errNumber(704);
    }
    // An action that decides the button's state itself.
    void stayDown() {
        eventLog.emplace_back("stayDown");
        button->setState(true);
    }
    Button* button = nullptr;
};

// A field that may refuse to give up the keyboard focus and logs cancel.
class FocusField : public View {
    QEL_CLASS(FocusField, View)
public:
    void killFocus() override {
        // Taking the focus back from inside killFocus() undoes the move that is under way, so
        // whoever asked for the focus has to check that it got it.
        if (refuse) currentDispDriver->setFocus(this);
    }
    bool cancel() override {
        eventLog.emplace_back("field cancel");
        return true;
    }
    bool refuse = false;
};

QEL_DEFINE_CLASS(ActionTarget, nullptr, QEL_METHOD("on", &ActionTarget::on), QEL_METHOD("off", &ActionTarget::off),
                 QEL_METHOD("fail", &ActionTarget::fail), QEL_METHOD("stayDown", &ActionTarget::stayDown));
QEL_DEFINE_CLASS(FocusField, nullptr);

namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class ButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        target = ActionTarget::new_();
        button = make(Button::new_(), "Go");
        target->button = button;
    }
    void TearDown() override {
        // Drops the focus before the views are freed, and frees the target after the buttons whose
        // actions name it.
        driver->setFocus(nullptr);
        for (View* v : views) v->free();
        target->free();
        WidgetTest::TearDown();
    }
    template <class B>
    B* make(B* b, const char* label) {
        if (label) b->label(label);
        // The rectangle runs from 100,100 to 180,124, so the press at 110,110 and the point named
        // inside fall in it and the one named outside does not.
        b->outsideOrigin({100, 100});
        b->outsideExtent({80, 24});
        b->attachTo(driver);
        views.push_back(b);
        return b;
    }
    Block* action(const char* selector) { return Block::new_()->receiverSelector(target, selector); }
    // A press inside, optionally dragged through points, released at the last one.
    void press(const std::vector<P>& path = {}) { pressDragRelease({110, 110}, path); }

    ActionTarget* target;
    Button* button;
    std::vector<View*> views;
};

constexpr P inside{120, 110}, outside{300, 300};

TEST_F(ButtonTest, PushRunsOnlyWhenReleasedInside) {
    struct Case {
        const char* name;
        std::vector<P> path;
        Log ran;
    };
    const std::vector<Case> cases = {
        {"click", {}, {"on"}},
        {"dragged off and released outside", {outside}, {}},
        {"dragged off and back", {outside, inside}, {"on"}},
    };
    button->onAction(action("on"));
    for (const Case& c : cases) {
        eventLog.clear();
        press(c.path);
        EXPECT_EQ(eventLog, c.ran) << c.name;
        EXPECT_FALSE(button->isActive()) << c.name;
        EXPECT_TRUE(button->isConvex()) << c.name;
    }
    // The press also gave the button the focus, and a release outside did not take it away.
    EXPECT_EQ(driver->getFocus(), button);
}

TEST_F(ButtonTest, AnActionMayKeepTheButtonDown) {
    // The state set by the action outlasts the release, which would otherwise pop the button up.
    button->onAction(action("stayDown"));
    press();
    EXPECT_TRUE(button->isActive());
    EXPECT_TRUE(button->isConcave());
    // Pressed again while down: nothing runs.
    eventLog.clear();
    press();
    EXPECT_TRUE(eventLog.empty());
}

TEST_F(ButtonTest, AnErrorPopsTheButtonUpAndReachesTheLoop) {
    button->onAction(action("fail"));
    click({110, 110});
    stopAfterScript();
    driver->controlStart();
    EXPECT_EQ(eventLog, (Log{"fail"}));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].substr(0, 3), "704");
    EXPECT_FALSE(button->isActive());
    EXPECT_TRUE(button->isConvex());
}

TEST_F(ButtonTest, AFieldThatKeepsTheFocusStopsThePress) {
    auto* field = FocusField::new_();
    views.push_back(field);
    field->refuse = true;
    driver->setFocus(field);
    button->onAction(action("on"));
    press();
    EXPECT_TRUE(eventLog.empty());
    EXPECT_EQ(driver->getFocus(), field);
    // TearDown sets the focus to null and frees the field; while it refuses, it would take the
    // focus back and be freed holding it.
    field->refuse = false;
}

TEST_F(ButtonTest, CancelButtonCancelsTheFocusedViewAndNeverTakesTheFocus) {
    auto* field = FocusField::new_();
    views.push_back(field);
    driver->setFocus(field);
    button->isCancelButton(true)->onAction(action("on"));
    press();
    // The focused view is cancelled before the button's own action runs.
    EXPECT_EQ(eventLog, (Log{"field cancel", "on"}));
    EXPECT_EQ(driver->getFocus(), field);
}

TEST_F(ButtonTest, ToggleFlipsOnReleaseInsideOnly) {
    auto* toggle = make(BinButton::new_(), "T");
    toggle->onAction(action("on"))->offAction(action("off"));
    struct Step {
        std::vector<P> path;
        bool state;
        Log ran;
    };
    // The state carries over from step to step: off to on, unchanged by a release outside, then
    // off after a drag out and back, then on.
    for (const Step& s : std::vector<Step>{{{}, true, {"on"}},
                                           {{outside}, true, {}},
                                           {{outside, inside}, false, {"off"}},
                                           {{}, true, {"on"}}}) {
        eventLog.clear();
        press(s.path);
        EXPECT_EQ(toggle->isActive(), s.state);
        EXPECT_EQ(eventLog, s.ran);
    }
}

TEST_F(ButtonTest, ToggleActionErrorRestoresTheState) {
    auto* toggle = make(BinButton::new_(), "T");
    toggle->onAction(action("fail"));
    click({110, 110});
    stopAfterScript();
    driver->controlStart();
    EXPECT_FALSE(toggle->isActive());
    EXPECT_EQ(reporter.reports.size(), 1u);
}

TEST_F(ButtonTest, RadioStaysDownUntilSwitchedOff) {
    button->buttonBehaviour(behaviourRadio)->onAction(action("on"))->offAction(action("off"));
    press();
    EXPECT_TRUE(button->isActive());
    press();
    // The second press adds nothing to the log: a radio button that is down ignores another press.
    EXPECT_EQ(eventLog, (Log{"on"}));
    // The space bar switches it off.
    driver->setFocus(button);
    type(" ");
    dispatchNext();
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(eventLog, (Log{"on", "off"}));
}

TEST_F(ButtonTest, SpaceBarPressesAFocusedPushButton) {
    button->onAction(action("on"));
    // Without the focus the key does not reach the button.
    type(" ");
    dispatchNext();
    EXPECT_TRUE(eventLog.empty());
    driver->setFocus(button);
    type(" ");
    dispatchNext();
    EXPECT_EQ(eventLog, (Log{"on"}));
}

TEST_F(ButtonTest, DisabledButtonsIgnorePresses) {
    button->onAction(action("on"))->disableEditing();
    EXPECT_FALSE(button->leftButtonDown());
    // canTakeFocus() looks at whether the button is enabled now, couldTakeFocus() does not.
    EXPECT_FALSE(button->canTakeFocus());
    EXPECT_TRUE(button->couldTakeFocus());
}

TEST_F(ButtonTest, BehaviourCodes) {
    // The codes 0, 1 and 2 are kept, while 5 and -1 fall back to 0.
    for (auto [given, kept] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}})
        EXPECT_EQ(button->buttonBehaviour(given)->buttonBehaviour(), kept) << given;
}

// The recording driver's text is 8 pixels a byte and 13 high.
TEST_F(ButtonTest, LabelWidthAndSize) {
    struct Case {
        const char* label;
        bool keyboard;
        int width;
    };
    // A button that takes the keyboard is at least as wide as the text Cancel needs: A alone would
    // be 8 + 4 = 12 but gets 52. The long label has 12 characters and takes 96 + 4 = 100.
    for (const Case& c : std::vector<Case>{{nullptr, false, 20},  // "OK" 16 + 1 + 3
                                           {nullptr, true, 52},   // "Cancel" 48 + 4
                                           {"A", true, 52},
                                           {"A long label", false, 100}}) {
        auto* b = make(Button::new_(), c.label);
        if (!c.keyboard) b->disableKeyboard();
        EXPECT_EQ(b->labelWidth(), c.width) << (c.label ? c.label : "nil");
        // The bevel adds 2 pixels on each side.
        EXPECT_EQ(RecordingDriver::text(b->defaultExtent()), std::to_string(c.width + 4) + ",20");
    }
}

TEST_F(ButtonTest, DisabledLabelIsEtched) {
    button->outsideExtent({64, 21});
    const ColorIndex bg = button->backgroundColorIndex();
    const std::string tail = " f" + std::to_string(button->font()) + " c";
    auto textLine = [&](int x, int y, ColorIndex c) {
        return "text 'Go' " + std::to_string(x) + "," + std::to_string(y) + tail + std::to_string(c) + "/" +
               std::to_string(bg) + " r3";
    };
    auto texts = [&] {
        driver->takeLog();
        button->displayView(*driver, nullptr);
        Log all = driver->takeLog(), out;
        for (auto& l : all)
            if (l.rfind("text", 0) == 0) out.push_back(l);
        return out;
    };
    // Inside 60 x 17 at (102, 102): label 16 wide, x = 102 + (60 - 16 - 1) / 2, y = 102 + 1.
    EXPECT_EQ(texts(), (Log{textLine(123, 103, button->foregroundColorIndex())}));
    button->disableEditing();
    // Etching draws the text twice: first in the highlight colour one pixel right and down, then
    // in the shadow colour at the normal place, which must come last to lie on top.
    EXPECT_EQ(texts(), (Log{textLine(124, 104, button->highlightColorIndex()),
                            textLine(123, 103, button->shadowColorIndex())}));
    button->grayTextOnDisable(false);
    EXPECT_EQ(texts(), (Log{textLine(123, 103, button->foregroundColorIndex())}));
    // Pressed: the label moves with the face.
    button->enableEditing();
    button->setState(true);
    EXPECT_EQ(texts(), (Log{textLine(124, 104, button->foregroundColorIndex())}));
}

TEST_F(ButtonTest, ToolTipFollowsTheEtchedLookOnly) {
    ToolTip* tip = button->createToolTip("Runs it");
    button->disableEditing();
    EXPECT_TRUE(tip->enabled());
    button->enableEditing();
    // Without the etched look a disabled button also disables its tip; enabling the button brings
    // the tip back.
    button->grayTextOnDisable(false)->disableEditing();
    EXPECT_FALSE(tip->enabled());
    button->enableEditing();
    EXPECT_TRUE(tip->enabled());
}

TEST_F(ButtonTest, CopyHasNoActions) {
    button->onAction(action("on"));
    button->createToolTip("Tip");
    auto* twin = static_cast<Button*>(button->copy());
    views.push_back(twin);
    EXPECT_STREQ(twin->label(), "Go");
    // The texts are equal but the pointers differ, so the copy holds a string of its own.
    EXPECT_NE(twin->label(), button->label());
    ASSERT_NE(twin->toolTip(), nullptr);
    EXPECT_NE(twin->toolTip(), button->toolTip());
    // This would run the press action if the copy had taken it over.
    twin->selectEdit();
    EXPECT_TRUE(eventLog.empty());
}

TEST_F(ButtonTest, ColorButtonDrawsItsSwatch) {
    auto* swatch = make(ColorButton::new_(), nullptr);
    // make() was given no label, so this is the one the button has from the start.
    EXPECT_STREQ(swatch->label(), "Cancel");
    swatch->setColor(9);
    driver->takeLog();
    swatch->displayView(*driver, nullptr);
    const Log log = driver->takeLog();
    // The swatch lies 6 pixels inside the 80 x 24 button on every side: 100 + 6 = 106, 80 - 12 =
    // 68 and 24 - 12 = 12.
    EXPECT_NE(std::find(log.begin(), log.end(), "fill c9 106,106+68,12 r3"), log.end());
    EXPECT_FALSE(swatch->canStretchX());
}

}  // namespace
}  // namespace qel
