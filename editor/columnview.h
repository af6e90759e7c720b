#pragma once

// A table of text columns with a current row, under a row of column titles (HeaderView)
// that its owner links to it. The owner sets the columns, fills each column with one
// text per row, sends updateDataExtent and listens through actions: the current row
// moved, a row chosen (double click or Return).

#include <cstdint>
#include <vector>

#include "toolkit/view3d.h"

namespace qel {

class Collection;
class HeaderView;
class StrArray;

class ColumnView : public View3d {
    QEL_CLASS(ColumnView, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    static ColorIndex defEditableBgIndex();
    static ColorIndex defEditableFgIndex();
    static ColorIndex defHighlightBgIndex();
    static ColorIndex defHighlightFgIndex();

    // Columns: a new count gives every column an empty text array, width 80 and left
    // justification.
    ColumnView* numColumns(int n);
    int numColumns() const { return numColumns_; }
    int numRows() const;
    Collection* data() const { return data_; }
    StrArray* column(int c) const;
    int widthOfColumn(int c) const;
    ColumnView* columnWidth(int c, int w);
    ColumnView* columnWidthInChars(int c, int n);
    int justificationOfColumn(int c) const;
    ColumnView* columnJustification(int c, int j);

    HeaderView* headerView() const { return headerView_; }
    ColumnView* headerView(HeaderView* h);
    int numRowsVisible() const { return numRowsVisible_; }
    ColumnView* numRowsVisible(int n);
    int lineSpace() const { return lineSpace_; }
    ColumnView* lineSpace(int n);
    bool highlightEntireLine() const { return highlightEntireLine_; }
    ColumnView* highlightEntireLine(bool flag);
    bool useEllipsis() const { return useEllipsis_; }
    ColumnView* useEllipsis(bool flag);
    FontIndex font() const { return font_; }
    View* font(FontIndex f) override;

    // The view owns its actions; each is told executeWith: the row.
    ColumnView* selectedAction(Object* action);
    ColumnView* changeAction(Object* action);
    ColumnView* dependentMessage(Object* receiver, Selector message);

    bool editEnabled() const { return editEnabled_; }
    View* enableEditing() override;
    View* disableEditing() override;
    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;

    // Current row.
    std::int32_t currentRow() const { return currentRow_; }
    // The owner's refill moves the current row (-1: none) without telling anyone.
    ColumnView* currentRow(std::int32_t r) {
        currentRow_ = r;
        return this;
    }
    ColumnView* highlightRowColumn(int r, int c);
    int rowAtPoint(PackedPoint p);
    bool validRowColumn(int r, int c) const;
    ColumnView* makeItemVisibleInViewAtRowColumn(int r, int c);
    ColumnView* nextLine();
    ColumnView* prevLine();
    ColumnView* nextPage();
    ColumnView* prevPage();
    ColumnView* homeUp();
    ColumnView* homeDown();

    // Geometry; texts are measured on the driver handed, the screen's outside drawing.
    int fontHeight(DispDriver& d) const;
    int lineHeight() const;
    int charWidth() const;
    int widthOf(DispDriver& d, const char* text) const;
    int widthOfItem(DispDriver& d, const char* text) const;
    int widthOfAllColumns() const;
    int maxDataWidthOfColumn(int c) const;
    int xStartOfColumn(int c) const;
    // Origin and extent of the text of row r in column c with its margins.
    void rectOfItemAtRowColumn(DispDriver& d, int r, int c, PackedPoint* o, PackedPoint* s) const;
    PackedPoint dataExtent() const { return dataExtent_; }
    std::int32_t horizontalOffset() const { return horizontalOffset_; }
    std::int32_t verticalOffset() const { return verticalOffset_; }
    PackedPoint defaultExtent() override;
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    ColumnView* updateDataExtent();
    View* scroll(int dx, int dy) override;
    int unitWidth() override { return charWidth(); }
    int unitHeight() override { return lineHeight(); }
    int dataTop() override;
    int dataLeft() override;
    int dataRight() override;
    int dataBottom() override;

    // Drawing and events.
    void displayView(DispDriver& d, Region* region) override;
    void displayRowClipBy(DispDriver& d, int r, Region* clip);
    void displayItemAtRowColumnClipBy(DispDriver& d, int r, int c, Region* clip);
    bool keyboardEvent() override;
    bool leftButtonDown() override;
    bool doubleClick() override;
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return editEnabled_; }
    void setFocus() override { repaint(); }
    void killFocus() override { repaint(); }

private:
    void checkColumn(int c) const;
    void moveTo(int row);
    void redrawRow(int r);
    static void tell(Object* action, int row);

    Collection* data_ = nullptr;
    HeaderView* headerView_ = nullptr;
    Object* selectedAction_ = nullptr;
    Object* changeAction_ = nullptr;
    std::vector<std::uint8_t> justifications_;
    std::vector<std::int16_t> columnWidths_;
    std::int16_t numRowsVisible_ = 5;
    std::int32_t currentRow_ = -1;
    std::int32_t horizontalOffset_ = 0;
    std::int32_t verticalOffset_ = 0;
    std::int16_t numColumns_ = 0;
    std::int16_t lineSpace_ = 2;
    PackedPoint dataExtent_{0, 0};
    bool editEnabled_ = true;
    bool highlightEntireLine_ = true;
    bool useEllipsis_ = true;
    FontIndex font_ = 0;
};

}  // namespace qel
