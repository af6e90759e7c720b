// View: scrolling the content. The sub-views are the content; without native windows
// there are no pixels to shift, so the inside is repainted instead.

#include "runtime/collection.h"
#include "toolkit/view.h"

namespace qel {

View* View::scroll(int dx, int dy) {
    scrollAtSizeBy(origin(), extent(), dx, dy);
    return this;
}

View* View::scrollAtSizeBy(PackedPoint o, PackedPoint s, int dx, int dy) {
    if (shownOnDriver()) damage(o, s);
    if (subViews_) {
        movingSubViews_ = true;
        for (int i = 0; i < subViews_->size(); ++i) static_cast<View*>(subViews_->at(i))->moveBy({dx, dy});
        movingSubViews_ = false;
    }
    changed();
    return this;
}

View* View::scrollUp(int n) { return scroll(0, -(n * unitHeight())); }
View* View::scrollDown(int n) { return scroll(0, n * unitHeight()); }
View* View::scrollLeft(int n) { return scroll(-(n * unitWidth()), 0); }
View* View::scrollRight(int n) { return scroll(n * unitWidth(), 0); }

// A page is the inside height or width less one pixel and one unit.
View* View::scrollPageUp() { return scroll(0, bottom() - top() - unitHeight()); }
View* View::scrollPageDown() { return scroll(0, top() + unitHeight() - bottom()); }
View* View::scrollPageLeft() { return scroll(right() - left() - unitWidth(), 0); }
View* View::scrollPageRight() { return scroll(left() + unitWidth() - right(), 0); }

View* View::scrollHomeUp() { return scroll(0, top() - dataTop()); }
View* View::scrollHomeDown() { return scroll(0, bottom() - dataBottom()); }
View* View::scrollHomeLeft() { return scroll(left() - dataLeft(), 0); }
View* View::scrollHomeRight() { return scroll(right() - dataRight(), 0); }

}  // namespace qel
