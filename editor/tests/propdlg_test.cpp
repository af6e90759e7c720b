#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/iconview.h"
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

}  // namespace
}  // namespace qel
