#pragma once

// The strip across the top of the main frame that shows its menu bar, the driver's main
// menu: the pull-down titles side by side, drawn from the bar's items. A press on a
// title pops its pull-down up below it and tracks it.

#include <vector>

#include "toolkit/view3d.h"

namespace qel {

class MenuBar;

class MenuBarView : public View3d {
    QEL_CLASS(MenuBarView, View3d)
public:
    static constexpr int titleMargin = 8;

    Object* initialize() override;
    PackedPoint defaultExtent() override;
    // The bar shown; not owned.
    MenuBarView* menuBar(MenuBar* bar);
    MenuBar* menuBar() const { return bar_; }
    // The pull-down title under p, -1 for none.
    int titleAt(PackedPoint p);
    // The left edges of the titles, then the right edge of the last one.
    std::vector<int> titleEdges();
    int highlighted() const { return highlighted_; }
    // Pops the pull-down of title i up below it; nothing for a title without one.
    MenuBarView* pullDown(int i);

    bool leftButtonDown() override;
    void displayView(DispDriver& d, Region* region) override;

private:
    MenuBar* bar_ = nullptr;
    ColorIndex text_ = 0;
    int highlighted_ = -1;
};

}  // namespace qel
