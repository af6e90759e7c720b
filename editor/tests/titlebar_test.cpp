#include <gtest/gtest.h>

#include "editor/mstitlebar.h"
#include "editor/titlebar.h"
#include "runtime/msgruntime.h"
#include "toolkit/dlgbox.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/tooltip.h"

namespace qel {

// A window whose system menu restores it or, when shown, closes it.
class SysMenuOwner : public View {
    QEL_CLASS(SysMenuOwner, View)
public:
    MenuView* defaultMenu() {
        MenuView* menu = MenuView::new_();
        menu->readFromString(R"(("&Restore" restore) ("&Close" [visibleWhen closeShown] close))");
        menu->receiver(this);
        return menu;
    }
    void restore() { eventLog.emplace_back("restore"); }
    void close() { eventLog.emplace_back("close"); }
    bool closeShown() { return closable; }
    bool closable = true;
};
QEL_DEFINE_CLASS(SysMenuOwner, nullptr, QEL_METHOD("defaultMenu", &SysMenuOwner::defaultMenu),
                 QEL_METHOD("restore", &SysMenuOwner::restore), QEL_METHOD("close", &SysMenuOwner::close),
                 QEL_METHOD("closeShown", &SysMenuOwner::closeShown));

namespace {

class TitleBarTest : public WidgetTest {};

TEST_F(TitleBarTest, RightFixturesLieRightToLeftInTheOrderAdded) {
    TitleBar* bar = TitleBar::new_();
    View* added[3];
    for (View*& v : added) {
        v = View::new_();
        v->outsideExtent({10, 10});
        bar->addFixtureRight(v);
    }
    bar->outsideExtent({200, 20});
    bar->extent(bar->extent());
    EXPECT_EQ(bar->rightFixtureAt(0), added[0]);
    EXPECT_EQ(added[0]->outsideLeft(), 190);
    EXPECT_EQ(added[1]->outsideLeft(), 180);
    EXPECT_EQ(added[2]->outsideLeft(), 170);
    bar->free();
}

// The recording driver's text is 8 pixels a byte.
TEST_F(TitleBarTest, AShortenedTitleEnablesItsToolTipAndAFittingOneDoesNot) {
    MSTitleBar* bar = MSTitleBar::new_();
    bar->toolTipEnabled(true);
    bar->str("A title far too long for the bar");
    bar->outsideExtent({120, 20});
    bar->attachTo(driver);
    bar->display();
    EXPECT_TRUE(bar->titleShortened());
    EXPECT_TRUE(bar->toolTip()->enabled());
    // Over the bar it takes the mouse for its tip, and gives it back when the pointer leaves.
    currentEvent.position = {60, 10};
    bar->cursorMove();
    EXPECT_EQ(driver->getMouseFocus(), bar);
    currentEvent.position = {60, 300};
    bar->cursorMove();
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
    bar->str("Short");
    bar->display();
    EXPECT_FALSE(bar->titleShortened());
    EXPECT_FALSE(bar->toolTip()->enabled());
    bar->removeFromSuperView();
    bar->free();
}

// Dialogs get their caption from the editor once its hooks are installed; the close
// button of the caption leaves the dialog as Escape does.
TEST_F(TitleBarTest, TheCloseButtonOfADialogsCaptionCancelsIt) {
    DlgBox* dialog = DlgBox::new_();
    dialog->title("Find");
    dialog->addOKButton();
    dialog->outsideOrigin({100, 100});
    dialog->setDefaultExtent();
    auto* bar = static_cast<MSTitleBar*>(dialog->titleBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->str(), "Find");
    pump.steps.push_back([&] { click({bar->outsideRight() - 5, bar->outsideTop() + bar->outsideHeight() / 2}); });
    EXPECT_EQ(dialog->edit(), nullptr);
    EXPECT_FALSE(dialog->timedOut());
    dialog->free();
}

// Both styles: a press on the system-menu box pops the owner's menu up below the bar,
// and a double click there performs the menu's last item only while it is visible.
TEST_F(TitleBarTest, TheSystemMenuBoxOpensTheOwnersMenu) {
    for (bool windowStyle : {false, true}) {
        auto* owner = SysMenuOwner::new_();
        owner->outsideOrigin({100, 100});
        owner->outsideExtent({200, 100});
        owner->attachTo(driver);
        TitleBar* bar = windowStyle ? MSTitleBar::new_() : TitleBar::new_();
        bar->enableSystemMenu();
        bar->outsideOrigin({100, 100});
        bar->outsideExtent({200, 20});
        bar->attachTo(owner);
        currentEvent.position = {104, 110};
        pump.steps.push_back([&] {
            press(vkDown);
            type("\r");
        });
        EXPECT_TRUE(bar->leftButtonDown());
        while (takeCurrentEvent())
            if (currentEvent.kind == menuCommandEvent) msgSend(commandItem, "execute");
        currentEvent.position = {104, 110};
        bar->doubleClick();
        owner->closable = false;
        bar->doubleClick();
        EXPECT_EQ(takeLog(), (std::vector<std::string>{"restore", "close"})) << windowStyle;
        freeTree(owner);
    }
}

}  // namespace
}  // namespace qel
