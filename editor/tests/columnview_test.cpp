/*
 * Tests a table of text columns, the header that resizes and names those columns, and the
 * ColumnTable that joins the two. The fixtures link table and header, send their actions to a
 * TableListener and feed keys and mouse messages through a recording driver, whose log shows what
 * was drawn. ColumnResizeTest swaps in a driver that watches the inverted bar shown during a
 * resize. Texts and widths have to be in place before updateDataExtent, since scrolling and row
 * positions are checked against the size of the data.
 */
#include "editor/columnview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/columntable.h"
#include "editor/headerview.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/inputevent.h"
#include "toolkit/region.h"
#include "toolkit/scrollbar.h"
#include "toolkit/view.h"

namespace qel {

// Keeps the rows and columns the table's and header's actions are told.
class TableListener : public DepObject {
    QEL_CLASS(TableListener, DepObject)
public:
    void changedTo(int row) { changes.push_back(row); }
    void chosen(int row) { choices.push_back(row); }
    std::vector<int> changes, choices;
};

// Clicks on a ColumnTable's titles arrive as clickOnHeader: and land in choices too, so one list
// holds both chosen rows and clicked columns. A test should provoke just one of the two kinds
// before it reads the list.
QEL_DEFINE_CLASS(TableListener, nullptr, QEL_METHOD("changedTo:", &TableListener::changedTo),
                 QEL_METHOD("chosen:", &TableListener::chosen), QEL_METHOD("clickOnHeader:", &TableListener::chosen));

// Notes whether each inverted bar is drawn while the display is disabled and whether a
// clip could hide part of it, and raises at the bar it is told to.
class BarWatchDriver : public ClipboardDriver {
    QEL_CLASS(BarWatchDriver, ClipboardDriver)
public:
    // A null region means no clip. The flag is noted before the call goes on, so that the fill
    // below can tell whether a clip was in force.
    void setClipRegion(Region* region) override {
        clipped_ = region != nullptr;
        super::setClipRegion(region);
    }
    void fillColorIndexAtSizeRule(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule) override {
        if (rule == ruleXor) {
            batched.push_back(displayDisableCount > 0);
            clipped.push_back(clipped_);
            // The bar is counted before the test, so failAt is counted from 1 and its initial 0
            // matches no bar. The raise comes before the bar is drawn. Clearing batched starts the
            // count afresh.
            if (int(batched.size()) == failAt) errNumber(999);
        }
        super::fillColorIndexAtSizeRule(c, o, s, rule);
    }
    std::vector<bool> batched, clipped;
    int failAt = 0;

private:
    bool clipped_ = false;
};

QEL_DEFINE_CLASS(BarWatchDriver, nullptr);

namespace {

// The recording driver's text is 8 pixels a byte and 13 high, so a row is 15 high.
constexpr int rowHeight = 15;

class ColumnViewTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        listener = TableListener::new_();
        header = static_cast<HeaderView*>(HeaderView::new_());
        table = static_cast<ColumnView*>(ColumnView::new_());
        // Each of the two needs to know the other: a drag on the header changes a width in the
        // table, and the header's titles stand over the table's columns.
        table->headerView(header);
        header->columnView(table);
        table->changeAction(Block::new_()->receiverSelector(listener, Selector("changedTo:")));
        table->dependentMessage(listener, Selector("chosen:"));
        header->dependentMessage(listener, Selector("chosen:"));
        header->outsideOrigin({20, 20});
        header->outsideExtent({300, 20});
        header->attachTo(driver);
        place(table, {20, 40}, {300, 100});
    }
    // The listener goes last because the header's and table's actions still refer to it until they
    // are gone.
    void TearDown() override {
        header->free();
        FieldTest::TearDown();
        listener->free();
    }
    // Columns of the given texts, each as wide as given.
    void fill(const std::vector<std::vector<const char*>>& columns, const std::vector<int>& widths) {
        table->numColumns(int(columns.size()));
        header->numColumns(int(columns.size()));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            table->columnWidth(int(c), widths[c]);
            header->strings()->addStr(("Title" + std::to_string(c)).c_str());
            for (const char* text : columns[c]) table->column(int(c))->addStr(text);
        }
        table->updateDataExtent();
    }
    void fillRows(int rows) {
        table->numColumns(1);
        for (int r = 0; r < rows; ++r) table->column(0)->addStr(("row" + std::to_string(r)).c_str());
        table->updateDataExtent();
    }
    // The texts written since the last call.
    std::vector<std::string> written() {
        std::vector<std::string> texts;
        // A log line starts with the word text and the string in quotes. The string begins at
        // index 6 and runs to the next quote, so "text 'abcd...'" has its closing quote at 13 and
        // yields 13 - 6 = 7 characters.
        for (const std::string& line : driver->takeLog())
            if (line.rfind("text '", 0) == 0) texts.push_back(line.substr(6, line.find('\'', 6) - 6));
        return texts;
    }
    // The point lies 5 pixels into the row: row 2 covers 30 to 44 below the table's top and the
    // point is at 35. The scroll offset is not included, so this holds for an unscrolled table.
    PackedPoint rowPoint(int r) { return {table->left() + 20, table->top() + r * rowHeight + 5}; }
    void doubleClickAt(PackedPoint p) {
        send(InputMessage::leftButtonDoubleClick, {.point = p});
        feed({});
    }
    TableListener* listener = nullptr;
    HeaderView* header = nullptr;
    ColumnView* table = nullptr;
};

