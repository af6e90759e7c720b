#pragma once

// The area in which a dialog places its fields itself: it lays nothing out, and its size
// is that of the views in it plus a margin.

#include "toolkit/viewgroup.h"

namespace qel {

class LineArea : public ViewGroup {
    QEL_CLASS(LineArea, ViewGroup)
public:
    // Not laid out, not stretched, without border.
    static LineArea* make(int margin);
    PackedPoint defaultExtent() override;

private:
    int margin_ = 0;
};

}  // namespace qel
