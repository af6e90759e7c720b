/*
 * Drives a titled group with a check box by pointer, keyboard and direct calls, and checks its
 * state, the state of the button inside it and the changes its target counts. Input queued with
 * send(), click() or type() takes effect when dispatchNext() handles it, so a test has to dispatch
 * as many events as it queued.
 */
#include <gtest/gtest.h>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/titledvg.h"

namespace qel {

// Counts the group's changes; fails when told to.
class TitledTarget : public Object {
    QEL_CLASS(TitledTarget, Object)
public:
    void changed() {
        ++changes;
        // The count goes up before the error is raised, so a failing call is counted too.
        if (fail) errNumber(704);
    }
    int changes = 0;
    bool fail = false;
};

QEL_DEFINE_CLASS(TitledTarget, nullptr, QEL_METHOD("changed", &TitledTarget::changed));

namespace {

// A group titled "Options" (7 bytes, 56 pixels) with a check box and one button.
class TitledVGTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        target = TitledTarget::new_();
        group = TitledVG::new_();
        group->title("Options")->enableCheckBox()->action(Block::new_()->receiverSelector(target, "changed"));
        inner = Button::new_();
        inner->label("Inner");
        inner->attachTo(group);
        group->outsideOrigin({20, 20});
        // The default extent is taken once title, check box and button are in place; the width
        // check below relies on that.
        group->setDefaultExtent();
        group->attachTo(driver);
    }
    void TearDown() override {
        // The driver must let go of the group as focus holder before the group is freed, or it
        // would keep a pointer to a dead view.
        driver->setFocus(nullptr);
        driver->setMouseFocus(nullptr);
        group->removeFromSuperView();
        group->free();
        target->free();
        WidgetTest::TearDown();
    }
    PackedPoint hot() const { return group->outsideOrigin() + PackedPoint(10, 5); }
    TitledTarget* target = nullptr;
    TitledVG* group = nullptr;
    Button* inner = nullptr;
};

TEST_F(TitledVGTest, AReleaseInsideTheTitleTogglesOnceAndOutsideNotAtAll) {
    send(InputMessage::leftButtonDown, {.point = hot()});
    send(InputMessage::mouseMove, {.point = {300, 300}});
    send(InputMessage::leftButtonUp, {.point = {300, 300}});
    for (int i = 0; i < 3; ++i) dispatchNext();
    EXPECT_FALSE(group->isActive());
    EXPECT_EQ(target->changes, 0);
    click(hot());
    // A click is a press and a release, so it takes two dispatches.
    dispatchNext();
    dispatchNext();
    EXPECT_TRUE(group->isActive());
    EXPECT_TRUE(inner->editEnabled());
    EXPECT_EQ(target->changes, 1);
    // The click left the keyboard focus on the group, so a space toggles it back.
    type(" ");
    dispatchNext();
    EXPECT_FALSE(group->isActive());
    EXPECT_FALSE(inner->editEnabled());
    click(hot());
    dispatchNext();
    dispatchNext();
    EXPECT_TRUE(group->isActive()) << "an unticked group takes the pointer again";
    EXPECT_TRUE(inner->editEnabled());
}

TEST_F(TitledVGTest, AFailingActionLeavesTheStateAsItWas) {
    target->fail = true;
    // The 704 passes through activate() to the caller, and the group is not left active.
    EXPECT_EQ(raisedCode([&] { group->activate(); }), 704);
    EXPECT_FALSE(group->isActive());
}

TEST_F(TitledVGTest, TheFrameMakesRoomForTheTitleAndRefusesBevels) {
    // Stub of one average character: 56 / 7.
    EXPECT_GE(group->outsideWidth(), 56 + 3 * 8 + group->heightOfTitle() + 4);
    EXPECT_EQ(group->origin(), group->outsideOrigin() + PackedPoint(2, group->heightOfTitle()));
    EXPECT_EQ(raised([&] { group->makeConcave(); }).message, "Internal Error:  TitledVG can only be flat");
    TitledVG* plain = TitledVG::new_();
    // Without a check box there is no state to switch on, so the call raises.
    EXPECT_EQ(raised([&] { plain->setState(true); }).message, "Internal Error:  not check can't enable");
    EXPECT_EQ(plain->heightOfTitle(), 0);
    plain->free();
}

}  // namespace
}  // namespace qel
