#include <gtest/gtest.h>

#include "editor/editorhooks.h"
#include "editor/mstitlebar.h"
#include "editor/titlebar.h"
#include "toolkit/dlgbox.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/tooltip.h"

namespace qel {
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
    editorInstallHooks();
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
    dialogTitleBarMaker(nullptr);
}

}  // namespace
}  // namespace qel
