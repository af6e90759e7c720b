#pragma once

// A read-only, scrollable view of one value as text: a scalar in one cell, a vector as
// a column, a matrix as a table, a value of three or more dimensions as "N D Array".
// Index labels may head the rows and, in a table, the columns. Every cell is the value
// formatted with the view's number format, narrowed until it fits its column; only the
// cells in sight are formatted and drawn.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class Container;
class Formatter;

class ContView : public View3d {
    QEL_CLASS(ContView, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    Container* container() const;
    FontIndex scalarFont() const { return scalarFont_; }
    ContView* scalarFont(FontIndex f);
    FontIndex arrayFont() const { return arrayFont_; }
    ContView* arrayFont(FontIndex f);
    FontIndex currentFont() const { return currentFont_; }
    Formatter* formatter() const { return formatter_; }
    ContView* formatter(Formatter* f);
    ContView* enableIndexing();
    ContView* disableIndexing();
    bool isIndexing() const { return indexing_; }
    ContView* autoEnableIndicesOnArray(bool flag);
    ContView* compressIfPossible(bool flag);
    ContView* allowHScrollbar(bool flag);
    ContView* leftJustify() { return justify(1); }
    ContView* rightJustify() { return justify(2); }
    ContView* centerJustify() { return justify(3); }
    int justification() const { return justification_; }
    using View3d::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }

    ContView* reLayout();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // Metrics, measured on d (the screen when none is given).
    int charWidth() const;
    int charWidth(DispDriver& d) const;
    int lineHeight() const;
    int unitWidth() override { return charWidth(); }
    int unitHeight() override { return lineHeight(); }
    int dataLeft() override { return left() + hOffset_; }
    int dataTop() override { return top() + vOffset_; }
    int dataRight() override;
    int dataBottom() override;
    int defaultDataWidth();
    int defaultDataHeight();
    int computeSmallestColWidth(DispDriver& d);
    PackedPoint defaultExtent() override;
    int horizontalOffset() const { return hOffset_; }
    int verticalOffset() const { return vOffset_; }
    ContView* homeHorizontally();
    ContView* homeVertically();
    View* scroll(int dx, int dy) override;
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;

    void displayView(DispDriver& d, Region* region) override;

private:
    ContView* justify(int j);
    int dims() const;
    // Element (row, column) formatted in at most width characters.
    const char* cellText(int row, int column, int width) const;

    FontIndex scalarFont_ = 0;
    FontIndex arrayFont_ = 0;
    Formatter* formatter_ = nullptr;
    std::int32_t hOffset_ = 0;
    std::int32_t vOffset_ = 0;
    FontIndex currentFont_ = 0;
    ColorIndex foreground_ = 0;
    std::uint8_t justification_ = 1;
    bool indexing_ = false;
    bool autoIndexing_ = true;
    bool compact_ = false;
    bool hScrollAllowed_ = false;
};

}  // namespace qel
