/*
 * Draws a line by exclusive-or and tracks in shown_ whether it is on the screen. The setters for
 * the end points and moveBy erase at the old place, change the points and show again only if the
 * line was visible.
 */
#include "toolkit/rubberline.h"

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(RubberLine, "Cii@", QEL_METHOD("show", &RubberLine::show), QEL_METHOD("erase", &RubberLine::erase));

Object* RubberLine::initialize() {
    super::initialize();
    color_ = 0;
    shown_ = false;
    return this;
}

RubberLine* RubberLine::show() {
    // A second draw would remove the line, so the flag makes repeated calls harmless.
    if (!shown_) drawLine();
    shown_ = true;
    return this;
}

RubberLine* RubberLine::erase() {
    if (shown_) drawLine();
    shown_ = false;
    return this;
}

RubberLine* RubberLine::startPt(PackedPoint p) {
    if (p == start_) return this;
    const bool was = shown_;
    erase();
    start_ = p;
    if (was) show();
    return this;
}

RubberLine* RubberLine::endPt(PackedPoint p) {
    if (p == end_) return this;
    const bool was = shown_;
    erase();
    end_ = p;
    if (was) show();
    return this;
}

RubberLine* RubberLine::moveBy(PackedPoint d) {
    const bool was = shown_;
    erase();
    start_ += d;
    end_ += d;
    if (was) show();
    return this;
}

// Does not redraw, so call it while the line is erased: only the colour used for drawing removes
// the line again.
RubberLine* RubberLine::colorIndex(ColorIndex c) {
    color_ = c;
    return this;
}

RubberLine* RubberLine::clipListView(View* v) {
    clipListView_ = v;
    return this;
}

// Leaves shown_ alone; show and erase keep it true to the screen.
void RubberLine::drawLine() {
    DispDriver* d = currentDispDriver;
    d->lock();
    Region* clip = clipListView_ && clipListView_->clipList() ? clipListView_->clipList() : d->clipList();
    d->drawLineFromToColorIndexLineTypeRuleClipBy(start_, end_, color_, lineSolid, ruleXor, clip);
    d->unlock();
}

}  // namespace qel
