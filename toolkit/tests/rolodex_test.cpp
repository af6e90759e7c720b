/*
 * Checks a tabbed card: where its tabs lie, how a press or an arrow key picks one, what a copy
 * owns, and how a page change reaches a dialog's field list. The fixture keeps the page pointers
 * in pages, so a test can tell by superView which page is in the card. Input goes in as messages
 * and takes effect once dispatched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/collection.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/rolodex.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

// Cards of three pages with labels of 5, 2 and 4 bytes: tabs 57, 33 and 49 wide in
// the recording driver's 8-pixel text.
class RoloDexTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        cards = RoloDex::new_();
        for (const char* label : {"First", "Of", "Last"}) {
            ViewGroup* page = ViewGroup::vertical();
            pages.push_back(page);
            cards->addTabVg(label, page);
        }
        cards->outsideOrigin({20, 20});
        cards->outsideExtent({300, 200});
        cards->attachTo(driver);
    }
    void TearDown() override {
        // A press or setFocus leaves the focus on the card, so it is taken away before the card is
        // freed.
        driver->setFocus(nullptr);
        cards->removeFromSuperView();
        cards->free();
        WidgetTest::TearDown();
    }
    void pressAt(int x) {
        send(InputMessage::leftButtonDown, {.point = {x, 30}});
        send(InputMessage::leftButtonUp, {.point = {x, 30}});
        dispatchNext();
        dispatchNext();
    }
    RoloDex* cards = nullptr;
    std::vector<ViewGroup*> pages;
};

TEST_F(RoloDexTest, TheActiveTabIsWiderAndTheOthersFollowIt) {
    cards->activeOffset(1);
    EXPECT_EQ(cards->widthOfTab(0), 57);
    // Tab 0 takes 57 pixels from 2, up to 59. The active tab begins two pixels before that, at 57,
    // and tab 2 follows at 59 + 33 = 92.
    EXPECT_EQ(cards->leftOfTab(0), 2);
    EXPECT_EQ(cards->leftOfTab(1), 57);
    EXPECT_EQ(cards->leftOfTab(2), 92);
}

TEST_F(RoloDexTest, APressOnATabShowsItsPageAndDetachesTheOther) {
    const int ox = 25;
    pressAt(ox + cards->leftOfTab(2));
    EXPECT_EQ(cards->activeTabOffset(), 2);
    EXPECT_EQ(pages[2]->superView(), cards);
    EXPECT_EQ(pages[0]->superView(), nullptr);
    EXPECT_EQ(driver->getFocus(), cards);
    pressAt(ox + cards->leftOfTab(1) - 1);
    EXPECT_EQ(cards->activeTabOffset(), 0);
    // x 290 is right of the last tab but still inside the card, which ends at 319; such a press
    // picks the last tab.
    pressAt(290);
    EXPECT_EQ(cards->activeTabOffset(), 2);
}

// A copy has pages of its own and shows the same tab; each card frees only its own.
TEST_F(RoloDexTest, ACopyHasItsOwnPagesAndShowsTheSameTab) {
    cards->activeOffset(1);
    auto* twin = static_cast<RoloDex*>(cards->copy());
    ASSERT_EQ(twin->tabCount(), 3);
    EXPECT_EQ(twin->activeTabOffset(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_NE(twin->vgList()->at(i), pages[std::size_t(i)]);
    EXPECT_EQ(twin->vgAtLabel("Of"), twin->vgList()->at(1));
    EXPECT_EQ(twin->vgAtLabel("Of")->superView(), twin);
    EXPECT_EQ(pages[1]->superView(), cards);
    twin->free();
    EXPECT_EQ(cards->vgAtLabel("Last"), pages[2]);
}

TEST_F(RoloDexTest, LeftAndRightWrapAroundThePages) {
    driver->setFocus(cards);
    std::vector<int> seen;
    // From page 0, left wraps to 2 and then gives 1; right gives 2 and wraps to 0; up changes
    // nothing.
    for (int vk : {vkLeft, vkLeft, vkRight, vkRight, vkUp}) {
        press(vk);
        dispatchNext();
        seen.push_back(cards->activeTabOffset());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 2, 0, 0}));
}

// The dialog's Tab ring follows the page shown.
TEST_F(RoloDexTest, ADialogRebuildsItsFieldsWhenThePageChanges) {
    Button* onFirst = Button::new_();
    onFirst->attachTo(pages[0]);
    cards->removeFromSuperView();
    DlgBox* dialog = DlgBox::new_();
    cards->attachTo(dialog->fieldVG());
    dialog->createFieldList();
    EXPECT_EQ(dialog->fieldOffsetOf(onFirst), 1);
    // createFieldList is not called again: the page change alone must drop the button, and -1
    // means it is not in the list.
    cards->activeOffset(2);
    EXPECT_EQ(dialog->fieldOffsetOf(onFirst), -1);
    // TearDown still frees the card, so it leaves the dialog before the dialog is freed.
    cards->removeFromSuperView();
    dialog->free();
}

}  // namespace
}  // namespace qel
