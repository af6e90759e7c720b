/*
 * Takes its size from views that others have positioned.
 */
#include "editor/linearea.h"

#include "runtime/classrecord.h"
#include "runtime/collection.h"

namespace qel {

QEL_DEFINE_CLASS(LineArea, nullptr);

LineArea* LineArea::make(int margin) {
    LineArea* area = LineArea::new_();
    area->margin_ = margin;
    area->doLayout(false);
    area->canStretchX(false)->canStretchY(false);
    area->borderWidth(0);
    return area;
}

// Starting from the area's own origin gives just the margin when there are no views. With origin
// (10,10), furthest corner (110,50) and margin 7 the extent is (107,47).
PackedPoint LineArea::defaultExtent() {
    PackedPoint far = outsideOrigin();
    for (int i = 0; subViews() && i < subViews()->size(); ++i)
        far = PackedPoint::max(far, static_cast<View*>(subViews()->at(i))->outsideCorner());
    return far - outsideOrigin() + PackedPoint(margin_, margin_);
}

}  // namespace qel
