#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/elistbox.h"
#include "toolkit/button.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

class EListBoxTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        box = EListBox::new_();
        for (const char* s : {"Item 1", "Item 2", "Item 3"}) box->addStr(s);
        box->outsideOrigin({20, 20});
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        box->free();
        WidgetTest::TearDown();
    }
    EListBox* box = nullptr;
};

// The mode rebuilds the list and buttons: the lines stay in order, the labels are cut to
// 20 characters in multiple mode only.
TEST_F(EListBoxTest, TheModeKeepsTheLinesAndCutsLongLabelsInMultipleMode) {
    const std::string longLabel(25, 'k');
    box->okButtonText(longLabel.c_str());
    box->multipleSelection(true);
    ASSERT_EQ(box->size(), 3);
    EXPECT_STREQ(box->strAt(2), "Item 3");
    EXPECT_EQ(box->buttonCount(), 4);
    EXPECT_EQ(std::string(box->buttonAt(0)->label()), longLabel.substr(0, 20));
    box->multipleSelection(false);
    EXPECT_EQ(box->buttonCount(), 2);
    EXPECT_EQ(std::string(box->buttonAt(0)->label()), longLabel);
    EXPECT_EQ(box->size(), 3);
}

// In multiple mode the default line starts chosen; Clear All then OK chooses nothing,
// Select All everything.
TEST_F(EListBoxTest, MultipleModeAnswersTheLinesChosen) {
    box->multipleSelection(true);
    box->name("Item 2");
    EXPECT_EQ(box->indicesSelected(), (std::vector<int>{1}));
    box->selectAll();
    EXPECT_EQ(box->stringsSelected(), (std::vector<std::string>{"Item 1", "Item 2", "Item 3"}));
    pump.steps.push_back([&] {
        box->clearAll();
        type("\r");
    });
    EXPECT_EQ(box->edit(), box);
    EXPECT_TRUE(box->indicesSelected().empty());
    EXPECT_TRUE(box->stringsSelected().empty());
}

// Single mode: Enter takes the highlighted line, Escape cancels.
TEST_F(EListBoxTest, SingleModeAnswersTheHighlightedLine) {
    box->multipleSelection(false);
    box->name("Item 3");
    pump.steps.push_back([&] { type("\r"); });
    EXPECT_EQ(box->edit(), box);
    EXPECT_EQ(box->index(), 2);
    EXPECT_STREQ(box->str(), "Item 3");
    pump.steps.push_back([&] { type("\x1b"); });
    EXPECT_EQ(box->edit(), nullptr);
    EXPECT_EQ(box->selectedButton(), 1);
}

}  // namespace
}  // namespace qel
