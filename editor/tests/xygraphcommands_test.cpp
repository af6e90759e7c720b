// The graph view's commands reached by name from its menu, its properties dialog and a
// panel: the settings they flip and mark changed, the layout they answer about, and the
// view's menu on a panel the operator may not edit.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "editor/tests/graphviewtesting.h"
#include "editor/xydisplay.h"
#include "kinds/xydevice.h"
#include "model/context.h"
#include "toolkit/button.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"

namespace qel {
namespace {

using GraphCommands = GraphViewTest;

// Each toggle flips its setting, answered by its question, and marks the graph changed.
TEST_F(GraphCommands, EachToggleFlipsWhatItsQuestionAnswersAndMarksTheGraphModified) {
    XYGraphView* v = view();
    XYDevice* g = v->graph();
    const struct {
        const char* toggle;
        const char* question;
        bool (*setting)(XYGraphView*);
    } toggles[] = {
        {"toggleClearAtPrerun", "clearAtPrerun", [](XYGraphView* w) { return w->graph()->clearAtPrerun(); }},
        {"toggleClearAtActivate", "clearAtActivate", [](XYGraphView* w) { return w->graph()->clearAtActivate(); }},
        {"toggleInterpolate", "markerInterpolate", [](XYGraphView* w) { return w->xyDisplay()->markerInterpolate(); }},
    };
    for (const auto& c : toggles) {
        SCOPED_TRACE(c.toggle);
        const bool before = c.setting(v);
        for (bool expected : {!before, before}) {
            g->clearModified();
            v->perform(Selector(c.toggle));
            EXPECT_EQ(c.setting(v), expected);
            EXPECT_EQ(v->perform(Selector(c.question)) != 0, expected);
            EXPECT_TRUE(g->isModified());
        }
    }
    EXPECT_FALSE(v->respondsTo("toggleMarkerInterpolate")) << "one command under one name";
}

// Only a view without any annotation shows the graph alone; applying the mode again
// brings back the parts it shows.
TEST_F(GraphCommands, TheLayoutIsTheGraphAloneOnlyInModeZeroAndIsAppliedAgainOnAsking) {
    XYGraphView* v = view();
    const struct {
        std::int32_t mode;
        bool alone;
    } modes[] = {{0, true}, {1, false}, {7, false}, {63, false}};
    for (const auto& c : modes) {
        v->displayMode(c.mode);
        EXPECT_EQ(v->perform(Selector("graphOnlyLayout")) != 0, c.alone) << c.mode;
    }
    v->autoScaleButton()->removeFromSuperView();
    v->perform(Selector("changeDisplayMode"));
    EXPECT_EQ(v->autoScaleButton()->superView(), v);
    EXPECT_EQ(v->displayMode(), 63);
}

// On a panel the operator may not edit, a right click on the graph offers the graph's
// own menu, sent to the view. Where the panel may be edited, the frame's menu carries
// the graph's entries before Delete.
TEST_F(GraphCommands, APanelOffersTheGraphsMenuWhereItMayNotBeEdited) {
    Owned<Context> program(static_cast<Context*>(Context::new_()));
    Owned<PanelView> panel(static_cast<PanelView*>(PanelView::new_()));
    panel->model(program.get());
    panel->outsideExtent({500, 400});
    auto* v = static_cast<XYGraphView*>(XYGraphView::new_());
    v->model(view()->graph());
    v->outsideExtent({320, 240});
    PanelCarrier* f = PanelCarrier::new_();
    f->clientType(panelClientDetail);
    f->clientView(v);
    f->outsideOrigin(panel->origin() + PackedPoint(10, 10));
    panel->addDevice(f);
    auto labels = [](MenuView* m) {
        std::string out;
        for (int i = 0; i < m->size(); ++i) out += std::string(out.empty() ? "" : "|") + (m->itemAt(i)->str() ? m->itemAt(i)->str() : "-");
        return out;
    };
    {
        Owned<MenuView> menu(f->defaultMenu());
        const std::string all = labels(menu.get());
        EXPECT_NE(all.find("&Go To Detail View|-|&Auto Scale|"), std::string::npos) << all;
        EXPECT_NE(all.find("&Plot|-|De&lete"), std::string::npos) << all;
    }
    program->isSecured(true);
    currentEvent.position = f->outsideOrigin() + PackedPoint(50, 50);
    pump.steps.push_back([&] { type("\x1b"); });
    EXPECT_TRUE(f->rightButtonUp());
    pump.steps.clear();
    MenuView* shown = MenuView::pendingPopUp();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->receiver(), v);
    Owned<MenuView> own(v->defaultMenu());
    EXPECT_EQ(labels(shown), labels(own.get()));
    shown->reallyFree();
    program->isSecured(false);
    panel->removeDevice(f);
    f->free();
}

}  // namespace
}  // namespace qel
