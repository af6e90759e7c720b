#pragma once

// One panel of an instrument driver's front panel: the main panel or a sub-panel, holding
// the widgets, their labels and the sub-panels built from the driver's records. A panel
// stays erased, with all it holds, until the driver shows it; its children are built the
// first time it is shown.

#include <cstdint>

#include "editor/idwidget.h"
#include "toolkit/view3d.h"

namespace qel {

class IDPanel : public View3d, public IdWidget {
    QEL_CLASS(IDPanel, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // The foreground colours only the border.
    using View3d::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    void sizex(int w, int h);
    PackedPoint defaultExtent() override;

    bool subViewsBuiltYet() const { return subViewsBuiltYet_; }
    void subViewsBuiltYet(bool flag) { subViewsBuiltYet_ = flag; }
    bool visible() const { return visible_; }
    void setVisible() { visible_ = true; }
    // Hidden at once when on the screen.
    void setInvisible();
    bool idPanelKludgeNotVisible() override { return isErased() && !visible_; }
    View* attachTo(View* v) override;

    void addPanel(View* v);
    void addDisplayField(View* v);
    void addWidgetsTo(std::vector<View*>& list) override;
    // The widget under the point: on a visible sub-panel first, then the panel's own,
    // the one attached last winning; nil when none or the panel is not visible.
    View* findWidgetAt(PackedPoint p);

private:
    std::int16_t sizex_ = 0;
    std::int16_t sizey_ = 0;
    bool visible_ = false;
    bool subViewsBuiltYet_ = false;
};

}  // namespace qel
