// View: visibility and drawing. Every view is painted by the toolkit's own clipping:
// the covering sub-view draws alone, otherwise the view's hierarchy and then whatever
// lies in front of it.

#include <algorithm>
#include <vector>

#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/view.h"

namespace qel {

namespace {

bool isEmpty(PackedPoint s) { return s.x() <= 0 || s.y() <= 0; }

// The part of (o, s) that lies inside (ro, rs); its size may be empty.
void intersect(PackedPoint& o, PackedPoint& s, PackedPoint ro, PackedPoint rs) {
    const PackedPoint end = PackedPoint::min(o + s, ro + rs);
    o = PackedPoint::max(o, ro);
    s = end - o;
}

}  // namespace

bool View::shownOnDriver() const { return !erased_ && superView_ && const_cast<View*>(this)->displayDriver(); }

bool View::deferred(DispDriver& d, PackedPoint o, PackedPoint s) {
    if (displayDisableCount <= 0) return false;
    d.recordDamagedOriginSize(o, s);
    return true;
}

void View::damage(PackedPoint o, PackedPoint s) {
    if (DispDriver* d = displayDriver()) d->recordDamagedOriginSize(o, s);
}

View* View::show() {
    clearErasedFlag();
    displayAtSize(origin_, extent_);
    return this;
}

View* View::erase() {
    if (erased_) return this;
    const bool wasShown = shownOnDriver();
    setErasedFlag();
    clipListsDirty = true;
    clipRegion_ = nullptr;
    if (wasShown) damage(origin_, extent_);
    return this;
}

// clipRegion belongs to the paint in progress, which frees it.
View* View::setErasedFlag() {
    if (!erased_) clipListsDirty = true;
    erased_ = true;
    if (currentDispDriver && currentDispDriver->caretOwner() == this) currentDispDriver->caretDestroy();
    clipRegion_ = nullptr;
    if (subViews_)
        for (int i = 0; i < subViews_->size(); ++i) static_cast<View*>(subViews_->at(i))->setErasedFlag();
    return this;
}

View* View::clearErasedFlag() {
    // A driver panel its driver has not shown keeps itself and its views erased.
    if (idPanelKludgeNotVisible()) return this;
    if (erased_) clipListsDirty = true;
    erased_ = false;
    if (subViews_)
        for (int i = 0; i < subViews_->size(); ++i) static_cast<View*>(subViews_->at(i))->clearErasedFlag();
    return this;
}

View* View::setErased(bool flag) { return flag ? setErasedFlag() : clearErasedFlag(); }

DispObject* View::display() {
    displayAtSize(origin_, extent_);
    currentDispDriver->updateCaretClipList();
    return this;
}

View* View::displayRect(const Rectangle* r) {
    displayAtSize(r->origin(), r->extent());
    return this;
}

DispObject* View::displayAtSize(PackedPoint o, PackedPoint s) { return displayOnAtSize(*currentDispDriver, o, s); }

View* View::displayOnAtSize(DispDriver& d, PackedPoint o, PackedPoint s) {
    if (erased_ || deferred(d, o, s)) return this;
    intersect(o, s, screenOrigin(), screenCorner() + onePoint - screenOrigin());
    if (isEmpty(s)) return this;
    View* cover = nullptr;
    if (subViews_)
        for (int i = 0; i < subViews_->size(); ++i) {
            auto* sub = static_cast<View*>(subViews_->at(i));
            if (sub->covers(o, s)) cover = sub;
        }
    if (cover) {
        cover->displayOnAtSize(d, o, s);
        return this;
    }
    displayHierarchyAtSize(d, o, s);
    if (superView_) superView_->displayViewsInFrontOfAtSize(d, this, o, s);
    return this;
}

View* View::displayHierarchyAtSize(DispDriver& d, PackedPoint o, PackedPoint s) {
    if (erased_ || deferred(d, o, s)) return this;
    intersect(o, s, origin_, extent_);
    if (isEmpty(s)) return this;

    // Puts back what the paint changed, also when a hook raises.
    struct Paint {
        View* view;
        DispDriver& driver;
        bool savedDirty = clipListsDirty;
        Region* savedRegion;
        Region* region = Region::new_();
        Paint(View* v, DispDriver& d) : view(v), driver(d), savedRegion(v->clipRegion_) {
            clipListsDirty = false;
            view->clipRegion_ = region;
        }
        ~Paint() {
            if (region) region->free();
            driver.unlock();
            view->clipRegion_ = savedRegion;
            clipListsDirty = savedDirty;
        }
        void freeRegion() {
            region = static_cast<Region*>(region->free());
            view->clipRegion_ = nullptr;
        }
    } paint(this, d);

    paint.region->add(o, o + s - onePoint);
    d.lockSize(origin_, extent_);
    // A view that sets no clip of its own still draws only where it is being painted,
    // not through whatever clip the view before it left.
    d.setClipRegion(paint.region);
    paintBackground(d, paint.region);
    paintViewport(d, paint.region);
    intersect(o, s, origin(), extent());
    if (isEmpty(s)) {
        paint.freeRegion();
        return this;
    }
    paint.region->clear();
    paint.region->add(o, o + s - onePoint);
    d.setClipRegion(paint.region);
    displayView(d, paint.region);
    paint.freeRegion();
    if (subViews_)
        for (int i = 0; i < subViews_->size(); ++i)
            static_cast<View*>(subViews_->at(i))->displayHierarchyAtSize(d, o, s);
    return this;
}

View* View::displayViewsInFrontOfAtSize(DispDriver& d, View* v, PackedPoint o, PackedPoint s) {
    if (deferred(d, o, s)) return this;
    if (subViews_)
        for (int i = subViews_->offsetOf(v) + 1; i < subViews_->size(); ++i)
            static_cast<View*>(subViews_->at(i))->displayHierarchyAtSize(d, o, s);
    if (superView_) superView_->displayViewsInFrontOfAtSize(d, this, o, s);
    return this;
}

// A view without a clip list of its own is drawn whole.
View* View::repaint() {
    if (Region* clip = clipList()) {
        repaintRegion(clip);
        currentDispDriver->updateCaretClipList();
    } else {
        displayAtSize(origin_, extent_);
    }
    return this;
}

// The rectangles are taken first: drawing may rebuild the region handed in.
View* View::repaintRegion(Region* region) {
    if (erased_ || !region) return this;
    const std::vector<RegionRect> rects(region->rectList(), region->rectList() + region->size());
    const PackedPoint so = screenOrigin();
    const PackedPoint sc = screenCorner();
    DispDriver& d = *currentDispDriver;
    d.lockSize(origin_, extent_);
    for (const RegionRect& r : rects) {
        const PackedPoint o = PackedPoint::max(r.origin(), so);
        const PackedPoint c = PackedPoint::min(r.corner(), sc);
        if (o.bothLessEqual(c)) displayOnAtSize(d, o, c - o + onePoint);
    }
    d.unlock();
    return this;
}

// Each strip of the old rectangle that the new one leaves bare is drawn with the
// boundary column or row next to it.
View* View::displayThenRepairSize(PackedPoint o, PackedPoint s) {
    DispDriver* d = currentDispDriver;
    d->displayAtSize(origin_, extent_);
    const int oldLeft = o.x(), oldTop = o.y(), oldRight = o.x() + s.x(), oldBottom = o.y() + s.y();
    const int newLeft = origin_.x(), newTop = origin_.y();
    const int newRight = newLeft + extent_.x(), newBottom = newTop + extent_.y();
    const int newWidth = extent_.x();
    int from = oldLeft, to = std::min(newLeft, oldRight);
    if (to > from) d->displayAtSize({from, oldTop}, {to - from + 1, s.y()});
    from = std::max(newRight, oldLeft), to = oldRight;
    if (to > from) d->displayAtSize({from - 1, oldTop}, {to - from + 1, s.y()});
    from = oldTop, to = std::min(newTop, oldBottom);
    if (to > from) d->displayAtSize({newLeft, from}, {newWidth, to - from + 1});
    from = std::max(newBottom, oldTop), to = oldBottom;
    if (to > from) d->displayAtSize({newLeft, from - 1}, {newWidth, to - from + 1});
    return this;
}

View* View::repaintWithSubViews() {
    displayAtSize(origin_, extent_);
    return this;
}

void View::paintBackground(DispDriver&, Region*) {}
void View::paintViewport(DispDriver&, Region*) {}
void View::displayView(DispDriver&, Region*) {}

Region* View::createRegion() const {
    Owned<Region> r(Region::new_());
    r->add(origin(), corner());
    return r.release();
}

// Drawing that the window system would have done by itself is the driver's damage.
View* View::flush() { return updateView(); }

View* View::updateView() {
    if (displayDisableCount > 0) return this;
    if (DispDriver* d = displayDriver()) d->repairDamagedArea();
    return this;
}

View* View::displayDisable() {
    ++displayDisableCount;
    return this;
}

View* View::displayEnable() {
    if (displayDisableCount > 0) --displayDisableCount;
    if (displayDisableCount == 0) updateView();
    return this;
}

}  // namespace qel
