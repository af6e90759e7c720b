#pragma once

// A bevelled view that floats above the others with a drop shadow along its right and
// bottom edges, and lays itself out again and shows itself repainting only what the
// move uncovered.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class PopUpView : public View3d {
    QEL_CLASS(PopUpView, View3d)
public:
    Object* initialize() override;

    // The shadow lies inside the outside rectangle, outside the view's own extent.
    using View3d::extent;
    PackedPoint extent() const override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    // What the border, the shadow and the bars take from the outside extent.
    virtual PackedPoint overheadExtent();
    virtual PackedPoint minExtent();

    // One shadow colour ("Object Shadow") for every pop-up, looked up by the first.
    static ColorIndex popUpShadowIndex();
    int popUpShadowOffset() const { return shadowOffset_; }
    PopUpView* popUpShadowOffset(int s);
    // What lies under the shadow shows through it.
    bool isOpaque() override { return false; }

    // A subclass refills itself here; reLayout refills, then takes the default size.
    virtual void updateContents() {}
    PopUpView* reLayout();
    // Laid out again and, when on the screen, shown where it now lies on the screen; a
    // hidden pop-up is only laid out.
    PopUpView* layoutAndShow();

    // The background and the bevel stop short of the shadow.
    void paintBackground(DispDriver& d, Region* region) override;
    void paintViewport(DispDriver& d, Region* region) override;
    void repaintBorderWithin(DispDriver& d, Region* region) override;

private:
    std::int16_t shadowOffset_ = 0;
};

}  // namespace qel
