// The button box's geometry: a frame inside the pop-up, the title bar along the top, the
// button row centred along the bottom, and the fields centred in what is left.

#include <algorithm>

#include "runtime/collection.h"
#include "toolkit/button.h"
#include "toolkit/buttonbox.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// The bounding box of the views' outside rectangles, corners inclusive.
bool boundsOf(Collection* views, PackedPoint& topLeft, PackedPoint& bottomRight) {
    // On false the two corners are left untouched, so callers must not use them as bounds.
    if (!views || views->size() == 0) return false;
    for (int i = 0; i < views->size(); ++i) {
        auto* v = static_cast<View*>(views->at(i));
        // The corner is the last pixel inside: origin 10 with extent 20 ends at 29.
        const PackedPoint o = v->outsideOrigin(), c = o + v->outsideExtent() - onePoint;
        // The first view sets both corners, so the caller's starting values never mix in.
        topLeft = i == 0 ? o : PackedPoint::min(topLeft, o);
        bottomRight = i == 0 ? c : PackedPoint::max(bottomRight, c);
    }
    return true;
}

}  // namespace

PackedPoint ButtonBox::origin() const { return PopUpView::origin() + PackedPoint(frameInset_, frameInset_); }

Rectangle* ButtonBox::origin(PackedPoint p) { return PopUpView::origin(p - PackedPoint(frameInset_, frameInset_)); }

// The frame is taken off both sides: with an inset of 1, a pop-up 102 wide gives a box 100 wide.
PackedPoint ButtonBox::extent() const { return PopUpView::extent() - PackedPoint(2 * frameInset_, 2 * frameInset_); }

Rectangle* ButtonBox::extent(PackedPoint e) {
    // The title bar goes back to its natural height before titleHeight is subtracted below.
    if (titleBar_) titleBar_->setDefaultExtent();
    const int s = frameInset_;
    // For a width of 100 and an inset of 1 this passes 98, and myClientViewExtent asks the pop-up
    // for 102, which extent() reports as 100 again.
    myClientViewExtent({e.x() - 2 * s, e.y() - 2 * s - titleHeight() - 2 * buttonSize_.y()});
    return this;
}

PackedPoint ButtonBox::myClientViewOrigin() const {
    return PopUpView::origin() + PackedPoint(frameInset_, frameInset_ + titleHeight());
}

ButtonBox* ButtonBox::myClientViewOrigin(PackedPoint p) {
    PopUpView::origin(p - PackedPoint(frameInset_, frameInset_ + titleHeight()));
    return this;
}

PackedPoint ButtonBox::myClientViewExtent() const {
    const PackedPoint outer = PopUpView::extent();
    return {outer.x() - 2 * frameInset_, outer.y() - 2 * (buttonSize_.y() + frameInset_) - titleHeight()};
}

ButtonBox* ButtonBox::myClientViewExtent(PackedPoint c) {
    if (titleBar_) titleBar_->setDefaultExtent();
    const int s = frameInset_, bw = buttonSize_.x(), bh = buttonSize_.y();
    PopUpView::extent({c.x() + 4 * s, c.y() + 4 * s + titleHeight() + 2 * bh});
    const PackedPoint o = PopUpView::origin(), outer = PopUpView::extent();
    // These are inclusive edges just inside the frame, hence the extra 1 on the right and bottom.
    const int left = o.x() + s, right = o.x() + outer.x() - 1 - s, bottom = o.y() + outer.y() - 1 - s;
    if (titleBar_) {
        titleBar_->outsideExtent({outer.x() - 2 * s, titleBar_->outsideHeight()});
        titleBar_->outsideOrigin({left, o.y() + s});
    }
    // Three buttons of 60 in an outer width of 190 leave 10, less than the 20 wanted for gaps, so
    // each gets (190 - 15 - 5) / 3 = 56. At 200 they keep 60.
    if (const int n = buttonCount(); n > 0) {
        // Too narrow a box squeezes the buttons; their centres keep their spacing.
        const int width = outer.x() - n * bw < 5 * n + 5 ? (outer.x() - 5 * n - 5) / n : bw;
        // Two button heights are reserved for the row. With a height of 20 the centre lies 20
        // above the bottom edge, leaving about 10 free on either side.
        const int step = bw + 10, centreY = bottom - bh;
        // The first centre lies half the row's span left of the middle: three buttons with a step
        // of 70 sit at -70, 0 and 70 from it.
        int centreX = left + (right - left) / 2 + (step * (1 - n)) / 2;
        for (int i = 0; i < n; ++i, centreX += step) {
            Button* b = buttonAt(i);
            b->outsideExtent({width, bh});
            b->outsideOrigin({centreX - width / 2, centreY - bh / 2});
        }
    }
    // Comes last, because the fields are centred on the size and position set above.
    reArrangeFields();
    return this;
}

void ButtonBox::reArrangeFields() {
    PackedPoint topLeft, bottomRight;
    if (!boundsOf(fields_, topLeft, bottomRight)) return;
    const PackedPoint o = origin(), e = extent();
    // One offset moves all fields, so their places relative to each other hold. Bounds 0 to 19
    // have their centre at 9; in a box at 11 with extent 98 they move by 49 + 11 - 9 = 51.
    const PackedPoint offset(e.x() / 2 + o.x() - (bottomRight.x() + topLeft.x()) / 2,
                             e.y() / 2 + o.y() - (bottomRight.y() + topLeft.y()) / 2);
    if (offset.isZero()) return;
    for (int i = 0; i < fieldCount(); ++i) fieldAt(i)->moveBy(offset);
}

PackedPoint ButtonBox::insideDefaultExtent() {
    PackedPoint topLeft, bottomRight, span;
    // The added point makes up for inclusive corners: 10 to 29 spans 20. Without fields only the
    // border counts.
    if (boundsOf(fields_, topLeft, bottomRight)) span = bottomRight - topLeft + onePoint;
    return span + PackedPoint(2 * fieldBorder_, 2 * fieldBorder_);
}

PackedPoint ButtonBox::overheadExtent() {
    const PackedPoint popUp = PopUpView::overheadExtent();
    // The doubled button height matches the room myClientViewExtent reserves.
    const int s = frameInset_, m = largestButton().y();
    return {popUp.x() + 2 * s, titleHeight() + 2 * (m + s) + popUp.y()};
}

PackedPoint ButtonBox::minExtent() {
    const PackedPoint popUp = PopUpView::minExtent(), widest = largestButton();
    const PackedPoint title = titleBar_ ? titleBar_->defaultExtent() : PackedPoint{};
    const int s = frameInset_, n = buttonCount();
    // Each button needs 5 beside it, plus 5 at the end: three of 60 need 3 * 65 + 5 = 200. A wider
    // title takes over.
    return {std::max<int>(title.x(), n * (widest.x() + 5) + 5) + popUp.x() + 2 * s,
            popUp.y() + 2 * (widest.y() + s) + title.y()};
}

PackedPoint ButtonBox::defaultExtent() {
    // Width and height are chosen separately, so the buttons may decide one and the fields the
    // other.
    return PackedPoint::max(minExtent(), overheadExtent() + insideDefaultExtent());
}

void ButtonBox::paintViewport(DispDriver& d, Region* region) {
    PopUpView::paintViewport(d, region);
    // Drawn after the pop-up's own painting so that the frame ends up on top.
    d.drawBoxAtSizeWidthColorIndexRule(PopUpView::origin(), PopUpView::extent(), frameInset_, background_, 3, region);
}

}  // namespace qel
