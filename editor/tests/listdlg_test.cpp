/*
 * Runs the list dialog and the list box with scripted input and checks the answer each leaves
 * behind. A test queues its steps first and then calls edit, which runs them and returns the
 * widget itself when confirmed or null when cancelled. The chosen text and its line index are read
 * afterwards; an index of -1 means that no line is chosen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/listbox.h"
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
        // The focus is cleared before the dialog is freed, so the driver is not left pointing at a
        // freed widget.
        driver->setFocus(nullptr);
        dialog->free();
        WidgetTest::TearDown();
    }
    void fill() {
        for (const char* s : {"Formula", "Counter", "Accumulator"}) dialog->addStr(s);
        // Sizing comes after the lines are added, so the default extent can take them into
        // account.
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
    // Enter on an empty list still returns the dialog, so a caller must also check str for null
    // before using the answer.
    EXPECT_EQ(dialog->edit(), dialog);
    EXPECT_EQ(dialog->str(), nullptr);
    EXPECT_EQ(dialog->selectedStrOffset(), -1);

    fill();
    dialog->str("Counter");
    pump.steps.push_back([&] { type("\x1b"); });
    EXPECT_EQ(dialog->edit(), nullptr);
    // Counter was chosen before the dialog opened; cancelling drops that choice too and does not
    // restore it.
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

class ListBoxTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        box = ListBox::new_();
        // Formula stands at both 0 and 2, so text alone cannot tell which of the two lines was
        // meant.
        for (const char* s : {"Formula", "Counter", "Formula", "Random"}) box->addStr(s);
        box->outsideOrigin({20, 20});
        box->setDefaultExtent();
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        box->free();
        WidgetTest::TearDown();
    }
    ListBox* box = nullptr;
};

TEST_F(ListBoxTest, ATypedTextOutsideTheListIsTheAnswer) {
    pump.steps.push_back([&] {
        // Tab moves from the list to the entry, so the letters that follow are typed as text.
        type("\t");
        for (const char* c : {"Z", "e", "t", "a"}) type(c);
        type("\r");
    });
    EXPECT_EQ(box->edit(), box);
    EXPECT_STREQ(box->str(), "Zeta");
    EXPECT_EQ(box->selectedStrOffset(), -1);
}

TEST_F(ListBoxTest, TheHighlightedLineFillsTheEntryAndWinsAmongEqualTexts) {
    std::vector<std::string> shown;
    pump.steps.push_back([&] { press(vkDown); });
    pump.steps.push_back([&] { shown.emplace_back(box->str()), press(vkDown); });
    pump.steps.push_back([&] { shown.emplace_back(box->str()), press(vkDown); });
    pump.steps.push_back([&] { type("\r"); });
    EXPECT_EQ(box->edit(), box);
    EXPECT_EQ(shown, (std::vector<std::string>{"Formula", "Counter"}));
    EXPECT_STREQ(box->str(), "Formula");
    EXPECT_EQ(box->selectedStrOffset(), 2);

    // With Random at 3 highlighted, no equal line has the highlight, yet setting the text picks 2
    // and not the first match at 0.
    box->listView()->highlight(3);
    box->str("Formula");
    EXPECT_EQ(box->selectedStrOffset(), 2);
}

TEST_F(ListBoxTest, SelectingANegativeIndexChangesNothing) {
    box->str("Random");
    EXPECT_EQ(box->select(-1), nullptr);
    EXPECT_STREQ(box->str(), "Random");
}

}  // namespace
}  // namespace qel
