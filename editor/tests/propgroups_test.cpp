/*
 * Checks that the groups on a property dialog show a device's settings and write them back. The
 * tests that use a whole view take one path: the view gets its model, addPropertiesTo builds the
 * groups on a dialog, boxes are changed through those groups, and setPropertiesFrom stores them in
 * the device. Small helpers walk view trees to count or list what was built. One test also changes
 * the shared compatibility mode and run state, and sets both again at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/propdlg.h"
#include "editor/propgroups.h"
#include "editor/ptabvg.h"
#include "kinds/constant.h"
#include "kinds/counter.h"
#include "model/context.h"
#include "model/modelsession.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/compatmode.h"
#include "values/real.h"
#include "values/runsession.h"

namespace qel {

// Counts the times its objects' settings ask it to compile again.
class UncompileCountingContext : public Context {
    QEL_CLASS(UncompileCountingContext, Context)
public:
    // Counts and does not call the base method, so a request has no other effect on the test.
    void uncompile() override { ++uncompiled; }
    int uncompiled = 0;
};
QEL_DEFINE_CLASS(UncompileCountingContext, nullptr);

namespace {

using PropGroupsTest = WidgetTest;

// Counts v itself and then, by recursion, everything below it, so a group nested at any depth is
// found. subViews() may be null, and the loop condition tests that before reading the size. v
// itself must not be null.
int initGroupsIn(View* v) {
    int n = v->isKindOf(InitVG::classRecord()) ? 1 : 0;
    for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i) n += initGroupsIn(static_cast<View*>(v->subViews()->at(i)));
    return n;
}

// Lists direct children only, in order. A child without text gives an empty entry, because a
// std::string cannot be built from null and the positions must still match the children.
std::vector<std::string> labels(ViewGroup* g) {
    std::vector<std::string> out;
    for (int i = 0; g->subViews() && i < g->subViews()->size(); ++i) {
        const char* s = static_cast<View*>(g->subViews()->at(i))->str();
        out.push_back(s ? s : "");
    }
    return out;
}

TEST_F(PropGroupsTest, TheInitializationGroupsSayWhatTheyDo) {
    Owned<InitVG> init(InitVG::new_());
    Owned<InitClearVG> clear(InitClearVG::new_());
    EXPECT_STREQ(init->title(), "Initialization");
    EXPECT_EQ(labels(init.get()), (std::vector<std::string>{"Initialize at PreRun", "Initialize at Activate"}));
    EXPECT_EQ(labels(clear.get()), (std::vector<std::string>{"Clear at PreRun", "Clear at Activate"}));
    // One box is set and both are read, since ticking Activate must not tick PreRun as well.
    clear->setStateClearActivateCB(true);
    EXPECT_FALSE(clear->isClearPrerunCBActive());
    EXPECT_TRUE(clear->isClearActivateCBActive());
    // Both string views are plain pointers that the test never frees; it hands them to the group.
    StringView* above = StringView::new_();
    above->str("Above");
    init->addVGToTop(above);
    StringView* below = StringView::new_();
    below->str("Below");
    init->addVGToBottom(below);
    EXPECT_EQ(labels(init.get()),
              (std::vector<std::string>{"Above", "Initialize at PreRun", "Initialize at Activate", "Below"}));
}

// The user can tick at most one of the two; set from an object, a box already ticked wins.
TEST_F(PropGroupsTest, WaitForInputAndAutoExecuteExcludeEachOther) {
    Owned<ExecutionVG> g(ExecutionVG::new_());
    // selectEdit acts as the user's click and toggles: this call ticks the box and locks the other
    // one, and the second call unticks it and unlocks the other.
    g->waitBox()->selectEdit();
    EXPECT_TRUE(g->isWaitForEventCBActive());
    EXPECT_FALSE(g->autoBox()->editEnabled());
    g->waitBox()->selectEdit();
    EXPECT_TRUE(g->autoBox()->editEnabled());
    g->autoBox()->selectEdit();
    EXPECT_FALSE(g->waitBox()->editEnabled());

    // Auto Execute is still ticked from the click above, so this request is ignored and the Wait
    // box stays locked.
    g->setStateWaitForEventCB(true);
    EXPECT_FALSE(g->isWaitForEventCBActive()) << "Auto Execute was ticked first";
    EXPECT_FALSE(g->waitBox()->editEnabled());
    EXPECT_TRUE(g->isAutoExecuteCBActive());
    // Clearing the ticked box unlocks the other one, and the set call that was ignored before now
    // takes effect.
    g->setStateAutoExecuteCB(false);
    EXPECT_TRUE(g->waitBox()->editEnabled());
    g->setStateWaitForEventCB(true);
    EXPECT_TRUE(g->isWaitForEventCBActive());
    EXPECT_FALSE(g->autoBox()->editEnabled());
    g->executionGroupOff();
    EXPECT_FALSE(g->isWaitForEventCBActive());
    EXPECT_FALSE(g->isAutoExecuteCBActive());
}

// A counter's and a constant's view put their groups on the General card, set from the
// object, and OK writes the boxes back.
TEST_F(PropGroupsTest, TheViewsGroupsReadAndWriteTheirObjects) {
    Owned<Counter> counter(static_cast<Counter*>(Counter::new_()));
    Owned<Constant> constant(static_cast<Constant*>(Constant::new_()));
    // The constant starts with non-default flags while the counter keeps its defaults, so the two
    // passes check different starting states.
    constant->initializeAtActivate(true)->isAutoTrigger(true);
    for (NPortDevice* m : {static_cast<NPortDevice*>(counter.get()), static_cast<NPortDevice*>(constant.get())}) {
        Owned<PTabVG> view(static_cast<PTabVG*>(PTabVG::new_()));
        view->model(m);
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        view->addPropertiesTo(dialog.get());
        InitVG* init = view->initGroup();
        ASSERT_NE(init, nullptr);
        if (m == counter.get()) {
            EXPECT_TRUE(init->isInitPrerunCBActive());
            // A counter has an initialization group but no execution group, so the pointer is null
            // here and must not be used.
            EXPECT_EQ(view->executionGroup(), nullptr);
            init->setStateInitPrerunCB(false);
        } else {
            EXPECT_FALSE(init->isInitPrerunCBActive());
            EXPECT_TRUE(init->isInitActivateCBActive());
            ASSERT_NE(view->executionGroup(), nullptr);
            EXPECT_TRUE(view->executionGroup()->isAutoExecuteCBActive());
            // The order matters: Auto Execute has to be cleared first, because a tick on Wait for
            // Input is ignored while the other box is ticked.
            view->executionGroup()->setStateAutoExecuteCB(false)->setStateWaitForEventCB(true);
            init->setStateInitPrerunCB(true);
        }
        view->setPropertiesFrom(dialog.get());
        // Detaches the view from the device, which lives on after the view and is read below.
        view->model(nullptr);
    }
    // For a counter the initialization boxes stand for its clear flags. PreRun was unticked above,
    // and the untouched Activate box still gives true.
    EXPECT_FALSE(counter->clearAtPrerun());
    EXPECT_TRUE(counter->clearAtActivate());
    EXPECT_TRUE(constant->initializeAtPrerun());
    EXPECT_TRUE(constant->waitForEvent());
    EXPECT_FALSE(constant->isAutoTrigger());
}

// A compiled program holds a constant's execution settings while it runs or is paused;
// changed in the dialog, they make the compiled context compile again. An array value
// has no execution settings to edit.
TEST_F(PropGroupsTest, ExecutionSettingsFollowTheCompiledRun) {
    // One row of set-up and expected results. "editable" applies to both execution boxes, "tick"
    // is both the action taken and the waitForEvent value expected afterwards, and "uncompiled" is
    // the number of requests expected.
    struct Case {
        const char* what;
        std::int16_t compat;
        RunState state;
        bool editable, tick;
        int uncompiled;
        bool array = false;
    };
    const std::int16_t compatBefore = runSession().compatMode;
    // The first two rows differ only in the tick, so the single request comes from the changed
    // setting and not from pressing OK. In the interpreted row the tick is stored during a run and
    // no request follows.
    for (const Case& c : std::vector<Case>{{"compiled, stopped, ticked", COMPAT_50, RunState::Stop, true, true, 1},
                                           {"compiled, stopped, unchanged", COMPAT_50, RunState::Stop, true, false, 0},
                                           {"compiled, running", COMPAT_50, RunState::Run, false, false, 0},
                                           {"compiled, paused", COMPAT_4X, RunState::Pause, false, false, 0},
                                           {"interpreted, running, ticked", COMPAT_3X, RunState::Run, true, true, 0},
                                           {"array value", COMPAT_3X, RunState::Stop, false, false, 0, true}}) {
        runSession().compatMode = c.compat;
        modelSession().runState = c.state;
        Owned<UncompileCountingContext> program(static_cast<UncompileCountingContext*>(UncompileCountingContext::new_()));
        // The constant goes into the program through addDevice and is not freed here.
        auto* constant = static_cast<Constant*>(Constant::new_());
        program->addDevice(constant);
        if (c.array) {
            constant->dataContainer(Real::new_());
            constant->changeNumDimsToNewSize(1, 3);
        }
        // Set back to zero after the set-up, so that requests caused by adding the device or
        // changing its value are not counted.
        program->uncompiled = 0;
        Owned<PTabVG> view(static_cast<PTabVG*>(PTabVG::new_()));
        view->model(constant);
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        view->addPropertiesTo(dialog.get());
        ExecutionVG* group = view->executionGroup();
        // The group is present in every case, even for an array value; only its boxes are locked.
        ASSERT_NE(group, nullptr) << c.what;
        EXPECT_EQ(group->waitBox()->editEnabled(), c.editable) << c.what;
        EXPECT_EQ(group->autoBox()->editEnabled(), c.editable) << c.what;
        if (c.tick) group->setStateWaitForEventCB(true);
        view->setPropertiesFrom(dialog.get());
        view->model(nullptr);
        EXPECT_EQ(constant->waitForEvent(), c.tick) << c.what;
        EXPECT_EQ(program->uncompiled, c.uncompiled) << c.what;
    }
    // The run state is set to Stop, not to a saved value, while the compatibility mode returns to
    // what it was before the loop.
    modelSession().runState = RunState::Stop;
    runSession().compatMode = compatBefore;
}

// A frame asks both its open view and its icon for their pages: the kind's groups come once.
TEST_F(PropGroupsTest, AFrameWithBothViewsShowsTheKindsGroupsOnce) {
    Owned<Counter> counter(static_cast<Counter*>(Counter::new_()));
    Owned<DevCarrier> frame(DevCarrier::new_());
    frame->model(counter.get());
    frame->iconView(IconView::new_());
    frame->openView(PTabVG::new_());
    Owned<PropDlg> dialog(frame->propertiesDialog());
    // Counts the whole tree under the General card. If the icon and the open view each added the
    // group, the result would be 2.
    EXPECT_EQ(initGroupsIn(dialog->roloDex()->vgAtLabel("General")), 1);
}

}  // namespace
}  // namespace qel