TEST_F(ColumnViewTest, KeysMoveTheCurrentRowAndReturnChoosesIt) {
    fillRows(20);
    // Return with no current row chooses row 0.
    feed({{"\r"}});
    EXPECT_EQ(listener->choices, std::vector<int>{0});
    struct Case {
        FieldKey key;
        int row;
    };
    // Down gives row 1 because Return has just chosen row 0, though no change to 0 was told. A
    // page is the number of whole rows in the view, 100 / 15 = 6, which takes 19 to 13 and 0 to 6.
    // Moves past either end stay on the last or first row.
    for (const Case& c : std::vector<Case>{{{nullptr, vkDown}, 1},
                                           {{nullptr, vkEnd}, 19},
                                           {{nullptr, vkDown}, 19},
                                           {{nullptr, vkPrior}, 13},
                                           {{nullptr, vkHome}, 0},
                                           {{nullptr, vkUp}, 0},
                                           {{nullptr, vkNext}, 6}}) {
        feed({c.key});
        EXPECT_EQ(table->currentRow(), c.row) << c.key.virtualKey;
    }
    // A move to the row that is current already tells nothing.
    EXPECT_EQ(listener->changes, (std::vector<int>{1, 19, 13, 0, 6}));
    feed({{"\r"}});
    EXPECT_EQ(listener->choices, (std::vector<int>{0, 6}));
    // The last row was brought into sight: the data scrolled up.
    feed({{nullptr, vkEnd}});
    EXPECT_LT(table->verticalOffset(), 0);
    // The data must not scroll further than needed: the bottom of row 19 may end at most one row
    // above the table's bottom edge.
    EXPECT_GE(table->top() + table->verticalOffset() + 20 * rowHeight - 1, table->bottom() - rowHeight);
}

// With columns but no rows there is no row to make current: the key is reported as not taken and
// the current row stays -1, while asking outright for the first row with homeUp raises.
TEST_F(ColumnViewTest, ATableWithoutRowsDrawsNothingAndIgnoresKeys) {
    table->numColumns(2);
    table->updateDataExtent();
    driver->takeLog();
    table->displayView(*driver, nullptr);
    EXPECT_TRUE(driver->takeLog().empty());
    EXPECT_FALSE(keyTo(table, {nullptr, vkDown}));
    EXPECT_EQ(table->currentRow(), -1);
    EXPECT_EQ(raisedCode([&] { table->homeUp(); }), 999);
}

TEST_F(ColumnViewTest, ClicksMoveTheRowOnlyWhenTheWholeLineIsHighlighted) {
    fillRows(5);
    pressDragRelease(rowPoint(2), {rowPoint(2)});
    feed({});
    EXPECT_EQ(table->currentRow(), 2);
    // A double click tells the row under the pointer without making it current: the current row is
    // still 2 further down, and the Down key then moves it to 3.
    doubleClickAt(rowPoint(3));
    EXPECT_EQ(listener->choices, std::vector<int>{3});

    table->highlightEntireLine(false);
    pressDragRelease(rowPoint(4), {rowPoint(4)});
    feed({});
    doubleClickAt(rowPoint(4));
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(listener->choices, std::vector<int>{3});
    feed({{nullptr, vkDown}});
    EXPECT_EQ(table->currentRow(), 3) << "keys still move it";
}

TEST_F(ColumnViewTest, TextsTooWideForTheirColumnEndInAnEllipsis) {
    // "abcdefgh" is 64 pixels; a column gives its text its width less 14 of margins.
    struct Case {
        int width;
        bool ellipsis;
        const char* drawn;  // nullptr: nothing written
    };
    // At 78 the text has 78 - 14 = 64 pixels and just fits. At 77 it has 63, room for 7
    // characters, so four letters and three dots remain. At 20 only 6 pixels are left, less than
    // one character, and nothing is written. Without the ellipsis the whole text is written
    // however narrow the column.
    for (const Case& c : std::vector<Case>{{78, true, "abcdefgh"},
                                           {77, true, "abcd..."},
                                           {77, false, "abcdefgh"},
                                           {20, true, nullptr}}) {
        fill({{"x"}, {"abcdefgh"}}, {40, c.width});
        table->useEllipsis(c.ellipsis);
        driver->takeLog();
        table->displayView(*driver, nullptr);
        std::vector<std::string> expected{"x"};
        if (c.drawn) expected.emplace_back(c.drawn);
        EXPECT_EQ(written(), expected) << c.width << (c.ellipsis ? " with" : " without") << " ellipsis";
    }
}

