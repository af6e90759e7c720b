#pragma once

// The row of column titles above a ColumnView: each title is a raised button over its
// column, pressing one tells the pressed action the column, a drag on the border between
// two titles resizes the column to its left and a double click there fits it to its
// widest text.

#include <cstdint>
#include <vector>

#include "toolkit/view3d.h"

namespace qel {

class ColumnView;
class StrArray;

class HeaderView : public View3d {
    QEL_CLASS(HeaderView, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // The titles, one header each.
    StrArray* strings() const { return strings_; }
    ColumnView* columnView() const { return columnView_; }
    HeaderView* columnView(ColumnView* table);
    int numColumns() const { return numColumns_; }
    HeaderView* numColumns(int n);
    int justificationOfColumn(int c) const;
    HeaderView* columnJustification(int c, int j);
    // The view owns the action; it is told executeWith: the column.
    HeaderView* pressedAction(Object* action);
    HeaderView* dependentMessage(Object* receiver, Selector message);
    HeaderView* buttonsEnabled(bool flag);
    bool buttonsEnabled() const { return buttonsEnabled_; }
    FontIndex font() const { return font_; }
    View* font(FontIndex f) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    View* foregroundColorIndex(ColorIndex c) override;

    int fontHeight() const;
    int lineHeight() const { return fontHeight() + 2; }
    static int textPad() { return 7; }
    PackedPoint defaultExtent() override;
    void rectOfHeader(int c, PackedPoint* o, PackedPoint* s) const;
    // The column whose right border the event lies on (5 pixels left, 4 right), the last
    // first; -1 when none.
    int splitZoneContainingEventOrigin() const;
    int columnContainingEventOrigin() const;

    void displayView(DispDriver& d, Region* region) override;
    void displayHeaderPushedClipBy(DispDriver& d, int c, bool pushed, Region* clip);
    void drawBorderAtWidthPushedLastColumn(DispDriver& d, int x, int w, bool pushed, bool last, Region* clip);
    bool cursorMove() override;
    bool leftButtonDown() override;
    bool doubleClick() override;
    HeaderView* interactiveColumnResize(int c);
    bool canStretchY() override { return false; }
    bool couldTakeFocus() override { return false; }

private:
    void checkColumn(int c) const;
    // Draws one title, pushed or not, where it is on the screen.
    void redrawTitle(int c, bool pushed);

    StrArray* strings_ = nullptr;
    ColumnView* columnView_ = nullptr;
    Object* pressedAction_ = nullptr;
    std::int16_t numColumns_ = 0;
    std::vector<std::uint8_t> justifications_;
    FontIndex font_ = 0;
    ColorIndex foreground_ = 0;
    bool buttonsEnabled_ = true;
    std::int16_t pushed_ = -1;
};

}  // namespace qel
