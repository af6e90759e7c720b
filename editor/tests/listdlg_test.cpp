#include <gtest/gtest.h>

#include "editor/listdlg.h"
#include "editor/listview.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

class ListDlgTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        dialog = ListDlg::new_();
        dialog->setDefaultButton(0);
        dialog->outsideOrigin({20, 20});
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        dialog->free();
        WidgetTest::TearDown();
    }
    void fill() {
        for (const char* s : {"Formula", "Counter", "Accumulator"}) dialog->addStr(s);
        dialog->setDefaultExtent();
    }
    ListDlg* dialog = nullptr;
};

TEST_F(ListDlgTest, ADoubleClickOnALineEndsTheDialogAsOKDoes) {
    fill();
    dialog->str("Counter");
    pump.steps.push_back([&] {
        ListView* list = dialog->listView();
        const PackedPoint p = list->positionOf(*driver, 2) + PackedPoint(5, 3);
        send(InputMessage::leftButtonDown, {.point = p});
        send(InputMessage::leftButtonUp, {.point = p});
        send(InputMessage::leftButtonDoubleClick, {.point = p});
        send(InputMessage::leftButtonUp, {.point = p});
    });
    EXPECT_EQ(dialog->edit(), dialog);
    EXPECT_STREQ(dialog->str(), "Accumulator");
    EXPECT_EQ(dialog->selectedStrOffset(), 2);
    EXPECT_EQ(dialog->selectedButton(), 0);
}

TEST_F(ListDlgTest, OpeningWithoutAChoiceHighlightsTheFirstLine) {
    fill();
    pump.steps.push_back([&] { type("\r"); });
    EXPECT_EQ(dialog->edit(), dialog);
    EXPECT_STREQ(dialog->str(), "Formula");
}

TEST_F(ListDlgTest, AnEmptyListChoosesNothingAndCancelClearsTheChoice) {
    dialog->setDefaultExtent();
    pump.steps.push_back([&] { type("\r"); });
    EXPECT_EQ(dialog->edit(), dialog);
    EXPECT_EQ(dialog->str(), nullptr);
    EXPECT_EQ(dialog->selectedStrOffset(), -1);

    fill();
    dialog->str("Counter");
    pump.steps.push_back([&] { type("\x1b"); });
    EXPECT_EQ(dialog->edit(), nullptr);
    EXPECT_EQ(dialog->str(), nullptr);
}

TEST_F(ListDlgTest, SortingOrdersTheLinesAndAnUnknownTextHighlightsNothing) {
    fill();
    dialog->sort();
    EXPECT_STREQ(dialog->strAt(0), "Accumulator");
    dialog->str("Counter");
    EXPECT_EQ(dialog->selectedStrOffset(), 1);
    dialog->str("Random");
    EXPECT_EQ(dialog->selectedStrOffset(), -1);
}

}  // namespace
}  // namespace qel