TEST_F(ColumnViewTest, ScrollingKeepsTheDataAgainstTheTopLeftEdges) {
    fill({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, {100, 100, 100, 100, 100});
    // Positive amounts move the data right and down, which would open a gap at the top left, so
    // both offsets stay 0.
    table->scroll(40, 40);
    EXPECT_EQ(table->horizontalOffset(), 0);
    EXPECT_EQ(table->verticalOffset(), 0);
    table->scroll(-1000, 0);
    // Five columns of 100 make 500, and the offset stops where the data's right edge meets the
    // table's. Moving back by 30 gives width - 470, and column 1, which starts 100 into the data,
    // then begins at width - 370.
    EXPECT_EQ(table->horizontalOffset(), table->width() - 500);
    table->scroll(30, 0);
    EXPECT_EQ(table->horizontalOffset(), table->width() - 470);
    EXPECT_EQ(table->xStartOfColumn(1), table->left() + table->width() - 370);
}

// The table's border colour is 0, black; its bars must not take it for their trough.
TEST_F(ColumnViewTest, TheScrollBarsAreDrawnInTheDialogFaceColourNotTheTablesBorderColour) {
    fill({{"a"}, {"b"}, {"c"}}, {200, 200, 200});
    // Three columns of 200 exceed the table's width of 300, so laying out the bars has to bring up
    // the horizontal one.
    table->layoutScrollbars();
    ASSERT_TRUE(table->hScrollShowing());
    const ColorIndex face = driver->allocColorByName("Dialog Box");
    const View* bar = table->hScrollbar();
    driver->takeLog();
    table->paintViewport(*driver, nullptr);
    std::set<ColorIndex> colours;
    for (const std::string& line : driver->takeLog()) {
        int c = 0, x = 0, y = 0;
        // A fill is counted as the bar's when its origin lies inside the bar. Requiring three
        // converted values drops log lines of other kinds.
        if (std::sscanf(line.c_str(), "fill c%d %d,%d", &c, &x, &y) == 3 && bar->containsPt({x, y})) colours.insert(c);
    }
    EXPECT_TRUE(colours.count(face)) << "the trough's face";
    EXPECT_FALSE(colours.count(0)) << "nothing of the bar in colour 0";
}

TEST_F(ColumnViewTest, OutOfRangeColumnsAndRowsAreRefused) {
    fill({{"a", "b"}, {"c", "d"}}, {80, 80});
    // Two columns allow indexes 0 and 1, so both 2 and -1 must be refused, by the header as well
    // as the table. A bad row or column for makeItemVisibleInViewAtRowColumn has a code and
    // message of its own.
    for (auto body : std::vector<std::function<void()>>{[&] { table->widthOfColumn(2); },
                                                        [&] { table->columnJustification(-1, 2); },
                                                        [&] { header->justificationOfColumn(2); }})
        EXPECT_EQ(raisedCode(body), 401);
    const Raised r = raised([&] { table->makeItemVisibleInViewAtRowColumn(2, 0); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Row and/or col index out of range"), std::string::npos) << r.message;
}

TEST_F(ColumnViewTest, ADragOnATitlesBorderResizesItsColumnNoFurtherThanItsLeftEdge) {
    fill({{"a"}, {"bb"}, {"a much longer text"}}, {60, 60, 60});
    // y 25 lies in the header, which covers 20 to 40. Column 1's right border is 60 past its
    // start, so dragging it 30 to the right makes the column 90 wide.
    drag({table->xStartOfColumn(1) + 60, 25}, {table->xStartOfColumn(1) + 90, 25});
    EXPECT_EQ(table->widthOfColumn(1), 90);
    // Dragged far left: the column keeps at least its left edge.
    drag({table->xStartOfColumn(2) + 62, 25}, {20, 25});
    EXPECT_EQ(table->widthOfColumn(2), 0);
    // A double click on the border fits the column to its widest text and its margins.
    doubleClickAt({table->xStartOfColumn(2) + 1, 25});
    EXPECT_EQ(table->widthOfColumn(2), 18 * 8 + 14);
}

class ColumnResizeTest : public ColumnViewTest {
protected:
    ClipboardDriver* newDriver() override { return BarWatchDriver::new_(); }
    // The cast holds because newDriver supplies a BarWatchDriver.
    BarWatchDriver* bars() { return static_cast<BarWatchDriver*>(clip); }
};

// Each step of the resize bar is drawn with the display disabled, so it lands in one
// batch, and over the whole table whatever clip the header's last repaint left; a raise
// while drawing enables the display again and goes on to the caller.
TEST_F(ColumnResizeTest, TheResizeBarIsDrawnInBatchesThatARaiseEnds) {
    fill({{"a"}, {"bb"}}, {60, 60});
    const int border = table->xStartOfColumn(1) + 60;
    Owned<Region> headerOnly(Region::new_());
    headerOnly->add(header->outsideOrigin(), header->outsideOrigin() + header->outsideExtent());
    // A clip of just the header is left in force on purpose. A bar drawn under it would be cut off
    // at the table's top, so the resize has to lift the clip first.
    driver->setClipRegion(headerOnly.get());
    drag({border, 25}, {border + 30, 25});
    EXPECT_EQ(table->widthOfColumn(1), 90);
    // Drawing a bar twice in the inverting rule takes it away again, so one move costs two fills
    // besides the first and the last.
    ASSERT_GE(bars()->batched.size(), 4u) << "shown, moved (two), taken away";
    EXPECT_EQ(std::count(bars()->batched.begin(), bars()->batched.end(), false), 0);
    EXPECT_EQ(std::count(bars()->clipped.begin(), bars()->clipped.end(), true), 0);
    EXPECT_EQ(displayDisableCount, 0);

    bars()->batched.clear();
    // The second bar of this drag raises. The display has to be enabled again on the way out, and
    // the width stays 90 instead of the 110 that the drag would have given.
    bars()->failAt = 2;
    EXPECT_EQ(raisedCode([&] { drag({border + 30, 25}, {border + 50, 25}); }), 999);
    EXPECT_EQ(displayDisableCount, 0);
    EXPECT_EQ(table->widthOfColumn(1), 90);
}

TEST_F(ColumnViewTest, ATitlePressedAndReleasedOnItTellsItsColumn) {
    fill({{"a"}, {"b"}}, {80, 80});
    const PackedPoint inside{table->xStartOfColumn(1) + 40, 25};
    pressDragRelease(inside, {inside});
    feed({});
    // The press is on the title but the release is at y 200, well below the header, so it adds no
    // second entry to choices.
    pressDragRelease(inside, {{inside.x(), 200}});
    feed({});
    EXPECT_EQ(listener->choices, std::vector<int>{1}) << "a release off the title tells nothing";
}

class ColumnTableTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        listener = TableListener::new_();
        table = static_cast<ColumnTable*>(ColumnTable::new_());
        table->columns({{"Name", 100, tableLeft, tableLeft}, {"Count", 60, tableRight, tableRight}}, listener);
        place(table, {20, 20}, {300, 120});
    }
    // The base class tears down first, while the listener that the table's actions refer to still
    // exists.
    void TearDown() override {
        FieldTest::TearDown();
        listener->free();
    }
    // Supplies the text for a row and column: row 2 gives "n2" in column 0 and "c2" in column 1.
    static std::string cell(int r, int c) { return (c == 0 ? "n" : "c") + std::to_string(r); }
    TableListener* listener = nullptr;
    ColumnTable* table = nullptr;
};

// A refill keeps the chosen row while there is one, and moves nobody's action.
TEST_F(ColumnTableTest, ARefilledTableKeepsItsCurrentRowOnlyWhileThatRowExists) {
    table->fill(3, cell);
    ASSERT_EQ(table->numRows(), 3);
    EXPECT_STREQ(table->body()->column(1)->strAt(2), "c2");
    EXPECT_EQ(table->body()->justificationOfColumn(1), tableRight);
    EXPECT_EQ(table->currentRow(), -1);
    table->currentRow(2);
    table->fill(3, cell);
    EXPECT_EQ(table->currentRow(), 2);
    // Row 2 was current, but two rows leave only 0 and 1, so there is no current row afterwards.
    // Asking for row 5 is ignored in the same way instead of raising. None of these calls tells
    // the listener.
    table->fill(2, cell);
    EXPECT_EQ(table->currentRow(), -1);
    EXPECT_EQ(table->numRows(), 2);
    table->currentRow(5);
    EXPECT_EQ(table->currentRow(), -1);
    EXPECT_TRUE(listener->changes.empty());
}

TEST_F(ColumnTableTest, ATitleClickedTellsTheReceiverItsColumn) {
    table->fill(2, cell);
    HeaderView* header = table->header();
    // The table lays out its own header, so a header without height is caught here, before the
    // click below could miss it.
    ASSERT_GT(header->outsideHeight(), 0);
    const PackedPoint onCount{table->body()->xStartOfColumn(1) + 30, header->top() + 3};
    pressDragRelease(onCount, {onCount});
    feed({});
    EXPECT_EQ(listener->choices, std::vector<int>{1});
}

}  // namespace
}  // namespace qel
