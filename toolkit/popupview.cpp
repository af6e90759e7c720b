/*
 * Draws a floating view with a shadow and lays it out again with little repainting. The outside
 * extent includes the shadow, while the extent methods translate between it and the view's own
 * size by shadowOffset_. layoutAndShow refills and moves the view, shows it, and then has the view
 * below repaint what is no longer covered. During painting the shadow is taken out of extent_ for
 * a moment, so that View3d draws its bevel around the smaller rectangle.
 */
#include "toolkit/popupview.h"

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"

namespace qel {

QEL_DEFINE_CLASS(PopUpView, nullptr);

namespace {

// -1 until the first successful lookup; without a colour table the lookup is tried again on the
// next call.
ColorIndex shadowColor = -1;

// While View3d paints, the pop-up's outside extent leaves out the shadow.
class WithoutShadow {
public:
    WithoutShadow(PackedPoint& extent, int s) : extent_(extent), saved_(extent) { extent -= PackedPoint(s, s); }
    // The destructor restores the extent on an exception too.
    ~WithoutShadow() { extent_ = saved_; }
    WithoutShadow(const WithoutShadow&) = delete;
    WithoutShadow& operator=(const WithoutShadow&) = delete;

private:
    PackedPoint& extent_;
    PackedPoint saved_;
};

}  // namespace

Object* PopUpView::initialize() {
    super::initialize();
    popUpShadowIndex();
    shadowOffset_ = 0;
    return this;
}

ColorIndex PopUpView::popUpShadowIndex() {
    if (shadowColor == -1 && currentDispDriver && currentDispDriver->colorTable())
        shadowColor = currentDispDriver->allocColorByName("Object Shadow");
    return shadowColor;
}

PopUpView* PopUpView::popUpShadowOffset(int s) {
    shadowOffset_ = std::int16_t(s);
    return this;
}

PackedPoint PopUpView::extent() const { return View3d::extent() - PackedPoint(shadowOffset_, shadowOffset_); }

// The setter adds what the getter takes off: with an offset of 4, setting 100 by 60 stores 104 by
// 64 and reads back as 100 by 60.
Rectangle* PopUpView::extent(PackedPoint e) { return View3d::extent(e + PackedPoint(shadowOffset_, shadowOffset_)); }

PackedPoint PopUpView::defaultExtent() { return View3d::defaultExtent() + PackedPoint(shadowOffset_, shadowOffset_); }
// The qualified call passes over an override of defaultExtent in a subclass.
PackedPoint PopUpView::overheadExtent() { return PopUpView::defaultExtent(); }
PackedPoint PopUpView::minExtent() { return PopUpView::defaultExtent(); }

PopUpView* PopUpView::reLayout() {
    updateContents();
    setDefaultExtent();
    return this;
}

PopUpView* PopUpView::layoutAndShow() {
    const bool hidden = isErased();
    // Region corners are inclusive, hence the one point less.
    const PackedPoint oldOrigin = outsideOrigin(), oldCorner = oldOrigin + outsideExtent() - onePoint;
    reLayout();
    DispDriver* d = currentDispDriver;
    if (d) translateWithin(d);
    if (hidden) return this;
    Region* uncovered = static_cast<Region*>(Region::new_());
    uncovered->add(oldOrigin, oldCorner);
    show();
    const PackedPoint o = outsideOrigin(), c = o + outsideExtent() - onePoint;
    // Only the part of the old rectangle outside the new one is left to repaint.
    uncovered->subtract(o, c);
    if (View* under = superView()) {
        // The corners beside the shadow strips are left transparent.
        if (const int s = shadowOffset_; s > 0) {
            under->displayAtSize({c.x() - s, o.y()}, {s + 1, s + 1});
            under->displayAtSize({o.x(), c.y() - s}, {s + 1, s + 1});
        }
        under->repaintRegion(uncovered);
    }
    uncovered->free();
    return this;
}

// Two strips, right and bottom, each offset by the shadow's width, then the border.
void PopUpView::paintViewport(DispDriver& d, Region* region) {
    if (const int s = shadowOffset_; s > 0) {
        const PackedPoint o = origin_, e = extent_;
        // For an outside extent of 100 by 60 and an offset of 4, this strip is 4 by 56 at (96, 4)
        // and the next 96 by 4 at (4, 56).
        d.fillColorIndexAtSizeRuleClipBy(popUpShadowIndex(), {o.x() + e.x() - s, o.y() + s}, {s, e.y() - s}, 3, region);
        d.fillColorIndexAtSizeRuleClipBy(popUpShadowIndex(), {o.x() + s, o.y() + e.y() - s}, {e.x() - s, s}, 3, region);
    }
    View3d::paintViewport(d, region);
}

void PopUpView::paintBackground(DispDriver& d, Region* region) {
    WithoutShadow bevelled(extent_, shadowOffset_);
    View3d::paintBackground(d, region);
}

void PopUpView::repaintBorderWithin(DispDriver& d, Region* region) {
    WithoutShadow bevelled(extent_, shadowOffset_);
    View3d::repaintBorderWithin(d, region);
}

}  // namespace qel
