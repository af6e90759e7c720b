#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "editor/propdlg.h"
#include "editor/ptabvg.h"
#include "editor/tests/frametesting.h"
#include "editor/titlebar.h"
#include "runtime/editmodel.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"

namespace qel {
namespace {

// The dialog runs modally: each step acts on the dialog that is up.
class PropertiesTest : public FrameTest {
protected:
    DevCarrier* openFrame(const char* name) {
        NPortDevice* m = object(1, 1);
        m->name(name);
        DevCarrier* f = frame(m, {50, 50}, {100, 80});
        f->iconView(IconView::new_());
        f->openView(PTabVGnf::new_());
        f->setClientView(clientOpen);
        f->clientViewExtent({80, 60});
        f->attachTo(driver);
        return f;
    }
    void whileUp(const std::function<void(PropDlg*)>& step) {
        pump.steps.push_back([step] { step(static_cast<PropDlg*>(DispDriver::topModalView())); });
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        for (Object* o : made)
            if (o->isKindOf(DevCarrier::classRecord())) static_cast<View*>(o)->removeFromSuperView();
        FrameTest::TearDown();
    }
};

TEST_F(PropertiesTest, RenamingTheObjectRetitlesItsFrameAndIcon) {
    DevCarrier* f = openFrame("Counter");
    ASSERT_NE(f->titleBarIfExists(), nullptr);
    EXPECT_STREQ(f->titleBarIfExists()->str(), "Counter");
    whileUp([](PropDlg* dialog) {
        ASSERT_NE(dialog->titleField(), nullptr);
        EXPECT_STREQ(dialog->titleField()->editModel()->strAt(0), "Counter");
        dialog->titleField()->editModel()->readFromStr("Tally");
    });
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_STREQ(f->device()->name(), "Tally");
    EXPECT_STREQ(f->titleBarIfExists()->str(), "Tally");
    EXPECT_STREQ(static_cast<IconView*>(f->iconViewIfExists())->labelText(), "Tally");
}

TEST_F(PropertiesTest, CancellingChangesNothing) {
    DevCarrier* f = openFrame("Counter");
    whileUp([](PropDlg* dialog) { dialog->titleField()->editModel()->readFromStr("Tally"); });
    pump.steps.push_back([this] { type("\x1b"); });
    EXPECT_FALSE(f->setProperties());
    EXPECT_STREQ(f->device()->name(), "Counter");
}

TEST_F(PropertiesTest, TheBoxesSwitchTitleBarStripsAndBreakpoint) {
    DevCarrier* f = openFrame("Counter");
    whileUp([](PropDlg* dialog) {
        for (CheckBox* box : {dialog->showTitleBarBox(), dialog->showTerminalsBox(), dialog->breakpointBox()}) {
            ASSERT_NE(box, nullptr);
            box->setState(!box->isActive());
        }
    });
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_FALSE(f->hasTitleBar());
    EXPECT_TRUE(f->terminalsDisplayed());
    EXPECT_TRUE(f->isBreakpointSet());
}

// An object's frame on a panel: its dialog renames the object, which retitles the frame,
// and its box takes the title bar off with the client staying where it was.
TEST_F(PropertiesTest, APanelFrameRenamesItsObjectAndDropsItsTitleBar) {
    NPortDevice* m = object(1, 1);
    m->name("Counter");
    auto* panel = static_cast<PanelView*>(PanelView::new_());
    made.push_back(panel);
    panel->outsideOrigin({20, 20});
    panel->outsideExtent({300, 200});
    panel->attachTo(driver);
    PanelCarrier* f = PanelCarrier::new_();
    f->model(m);
    f->clientType(panelClientDetail);
    View* client = PTabVGnf::new_();
    client->outsideExtent({80, 40});
    f->clientView(client);
    f->outsideOrigin({40, 40});
    panel->addDevice(f);
    ASSERT_TRUE(f->hasTitleBar());
    const PackedPoint clientAt = client->outsideOrigin();
    whileUp([](PropDlg* dialog) {
        ASSERT_NE(dialog->titleField(), nullptr);
        EXPECT_STREQ(dialog->titleField()->editModel()->strAt(0), "Counter");
        dialog->titleField()->editModel()->readFromStr("Tally");
        ASSERT_NE(dialog->showTitleBarBox(), nullptr);
        EXPECT_TRUE(dialog->showTitleBarBox()->isActive());
        dialog->showTitleBarBox()->setState(false);
        EXPECT_EQ(dialog->showTerminalsBox(), nullptr);
    });
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_STREQ(m->name(), "Tally");
    EXPECT_FALSE(f->hasTitleBar());
    EXPECT_EQ(client->outsideOrigin(), clientAt);
    EXPECT_EQ(client->outsideExtent(), PackedPoint(80, 40));
}

}  // namespace
}  // namespace qel
