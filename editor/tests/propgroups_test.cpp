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
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using PropGroupsTest = WidgetTest;

int initGroupsIn(View* v) {
    int n = v->isKindOf(InitVG::classRecord()) ? 1 : 0;
    for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i) n += initGroupsIn(static_cast<View*>(v->subViews()->at(i)));
    return n;
}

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
    clear->setStateClearActivateCB(true);
    EXPECT_FALSE(clear->isClearPrerunCBActive());
    EXPECT_TRUE(clear->isClearActivateCBActive());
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
    g->waitBox()->selectEdit();
    EXPECT_TRUE(g->isWaitForEventCBActive());
    EXPECT_FALSE(g->autoBox()->editEnabled());
    g->waitBox()->selectEdit();
    EXPECT_TRUE(g->autoBox()->editEnabled());
    g->autoBox()->selectEdit();
    EXPECT_FALSE(g->waitBox()->editEnabled());

    g->setStateWaitForEventCB(true);
    EXPECT_FALSE(g->isWaitForEventCBActive()) << "Auto Execute was ticked first";
    EXPECT_FALSE(g->waitBox()->editEnabled());
    EXPECT_TRUE(g->isAutoExecuteCBActive());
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
            EXPECT_EQ(view->executionGroup(), nullptr);
            init->setStateInitPrerunCB(false);
        } else {
            EXPECT_FALSE(init->isInitPrerunCBActive());
            EXPECT_TRUE(init->isInitActivateCBActive());
            ASSERT_NE(view->executionGroup(), nullptr);
            EXPECT_TRUE(view->executionGroup()->isAutoExecuteCBActive());
            view->executionGroup()->setStateAutoExecuteCB(false)->setStateWaitForEventCB(true);
            init->setStateInitPrerunCB(true);
        }
        view->setPropertiesFrom(dialog.get());
        view->model(nullptr);
    }
    EXPECT_FALSE(counter->clearAtPrerun());
    EXPECT_TRUE(counter->clearAtActivate());
    EXPECT_TRUE(constant->initializeAtPrerun());
    EXPECT_TRUE(constant->waitForEvent());
    EXPECT_FALSE(constant->isAutoTrigger());
}

// A frame asks both its open view and its icon for their pages: the kind's groups come once.
TEST_F(PropGroupsTest, AFrameWithBothViewsShowsTheKindsGroupsOnce) {
    Owned<Counter> counter(static_cast<Counter*>(Counter::new_()));
    Owned<DevCarrier> frame(DevCarrier::new_());
    frame->model(counter.get());
    frame->iconView(IconView::new_());
    frame->openView(PTabVG::new_());
    Owned<PropDlg> dialog(frame->propertiesDialog());
    EXPECT_EQ(initGroupsIn(dialog->roloDex()->vgAtLabel("General")), 1);
}

}  // namespace
}  // namespace qel
