/*
 * Makes a detached picture of a work area in three steps: measure the bounds of the frames and
 * lines, derive the shift that brings their corner to the margin, then copy them with that shift
 * applied. Frame copies and number labels become sub-views, while line copies are kept in a
 * separate list, so drawing and freeing treat the two groups separately.
 */
#include "editor/workareaprint.h"

#include <algorithm>
#include <climits>
#include <string>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/polyline.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(WorkAreaPrint, nullptr);

namespace {

// The bounds of what the work area holds, in its own coordinates; left > right when empty.
struct HeldBounds {
    // The limits start inside out, so the first rectangle taken replaces all four, and left >
    // right remains the sign that nothing was taken.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

HeldBounds heldBounds(ContextView* w) {
    HeldBounds b;
    auto take = [&](PackedPoint o, PackedPoint e) {
        b.left = std::min<int>(b.left, o.x());
        b.top = std::min<int>(b.top, o.y());
        b.right = std::max<int>(b.right, o.x() + e.x());
        b.bottom = std::max<int>(b.bottom, o.y() + e.y());
    };
    for (int i = 0; i < w->numDevices(); ++i) {
        View* f = w->deviceAt(i);
        take(f->outsideOrigin(), f->outsideExtent());
    }
    Collection* lines = w->lineList();
    for (int i = 0; lines && i < lines->size(); ++i) {
        auto* line = static_cast<PolyLine*>(lines->at(i));
        take(line->origin(), line->extent());
    }
    return b;
}

}  // namespace

PackedPoint WorkAreaPrint::shiftOf(ContextView* w) {
    const HeldBounds b = heldBounds(w);
    // With the leftmost edge at 100 and the topmost at 50 the shift is (-70, -20), so that corner
    // lands at (30, 30).
    return b.left > b.right ? PackedPoint(0, 0) : PackedPoint(printMargin - b.left, printMargin - b.top);
}

WorkAreaPrint* WorkAreaPrint::of(ContextView* w, bool withIDs) {
    auto* picture = WorkAreaPrint::new_();
    picture->borderWidth(1);
    picture->makePlain();
    picture->backgroundColorIndex(w->backgroundColorIndex());
    const HeldBounds b = heldBounds(w);
    if (b.left > b.right) {
        // Nothing on it: the work area at its own size.
        picture->outsideExtent(w->outsideExtent());
        return picture;
    }
    const PackedPoint shift = shiftOf(w);
    // Bounds from 100 to 300 across give a width of 200 + 60 = 260.
    picture->outsideExtent({b.right - b.left + 2 * printMargin, b.bottom - b.top + 2 * printMargin});
    Collection* lines = w->lineList();
    for (int i = 0; lines && i < lines->size(); ++i) {
        auto* line = static_cast<PolyLine*>(lines->at(i));
        PolyLine* twin = PolyLine::new_();
        for (int p = 0; p < line->numPoints(); ++p) twin->addPoint(line->pointList()[p] + shift);
        twin->colorIndex(line->colorIndex());
        twin->lineType(line->lineType());
        twin->thickLine(line->thickLine());
        picture->lines_.push_back(twin);
    }
    for (int i = 0; i < w->numDevices(); ++i) {
        auto* f = static_cast<DevCarrier*>(w->deviceAt(i));
        auto* copy = static_cast<DevCarrier*>(f->copy());
        copy->hideSelectHighlight();
        copy->attachTo(picture);
        // The same shift as for the line points, so lines and frames keep their places relative to
        // each other.
        copy->outsideOrigin(f->outsideOrigin() + shift);
        NPortDevice* device = f->device();
        if (!withIDs || !device) continue;
        StringView* id = StringView::new_();
        id->str(std::to_string(device->IDNumber()).c_str());
        id->setDefaultExtent();
        id->attachTo(picture);
        id->outsideOrigin(copy->outsideOrigin() + PackedPoint(3, 3));
    }
    return picture;
}

// It owns its copies.
Object* WorkAreaPrint::free() {
    // The lines are not sub-views, so the loop below would miss them.
    for (PolyLine* line : lines_) line->free();
    lines_.clear();
    // Taking the first view off shortens the list, which is what ends the loop.
    while (subViews() && subViews()->size() > 0) {
        auto* v = static_cast<View*>(subViews()->firstElement());
        v->removeFromSuperView();
        v->free();
    }
    return super::free();
}

void WorkAreaPrint::displayView(DispDriver& d, Region* region) {
    super::displayView(d, region);
    d.setClipRegion(region);
    // Drawn after the base class has drawn its part; the points are relative to the picture, so
    // its origin is added here.
    for (PolyLine* line : lines_) line->displayOffsetColorIndexRuleOn(outsideOrigin(), line->colorIndex(), ruleCopy, &d);
}

}  // namespace qel
