/*
 * Checks how ContView lays out and writes a container's value: cells with index labels, a single
 * centred text, narrowed numbers and limited scrolling. The fixture attaches a view to a recording
 * driver, displays it, and turns the driver's log back into texts with their position and font.
 * Expected positions are computed from the view's own edges and the driver's fixed character size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/contview.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/formatter.h"
#include "values/tests/mathtesting.h"

namespace qel {
namespace {

// One text the view wrote: where and in which font.
struct Written {
    std::string text;
    int x, y, font;
};

// The recording driver's characters are 8 pixels wide and 13 high: rows are 16 apart.
class ContViewTest : public WidgetTest {
protected:
    // The view is attached to the driver, so it is freed before the base class tears down. A test
    // that frees its view itself must set the pointer to null.
    void TearDown() override {
        if (view) view->free();
        WidgetTest::TearDown();
    }
    // Does not free an earlier view, so a test that calls it twice has to do that first. The
    // layout comes last because it needs the value, the extent and the driver.
    void show(Container* value, PackedPoint extent = {400, 300}) {
        view = ContView::new_();
        view->privateModel(value);
        view->outsideOrigin({10, 10});
        view->outsideExtent(extent);
        view->attachTo(driver);
        view->reLayout();
    }
    // Clears the log first, so only this display is read. For the line "text '12' 40,30 f2" the
    // text starts at 6 and the closing quote is at 8, which gives "12"; the numbers are then
    // scanned from position 10.
    std::vector<Written> drawn() {
        driver->log.clear();
        view->display();
        std::vector<Written> out;
        for (const std::string& line : driver->log) {
            if (line.rfind("text '", 0) != 0) continue;
            const std::size_t close = line.find("' ", 6);
            Written w{line.substr(6, close - 6), 0, 0, 0};
            std::sscanf(line.c_str() + close + 2, "%d,%d f%d", &w.x, &w.y, &w.font);
            out.push_back(w);
        }
        return out;
    }
    static std::vector<std::string> textsAt(const std::vector<Written>& ws, int x) {
        std::vector<std::string> out;
        for (const Written& w : ws)
            if (w.x == x) out.push_back(w.text);
        return out;
    }
    ContView* view = nullptr;
};

TEST_F(ContViewTest, ATableShowsColumnAndRowLabelsAroundItsCells) {
    std::vector<double> v(15);
    // Each value equals its index, so a cell's text tells which element was drawn.
    for (int i = 0; i < 15; ++i) v[std::size_t(i)] = i;
    show(realMatrix(5, 3, v));
    const auto ws = drawn();
    const int left = view->left(), top = view->top();
    // Column labels 3 * 13 / 8 below the top; row labels at the left edge.
    std::vector<std::string> columnLabels, rowLabels, cells;
    for (const Written& w : ws) {
        // In whole numbers 39 / 8 is 4. The height is tested first, then the left edge, and
        // whatever is left counts as a cell.
        if (w.y == top + 4) columnLabels.push_back(w.text);
        else if (w.x == left) rowLabels.push_back(w.text);
        else cells.push_back(w.text);
        EXPECT_EQ(w.font, view->arrayFont());
    }
    EXPECT_EQ(columnLabels, (std::vector<std::string>{"0: ", "1: ", "2: "}));
    EXPECT_EQ(rowLabels, (std::vector<std::string>{"0: ", "1: ", "2: ", "3: ", "4: "}));
    ASSERT_EQ(cells.size(), 15u);
    EXPECT_EQ(cells[4], "4");
    EXPECT_EQ(cells[14], "14");
}

TEST_F(ContViewTest, RowLabelsArePaddedToTheLastIndexDigits) {
    // Twelve elements end at index 11, two digits, so index 0 is written as "00". At 16 pixels a
    // row they take 192 of the 300 pixels, so all the labels are drawn.
    show(realVector(std::vector<double>(12, 1.0)), {200, 300});
    const auto labels = textsAt(drawn(), view->left());
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels.front(), "00: ");
    EXPECT_EQ(labels.back(), "11: ");
}

TEST_F(ContViewTest, ScalarsAndValuesOfThreeDimensionsShowOneCentredText) {
    struct Case {
        Container* value;
        std::string text;
    };
    Container* cube = Real::new_();
    const std::int32_t sizes[] = {2, 2, 2};
    cube->numDims(3);
    cube->dimSizes(sizes);
    for (Case c : {Case{realScalar(2.5), "2.5"}, Case{cube, "3 D Array"}}) {
        show(c.value);
        const auto ws = drawn();
        ASSERT_EQ(ws.size(), 1u) << c.text;
        EXPECT_EQ(ws[0].text, c.text);
        EXPECT_EQ(ws[0].font, view->scalarFont());
        // With a width of 400, "2.5" takes 24 pixels and starts (400 - 24 - 1) / 2 = 187 pixels
        // from the left.
        EXPECT_EQ(ws[0].x, view->left() + (view->width() - 8 * int(c.text.size()) - 1) / 2);
        EXPECT_FALSE(view->isIndexing());
        // The next show would overwrite the pointer, and after the last row TearDown would free
        // the view again.
        view->free();
        view = nullptr;
    }
}

// A full-precision cell wider than its column is formatted again in fewer characters,
// as many as the column holds.
TEST_F(ContViewTest, AWideValueIsNarrowedToItsColumn) {
    show(realVector({3.14159265358979, 2.71828182845905}), {64, 60});
    // Without labels the cells have the width to themselves. The seven characters of "3.14159"
    // take 56 of the 64 pixels.
    view->disableIndexing();
    Formatter* full = Formatter::new_();
    full->enableFullPrecision();
    view->formatter(full);
    const auto ws = drawn();
    ASSERT_EQ(ws.size(), 2u);
    EXPECT_EQ(ws[0].text, "3.14159");
    EXPECT_EQ(ws[1].text, "2.71828");
}

TEST_F(ContViewTest, ScrollingStopsOneCharacterInsideTheRightEdge) {
    show(realMatrix(2, 20, std::vector<double>(40, 1.0)), {200, 100});
    // Far more than the data's width, so the result is the limit itself. The offset is negative
    // there: offset plus data width equals the view's width less one character.
    view->scroll(-100000, 0);
    const int dataWidth = view->defaultDataWidth();
    EXPECT_EQ(view->horizontalOffset(), view->width() - view->charWidth() - dataWidth);
    // The other way the limit is 0, where the first column is back at its starting place.
    view->scroll(100000, 0);
    EXPECT_EQ(view->horizontalOffset(), 0);
}

}  // namespace
}  // namespace qel
