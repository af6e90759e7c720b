#pragma once

// The rubber-band line shown while the user draws a new connection: drawn by
// exclusive-or, so drawing it again removes it. It must be erased before it is freed
// or moved other than by moveBy.

#include "runtime/depobject.h"
#include "toolkit/drawingtypes.h"
#include "toolkit/packedpoint.h"

namespace qel {

class View;

class RubberLine : public DepObject {
    QEL_CLASS(RubberLine, DepObject)
public:
    Object* initialize() override;

    RubberLine* show();
    RubberLine* erase();
    bool shown() const { return shown_; }
    RubberLine* startPt(PackedPoint p);
    RubberLine* endPt(PackedPoint p);
    PackedPoint startPt() const { return start_; }
    PackedPoint endPt() const { return end_; }
    RubberLine* moveBy(PackedPoint d);
    RubberLine* colorIndex(ColorIndex c);
    ColorIndex colorIndex() const { return color_; }
    // The view whose clip list bounds the line; nil: the whole driver.
    RubberLine* clipListView(View* v);
    void drawLine();

private:
    bool shown_ = false;
    PackedPoint start_, end_;
    ColorIndex color_ = 0;
    View* clipListView_ = nullptr;
};

}  // namespace qel
