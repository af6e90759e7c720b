#pragma once

// The colour palette: a grid of 20 by 20 cells, one per colour entry, ten rows deep,
// with an optional row above it for a default colour (entry 0). A click or an arrow key
// selects an entry and runs the change action; a double click runs the selected action.

#include <cstdint>
#include <vector>

#include "toolkit/view3d.h"

namespace qel {

class ColorSel : public View3d {
    QEL_CLASS(ColorSel, View3d)
public:
    static constexpr int cellSize = 20;
    static constexpr int cellGap = 2;

    Object* initialize() override;
    Object* free() override;
    Object* copy() const override;

    // Must come before every addColor, so that the default is entry 0.
    ColorSel* defaultColorIndex(ColorIndex c);
    ColorSel* addColor(ColorIndex c);
    // Rows and columns for the entries added.
    ColorSel* calc();

    int numColors() const { return static_cast<int>(entries_.size()); }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool hasDefaultRow() const { return defaultRow_; }
    int selectedEntry() const { return selected_; }
    ColorSel* selectEntry(int i);
    ColorIndex selectedColor() const;
    ColorSel* selectedColor(ColorIndex c);
    // The palette owns both actions.
    ColorSel* changeAction(Object* action);
    ColorSel* selectedAction(Object* action);
    View* foregroundColorIndex(ColorIndex c) override;
    View* font(FontIndex f) override;

    // The entry under a point; raises when the point lies past the last entry.
    int closestColorTo(PackedPoint p) const;
    // Origin of the cell of entry i.
    PackedPoint cellOrigin(int i) const;

    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return !entries_.empty(); }
    void setFocus() override { repaint(); }
    void killFocus() override { repaint(); }
    bool leftButtonDown() override;
    bool doubleClick() override;
    bool keyboardEvent() override;

private:
    // The entry under a point, -1 outside the entries.
    int entryAt(PackedPoint p) const;
    // The room beyond the cells and gaps, spread per column and per row.
    int slackX() const;
    int slackY() const;
    void runChangeAction();

    std::vector<ColorIndex> entries_;
    std::int16_t rows_ = 0;
    std::int16_t columns_ = 0;
    std::int16_t selected_ = 0;
    Object* changeAction_ = nullptr;
    Object* selectedAction_ = nullptr;
    ColorIndex marquee_ = 0;
    FontIndex font_ = 0;
    bool defaultRow_ = false;
};

}  // namespace qel
